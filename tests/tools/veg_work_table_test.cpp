// The vegetation work table of the Table Entry Tool: filled in the field
// form's layer notation, written back as differences only.
#include "support/TestInstall.h"
#include "tools/VegWorkTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kalto;
using namespace kalto::tools;

namespace {

// Project "Alpha": P1 with FD in layer "1" (with an attribute), SAL in "4"
// and MOSS in "6"; ground inspection plot G1 with a species; P3 with two
// herbs and an empty moss layer; P5 without vegetation. Project "Beta" has
// plot B1.
class VegWorkTableTest : public ::testing::Test {
protected:
    // Each test starts from a filled work table of its own; tests that loop over cases call
    // makeFixture() again, so no case sees the edits of the one before.
    void SetUp() override { makeFixture(QStringLiteral("user.mdb")); }

    // Builds a whole user file, sets every key member anew and fills the work table from it. It
    // may run several times in one test, each time with another file name.
    void makeFixture(const QString& file)
    {
        db = install.openNewUserDatabase(file);
        db->execute("INSERT INTO tblProjectManager (ProjectName) VALUES ('Alpha')");
        // The key has to be read before the next insert, which would replace it as the last one.
        alpha = db->lastInsertId();
        db->execute("INSERT INTO tblProjectManager (ProjectName) VALUES ('Beta')");
        beta = db->lastInsertId();
        p1 = plot(alpha, "P1", false);
        g1 = plot(alpha, "G1", true);
        p3 = plot(alpha, "P3", false);
        p5 = plot(alpha, "P5", false);
        b1 = plot(beta, "B1", false);
        // The inner call runs first: it inserts the layer row, and its key becomes the parent of
        // the species row.
        fd = species(layer(p1, "1"), "FD", 30);
        // The attribute hangs on FD's VegSpeciesID. A write-back that deleted and inserted FD
        // instead of updating it would show up as a lost key or a lost attribute.
        db->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'VIG', 'G')", {fd});
        sal = species(layer(p1, "4"), "SAL", 5);
        moss = species(layer(p1, "6"), "MOSS", 2);
        species(layer(g1, "6"), "GIHERB", 1);
        // layer() inserts a row at each call, so its key is kept here to put both herbs under one
        // layer row.
        const qint64 p3Herbs = layer(p3, "6");
        p3a = species(p3Herbs, "EPILANG", 4);
        p3b = species(p3Herbs, "CORNCAN", 6);
        layer(p3, "7");
        // The fill comes last: rows put into the stored tables after it are unknown to the work
        // table until another fill, as the duplicate search test needs for its twin plot.
        work.fill(db, alpha);
    }

    qint64 plot(qint64 project, const char* number, bool groundInspection)
    {
        // The ground inspection flag is stored in Orlanti; plots that have it set stay out of the
        // grid.
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, ?)",
                    {project, QString::fromLatin1(number), groundInspection});
        return db->lastInsertId();
    }
    // Takes the code as stored, such as "4", not the field form's "B1" that add() and edit() work
    // with.
    qint64 layer(qint64 plotId, const char* code)
    {
        db->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)", {plotId, QString::fromLatin1(code)});
        return db->lastInsertId();
    }
    qint64 species(qint64 layerId, const char* code, double cover)
    {
        db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)",
                    {layerId, QString::fromLatin1(code), cover});
        return db->lastInsertId();
    }

    // Every species row of the file: key, plot, layer code, species, cover.
    QStringList stored() const
    {
        // The order by key makes two snapshots comparable as plain lists. Layers without species
        // drop out of the join, so tests that care about them also call layers().
        QStringList rows;
        for (const db::Row& r : db->query("SELECT s.VegSpeciesID, l.PlotID, l.Layer, s.Species, s.Cover FROM tblVegSpecies s "
                                          "JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID ORDER BY s.VegSpeciesID"))
            rows << QStringLiteral("%1 %2 %3 %4 %5").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                         r[3].toString(), r[4].toString());
        return rows;
    }
    // Follows one species row by its key wherever it is moved, as "plot layer species cover", for
    // instance "%1 4 FD 30" once FD is put in B1; a missing row gives "gone".
    QString storedOf(qint64 id) const
    {
        const auto rows = db->query("SELECT l.PlotID, l.Layer, s.Species, s.Cover FROM tblVegSpecies s "
                                    "JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID WHERE s.VegSpeciesID = ?",
                                    {id});
        if (rows.empty())
            return QStringLiteral("gone");
        return QStringLiteral("%1 %2 %3 %4").arg(rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toString(),
                                                 rows[0][3].toString());
    }
    int count(const QString& sql, const QVariantList& params = {}) const { return db->scalar(sql, params).toInt(); }
    int attributes(qint64 id) const { return count("SELECT COUNT(*) FROM tblVegExtraInfo WHERE VegSpeciesID = ?", {id}); }
    int layers() const { return count("SELECT COUNT(*) FROM tblVegLayer"); }
    // Edits the work table as the grid writes it.
    void edit(const QString& set, const QString& where)
    {
        // Both parts are pasted into the statement, so text values bring their own quotes. The
        // condition sees the rows as earlier edits left them, which matters when two rows trade
        // values. The stored tables are not touched.
        db->execute(QStringLiteral("UPDATE temp.TableEntryVeg SET %1 WHERE %2").arg(set, where));
    }
    void add(qint64 plotId, const char* number, const char* layerShown, const char* code, const QVariant& cover)
    {
        // No RowKey is given here; the duplicate search test reads it back from the table. The
        // values are bound, so O'K needs no doubled apostrophe.
        db->execute("INSERT INTO temp.TableEntryVeg (PlotID, Plotnumber, Layer, Species, Cover) VALUES (?, ?, ?, ?, ?)",
                    {plotId, QString::fromLatin1(number), QString::fromLatin1(layerShown), QString::fromLatin1(code), cover});
    }

    // Members are destroyed in reverse order, so the work table and the connection go before the
    // install that opened the database.
    test::TestInstall install;
    db::DatabasePtr db;
    // One object serves all cases of a test: makeFixture() fills it again from each new file.
    VegWorkTable work;
    qint64 alpha = 0, beta = 0, p1 = 0, g1 = 0, p3 = 0, p5 = 0, b1 = 0;
    // Keys in the file made last. The case lambdas must read them when they run, not when the case
    // table is built.
    qint64 fd = 0, sal = 0, moss = 0, p3a = 0, p3b = 0;
};

TEST_F(VegWorkTableTest, FillShowsFullPlotsSpeciesInFieldFormNotation)
{
    QStringList rows;
    for (const db::Row& r : db->query(VegWorkTable::GridSql()))
        rows << r.value("PlotNumber").toString() + " " + r.value("Layer").toString() + " " + r.value("Species").toString();
    // Three rows of P1 and two of P3. P5, the empty moss layer and Beta's plot give no row.
    ASSERT_EQ(rows.size(), 5) << rows.join(", ").toStdString();
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"P1 A1 FD", "P1 B1 SAL", "P1 C MOSS"})) << "by plot, then layer";
    // Both herbs of P3 have the same plot and layer, so their order is left open. Sorting puts
    // CORNCAN before EPILANG and keeps the P1 rows in front, so mid(3) still holds P3's two.
    rows.sort();
    EXPECT_EQ(rows.mid(3), (QStringList{"P3 C CORNCAN", "P3 C EPILANG"}));
    EXPECT_FALSE(rows.join(" ").contains("GIHERB")) << "ground inspection plots are not in the grid";
    // SQLite lists temporary tables in a schema of their own, so a match in main would mean that
    // the table had been created in the user's file.
    EXPECT_EQ(count("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE 'TableEntryVeg%'"), 0)
        << "nothing of the work table is in the user's file";
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpVeg"), 0) << "TmpVeg is left to its other users";
}

TEST_F(VegWorkTableTest, WriteBackWithoutEditsChangesNothing)
{
    const QStringList before = stored();
    // Counted apart from stored(), which cannot show that P3's empty layer "7" was removed.
    const int layersBefore = layers();
    EXPECT_FALSE(work.hasEdits());
    work.writeBack();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(layers(), layersBefore) << "layers without species stay";
    EXPECT_EQ(attributes(fd), 1);
}

// Each case is one kind of edit on a fresh file: edit, write back, check the stored row by its
// key, then write back again to see that nothing more happens.
TEST_F(VegWorkTableTest, WriteBackStoresEachKindOfEditAndKeepsKeysAndAttributes)
{
    struct Case {
        const char* what;
        // The lambdas capture by reference and build their SQL and expected text when called, so
        // they use the keys of the file made for their own case, not those from SetUp().
        std::function<void()> edit;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"a changed cover updates the stored row",
         [&] { edit("Cover = '45'", "Species = 'FD'"); },
         [&] { EXPECT_EQ(storedOf(fd), QStringLiteral("%1 1 FD 45").arg(p1)); EXPECT_EQ(attributes(fd), 1); }},
        {"B1 to Total_B moves the row under layer B with its key",
         [&] { edit("Layer = 'Total_B'", "Species = 'SAL'"); },
         [&] { EXPECT_EQ(storedOf(sal), QStringLiteral("%1 B SAL 5").arg(p1)); }},
        {"A1 to A2 keeps the attribute",
         [&] { edit("Layer = 'A2'", "Species = 'FD'"); },
         [&] { EXPECT_EQ(storedOf(fd), QStringLiteral("%1 2 FD 30").arg(p1)); EXPECT_EQ(attributes(fd), 1); }},
        {"a renamed species keeps its key and attribute",
         [&] { edit("Species = 'PL'", "Species = 'FD'"); },
         [&] { EXPECT_EQ(storedOf(fd), QStringLiteral("%1 1 PL 30").arg(p1)); EXPECT_EQ(attributes(fd), 1); }},
        {"a row moved to another plot keeps its key",
         [&] { edit(QStringLiteral("PlotID = %1, Plotnumber = 'P5'").arg(p5), "Species = 'MOSS'"); },
         [&] { EXPECT_EQ(storedOf(moss), QStringLiteral("%1 6 MOSS 2").arg(p5)); }},
        {"a deleted row goes with its attributes",
         [&] { db->execute("DELETE FROM temp.TableEntryVeg WHERE Species = 'FD'"); },
         [&] { EXPECT_EQ(storedOf(fd), "gone"); EXPECT_EQ(attributes(fd), 0);
               // SAL is in the same plot as FD, so it shows that the deletion did not spread to
               // the plot's other rows.
               EXPECT_NE(storedOf(sal), "gone"); }},
        {"deleting all of a plot's rows clears its species, its layers stay",
         [&] { db->execute(QStringLiteral("DELETE FROM temp.TableEntryVeg WHERE PlotID = %1").arg(p3)); },
         [&] { EXPECT_EQ(storedOf(p3a), "gone"); EXPECT_EQ(storedOf(p3b), "gone");
               // P3 has layers "6" and "7"; both must remain although neither holds a species any
               // more.
               EXPECT_EQ(count("SELECT COUNT(*) FROM tblVegLayer WHERE PlotID = ?", {p3}), 2); }},
        {"a species added for a plot without vegetation makes its layer and species rows",
         [&] { add(p5, "P5", "D", "O'K", "3.5"); },
         [&] { EXPECT_EQ(count("SELECT COUNT(*) FROM tblVegLayer WHERE PlotID = ? AND Layer = '7'", {p5}), 1);
               // P5 starts without a layer row. "D" has to arrive as code "7", and the cover typed
               // as the text "3.5" has to compare equal to the number.
               EXPECT_EQ(count("SELECT COUNT(*) FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                               "WHERE l.PlotID = ? AND s.Species = 'O''K' AND s.Cover = 3.5", {p5}), 1); }},
        {"a species added to a layer the plot has uses that layer",
         [&] { add(p3, "P3", "C", "ACHIMIL", 1); },
         [&] { EXPECT_EQ(count("SELECT COUNT(*) FROM tblVegLayer WHERE PlotID = ? AND Layer = '6'", {p3}), 1);
               // P3 already has "6", the stored form of "C"; a count of 2 in the check above would
               // mean a second layer row had been made.
               EXPECT_EQ(count("SELECT COUNT(*) FROM tblVegSpecies WHERE Species = 'ACHIMIL'"), 1); }},
        {"two rows trading layers both keep their keys",
         [&] { edit("Layer = 'B1'", "Species = 'FD'"); edit("Layer = 'A1'", "Species = 'SAL'"); },
         [&] { EXPECT_EQ(storedOf(fd), QStringLiteral("%1 4 FD 30").arg(p1));
               // FD goes from "1" to "4" and SAL from "4" to "1". Each row is picked by its
               // species, so the second edit cannot catch the row the first one has just moved.
               EXPECT_EQ(storedOf(sal), QStringLiteral("%1 1 SAL 5").arg(p1)); }},
        {"two rows trading species both keep their covers",
         [&] { edit("Species = 'X'", "Species = 'EPILANG'"); edit("Species = 'EPILANG'", "Species = 'CORNCAN'");
               // X is a stopover: without it both rows would be EPILANG after the second edit and
               // could not be told apart. The row with cover 4 ends as CORNCAN, the one with cover
               // 6 as EPILANG.
               edit("Species = 'CORNCAN'", "Species = 'X'"); },
         [&] { EXPECT_EQ(storedOf(p3a), QStringLiteral("%1 6 CORNCAN 4").arg(p3));
               EXPECT_EQ(storedOf(p3b), QStringLiteral("%1 6 EPILANG 6").arg(p3)); }},
    };
    // Numbers the files, case1.mdb, case2.mdb and so on, so that each case opens a new one.
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFixture(QStringLiteral("case%1.mdb").arg(++file));
        c.edit();
        // Checked before writing, so that the hasEdits() after the write-back proves a change from
        // true to false.
        EXPECT_TRUE(work.hasEdits());
        ASSERT_NO_THROW(work.writeBack());
        c.check();
        EXPECT_FALSE(work.hasEdits()) << "what was written is what counts as loaded";
        // Added rows are the critical ones here: if the first write-back did not count them as
        // loaded, the second would insert them again.
        const QStringList after = stored();
        work.writeBack();
        EXPECT_EQ(stored(), after) << "a second write-back changes nothing";
        work.forget();
    }
}

TEST_F(VegWorkTableTest, RefusedRowRollsBackEverythingAndKeepsTheEdits)
{
    // The trigger fires on updates only, and only for the name BAD, so SAL's new cover alone would
    // be accepted. ABORT makes the statement fail, which reaches the caller as a DbError.
    db->execute("CREATE TRIGGER refuse_bad BEFORE UPDATE ON tblVegSpecies WHEN NEW.Species = 'BAD'"
                " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QStringList before = stored();
    // A valid edit beside the refused one: if it were found stored afterwards, the write-back
    // would not have been all or nothing.
    edit("Cover = '99'", "Species = 'SAL'");
    edit("Species = 'BAD'", "Species = 'MOSS'");
    EXPECT_THROW(work.writeBack(), db::DbError);
    EXPECT_EQ(stored(), before);
    // A transaction left open would hold the connection and swallow later writes.
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_TRUE(work.hasEdits());
    // One row matches by its species BAD, the other by its cover 99.
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp.TableEntryVeg WHERE Species = 'BAD' OR Cover = '99'"), 2)
        << "the rows stay as edited";
}

// Another window changed or deleted a stored row after the fill: the row's
// edit is refused naming plot and species, nothing is written, the edit
// stays; the stored row as it is now counts as read, so that a second
// write-back is the user's deliberate choice.
TEST_F(VegWorkTableTest, AStoredRowChangedSinceTheFillIsNeverWrittenOver)
{
    const struct {
        const char* what;
        const char* elsewhere;  // what another window did to the stored row
        // A null pointer stands for the DELETE.
        const char* toolEdit;   // the tool's edit of the same row (an UPDATE of the work table, or DELETE)
        // Either a storedOf() pattern, with %1 for P1's key, or one of two words. "added again" is
        // checked by content, as the new row's key is not fixed; "gone" means no row has FD's key.
        QString afterSecond;    // FD's stored row after the second write-back
    } cases[] = {
        {"renamed", "UPDATE tblVegSpecies SET Species = 'FDC' WHERE Species = 'FD'", "Cover = '45'", "%1 1 FD 45"},
        {"cover changed", "UPDATE tblVegSpecies SET Cover = 31 WHERE Species = 'FD'", "Cover = '45'", "%1 1 FD 45"},
        {"deleted", "DELETE FROM tblVegSpecies WHERE Species = 'FD'", "Cover = '45'", "added again"},
        {"changed, deleted in the tool", "UPDATE tblVegSpecies SET Cover = 31 WHERE Species = 'FD'", nullptr, "gone"},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeFixture(QStringLiteral("conflict%1.mdb").arg(++file));
        // Runs after the fill, so the work table still holds FD as it was read, with cover 30.
        db->execute(QString::fromLatin1(c.elsewhere));
        if (c.toolEdit)
            edit(QString::fromLatin1(c.toolEdit), "Species = 'FD'");
        else
            db->execute("DELETE FROM temp.TableEntryVeg WHERE Species = 'FD'");
        // Taken after the other window's change: it is that change which the refused write-back
        // must leave alone.
        const QStringList before = stored();
        // A plain try block is used because the text of the error is checked too, and the failure
        // below is reached only if nothing was thrown.
        try {
            work.writeBack();
            ADD_FAILURE() << "the write-back was refused";
        } catch (const db::DbError& e) {
            // The name is the one read at the fill: in the first case the stored row is already
            // FDC, and in the last the work table no longer has the row.
            EXPECT_TRUE(e.description().contains("\"FD\" of plot P1")) << e.description().toStdString();
        }
        EXPECT_EQ(stored(), before) << "nothing written";
        EXPECT_TRUE(work.hasEdits()) << "the edit stays";
        // The same edit now passes, as the refusal took the stored row's present state as read. In
        // the renamed case this also turns FDC back into FD.
        ASSERT_NO_THROW(work.writeBack());
        if (c.afterSecond == u"added again")
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblVegSpecies WHERE Species = 'FD' AND Cover = 45"), 1);
        else if (c.afterSecond == u"gone")
            EXPECT_EQ(storedOf(fd), "gone");
        else
            EXPECT_EQ(storedOf(fd), c.afterSecond.arg(p1));
        work.forget();
    }
    // A row deleted both elsewhere and in the tool is no conflict.
    makeFixture(QStringLiteral("conflict-none.mdb"));
    // Both sides want the same result, so there is no foreign change to overwrite.
    db->execute("DELETE FROM tblVegSpecies WHERE Species = 'SAL'");
    db->execute("DELETE FROM temp.TableEntryVeg WHERE Species = 'SAL'");
    EXPECT_NO_THROW(work.writeBack());
}

TEST_F(VegWorkTableTest, RowsNeverGoToAPlotOfAnotherProject)
{
    const QStringList before = stored();
    // The work table was filled for Alpha, while b1 belongs to Beta. stored() covers both
    // projects, so a row in either would be noticed.
    add(b1, "B1", "C", "HERB", 1);
    EXPECT_THROW(work.writeBack(), db::DbError);
    EXPECT_EQ(stored(), before);
}

// A species is searched in its own plot, by the plot's key: a twin of the
// plot (a plot whose number only letter case tells apart) holds its own.
TEST_F(VegWorkTableTest, DuplicateSearchTakesApostrophesAndIgnoresTheRowItself)
{
    // The number differs from P1 only by case, so a search by number that ignores case would mix
    // up the two plots.
    const qint64 twin = plot(alpha, "p1", false);
    species(layer(twin, "1"), "PL", 3);
    // The first fill was made before the twin existed; this one brings its PL row into the work
    // table. The O'K row added next exists in the work table only.
    work.fill(db, alpha);
    add(p1, "P1", "A1", "O'K", 1);
    // RowKey identifies a row of the work table, also one not stored yet; the search takes it as
    // the row to leave out.
    const qint64 own = db->scalar("SELECT RowKey FROM temp.TableEntryVeg WHERE Species = 'O''K'").toLongLong();
    const qint64 fdRow = db->scalar("SELECT RowKey FROM temp.TableEntryVeg WHERE Species = 'FD'").toLongLong();
    struct Case {
        qint64 plot;
        const char* layer;
        const char* species;
        // 0 leaves no row out. With a row's own RowKey its own entry is no duplicate, so FD in A1
        // is found with 0 but not with fdRow.
        qint64 except;
        bool entered;
    } cases[] = {
        {p1, "A1", "FD", 0, true},      {p1, "a1", "fd", 0, true},     {p1, "A2", "FD", 0, false},
        {p3, "A1", "FD", 0, false},     {p1, "A1", "FD", fdRow, false}, {p1, "A1", "O'K", 0, true},
        {p1, "A1", "O'K", own, false},  {twin, "A1", "FD", 0, false},  {twin, "A1", "PL", 0, true},
        {p1, "A1", "PL", 0, false},
    };
    // "a1" with "fd" is found, so case does not count for layer and species. PL in A1 is found for
    // the twin but not for P1, and FD the other way round.
    for (const Case& c : cases)
        EXPECT_EQ(work.speciesEntered(c.plot, c.layer, c.species, c.except), c.entered)
            << c.plot << " " << c.layer << " " << c.species;
}

TEST(VegRowRules, LayersCoversAndMessages)
{
    EXPECT_EQ(ShownLayer("1"), "A1");
    EXPECT_EQ(ShownLayer("B"), "Total_B");
    EXPECT_EQ(ShownLayer("7"), "D");
    // A code without a field form name passes unchanged in both directions, so a row holding "9"
    // can be shown and written back as it was.
    EXPECT_EQ(ShownLayer("9"), "9");
    EXPECT_EQ(StoredLayer("Total_A"), "A");
    EXPECT_EQ(StoredLayer("C"), "6");
    EXPECT_EQ(StoredLayer("9"), "9");
    // The second value is the layer the row had when it was read. "9" is accepted only where it
    // was already there, so old rows stay editable but no new ones get it; A4 is refused even on a
    // row loaded with A1.
    struct {
        const char* typed;
        const char* loaded;
        bool accepted;
    } layers[] = {{"A1", "", true}, {"Total_B", "", true}, {"E", "", false}, {"9", "9", true}, {"9", "", false},
                  {"A4", "A1", false}};
    for (const auto& l : layers)
        EXPECT_EQ(LayerAccepted(l.typed, l.loaded), l.accepted) << l.typed;
}

}  // namespace
