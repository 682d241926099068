// Databases made by earlier builds declared some columns of another kind:
// the seepage depth, the decay class and the lichen loading as numbers, the
// habitat ratings as text, the species attribute value as two characters.
// Opening such a database gives the columns their kinds, every value kept, or
// when a value cannot be kept changes nothing and says which column holds it.

#include "shell/ShellFixture.h"
#include "shell/UserDatabase.h"

#include <QFile>

using namespace kalto;
using namespace kalto::db;
using kalto::test::openThroughTheMenu;
using kalto::test::ShellTest;

namespace {

// One column and the type it had in an earlier database. The strings go straight into SQL-facing
// calls as Latin-1, so they hold plain table and column names and a declared type spelled as the
// database knows it.
struct OldKind {
    const char* table;
    const char* column;
    const char* declaredType;
};

// The kinds the earlier template declared.
const OldKind kOldKinds[] = {
    {"tblPlotData", "SeepageDepth", "SINGLE"},
    {"tblCWDList", "DecayClass", "SMALLINT"},
    {"tblCWDList", "Angle", "SINGLE"},
    {"tblCWDList", "PieceNumber", "SMALLINT"},
    {"tblTreeAttributesWildlife", "LichenLoading", "SMALLINT"},
    {"tblVegExtraInfo", "ValueCode", "VARCHAR(2)"},
    {"tblWildlifeHabitatList", "PlotTypeFood", "VARCHAR(10)"},
    {"tblWildlifeHabitatList", "ContextDistance1", "VARCHAR(10)"},
    {"tblWildlifeHabitatList", "ContextSuitability", "VARCHAR(10)"},
};

// Builds its earlier database by turning back a new one: the columns in kOldKinds are changed to
// their old types, then filled. The two helpers below read gUserDatabase, so they need a database
// to be open in the program.
class EarlierKinds : public ShellTest {
protected:
    // A database of the earlier kinds holding a value in each of them; the
    // rating is `rating`.
    QString earlierDatabase(const QString& rating)
    {
        // The columns are changed while no row of this fixture exists yet, so each value inserted
        // below is stored under the old type rather than converted into it.
        const QString path = install.newUserDatabase(QStringLiteral("earlier.mdb"));
        const DatabasePtr db = Database::open(path);
        for (const OldKind& k : kOldKinds)
            ChangeColumnType(*db, QLatin1String(k.table), QLatin1String(k.column), QLatin1String(k.declaredType));
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Old', 0)"));
        // The row's ProjectID is the id of the project inserted just before, so nothing may be
        // inserted between the two statements.
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, SeepageDepth) VALUES (?, 'P1', 0, 12.5)"),
                    {db->lastInsertId()});
        // Kept in a variable because later inserts change lastInsertId(), while five more rows
        // still have to point at this plot.
        const qint64 plot = db->lastInsertId();
        db->execute(QStringLiteral("INSERT INTO tblCWDList (PlotID, TreeSpp, DecayClass, Angle, PieceNumber) VALUES (?, 'FD', 3, 12, 1)"),
                    {plot});
        db->execute(QStringLiteral("INSERT INTO tblTreeAttributesWildlife (PlotID, TreeNum, LichenLoading) VALUES (?, 1, 2)"), {plot});
        // Three cases in one row: the rating chosen by the caller, a number with a fraction
        // written as text, and an empty text that has no number to become.
        db->execute(QStringLiteral("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, PlotTypeFood, ContextDistance1, "
                                   "ContextSuitability) VALUES (?, 'M-URAR', ?, '12.5', '')"),
                    {plot, rating});
        // The layer, species and extra info rows form a chain, each taking its parent's id from
        // the insert directly above it, so their order matters.
        db->execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, '6')"), {plot});
        db->execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'CORNCAN', 5)"),
                    {db->lastInsertId()});
        db->execute(QStringLiteral("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'LL', 'AB')"),
                    {db->lastInsertId()});
        // The merge's saved query over a table whose column is converted.
        db->createQuery(QStringLiteral("Project1qry"), QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID=1"));
        // Proves that the old column really refuses text. Without this, the same update succeeding
        // after the conversion would show nothing. The refused update leaves 12.5 in place.
        EXPECT_THROW(db->execute(QStringLiteral("UPDATE tblPlotData SET SeepageDepth = 'NP'")), DbError) << "the earlier kind";
        // Closed before the path is handed out, since the tests open the same file again by
        // another route.
        db->close();
        return path;
    }

    // A column that is not found gives an empty string, so the comparison fails with a readable
    // message instead of reading an empty optional.
    QString declared(const char* table, const char* column)
    {
        const std::optional<FieldInfo> f = gUserDatabase->field(QLatin1String(table), QLatin1String(column));
        return f ? f->declaredType : QString();
    }

    QString stored(const QString& sql) { return gUserDatabase->scalar(sql).toString(); }
};

}  // namespace

// Covers conversions in both directions, number to text and text to number, as well as from one
// number type to another, and checks the declared type, the stored value and what the column
// accepts afterwards.
TEST_F(EarlierKinds, OpeningGivesTheColumnsTheirKindsAndKeepsEveryValue)
{
    MdiForm& w = start();
    const QString path = earlierDatabase(QStringLiteral("3"));
    const auto shown = openThroughTheMenu(w, path, 0);
    EXPECT_TRUE(shown.empty()) << "no message";
    ASSERT_TRUE(gUserDatabase);
    Database& db = *gUserDatabase;

    EXPECT_EQ(declared("tblPlotData", "SeepageDepth"), "VARCHAR(10)");
    EXPECT_EQ(declared("tblCWDList", "DecayClass"), "VARCHAR(10)");
    EXPECT_EQ(declared("tblCWDList", "Angle"), "SMALLINT");
    EXPECT_EQ(declared("tblCWDList", "PieceNumber"), "BYTE");
    EXPECT_EQ(declared("tblVegExtraInfo", "ValueCode"), "VARCHAR(10)");
    EXPECT_EQ(declared("tblWildlifeHabitatList", "PlotTypeFood"), "SMALLINT");
    EXPECT_EQ(declared("tblWildlifeHabitatList", "ContextDistance1"), "SINGLE");

    // quote() puts apostrophes around text and leaves numbers bare, so it tells the text '12.5'
    // from the number 12.5. Read without it, both would give the same string and a column changed
    // in name only would pass.
    EXPECT_EQ(stored("SELECT quote(SeepageDepth) FROM tblPlotData"), "'12.5'");
    EXPECT_EQ(stored("SELECT quote(DecayClass) || ' ' || quote(Angle) || ' ' || quote(PieceNumber) FROM tblCWDList"), "'3' 12 1");
    EXPECT_EQ(stored("SELECT quote(LichenLoading) FROM tblTreeAttributesWildlife"), "'2'");
    // The text '3' becomes the number 3, '12.5' becomes 12.5, and the empty text becomes NULL
    // rather than 0, which would read as a real rating.
    EXPECT_EQ(stored("SELECT quote(PlotTypeFood) || ' ' || quote(ContextDistance1) || ' ' || quote(ContextSuitability) "
                     "FROM tblWildlifeHabitatList"),
              "3 12.5 NULL")
        << "an empty rating is no rating";
    EXPECT_EQ(stored("SELECT quote(ValueCode) FROM tblVegExtraInfo"), "'AB'");
    // The type is also recorded as a row in tmpObjectDefinition, which has to agree with the
    // converted column.
    EXPECT_EQ(stored("SELECT \"Type\" FROM tmpObjectDefinition WHERE Field = 'DecayClass'"), "Text");
    // Running the query, rather than looking for its name, shows that it still works on the
    // converted table.
    EXPECT_EQ(stored("SELECT PlotNumber FROM Project1qry"), "P1") << "the saved query stays";

    // What the new kinds take and refuse.
    db.execute(QStringLiteral("UPDATE tblPlotData SET SeepageDepth = 'NP'"));
    EXPECT_EQ(stored("SELECT SeepageDepth FROM tblPlotData"), "NP");
    // A letter would not fit the earlier SMALLINT.
    db.execute(QStringLiteral("UPDATE tblCWDList SET DecayClass = 'X'"));
    EXPECT_EQ(stored("SELECT DecayClass FROM tblCWDList"), "X");
    // Three characters, one more than the earlier VARCHAR(2) declares.
    db.execute(QStringLiteral("UPDATE tblVegExtraInfo SET ValueCode = '150'"));
    EXPECT_EQ(stored("SELECT ValueCode FROM tblVegExtraInfo"), "150");
    // The opposite direction: this column took any short text before and must now refuse what is
    // not a number.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE tblWildlifeHabitatList SET PlotTypeFood = 'abc'")), DbError);
    // A fraction is refused as well, although the earlier SINGLE could hold one.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE tblCWDList SET Angle = 12.5")), DbError);
    db.integrityCheck();

    // Opened again, nothing is left to do.
    const auto again = openThroughTheMenu(w, path, 0);
    EXPECT_TRUE(again.empty());
}

// The rating 'abc' is valid in the old VARCHAR(10) but has no SMALLINT form. The other values are
// those that convert in the test above, so this one alone causes the refusal.
TEST_F(EarlierKinds, AValueThatDoesNotFitItsNewKindLeavesTheDatabaseAsItWasAndIsNamed)
{
    MdiForm& w = start();
    const QString path = earlierDatabase(QStringLiteral("abc"));
    const auto shown = openThroughTheMenu(w, path, 1);
    // Stops the test here if the count differs, because the lines below read shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("PlotTypeFood"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("tblWildlifeHabitatList"))) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("SELECT"))) << "plain words";
    // Also guards the checks below, which go through gUserDatabase.
    ASSERT_TRUE(gUserDatabase) << "the database is open all the same";

    // Nothing half done: the columns converted before the refused one keep
    // their earlier kinds and values too.
    EXPECT_EQ(declared("tblPlotData", "SeepageDepth"), "SINGLE");
    EXPECT_EQ(declared("tblCWDList", "DecayClass"), "SMALLINT");
    EXPECT_EQ(declared("tblWildlifeHabitatList", "PlotTypeFood"), "VARCHAR(10)");
    // Bare 12.5 means the value is still a number; a conversion left in place would give '12.5' in
    // apostrophes, as in the test above.
    EXPECT_EQ(stored("SELECT quote(SeepageDepth) FROM tblPlotData"), "12.5");
    EXPECT_EQ(stored("SELECT quote(PlotTypeFood) FROM tblWildlifeHabitatList"), "'abc'");
    // Checks the behaviour of the column and not just its declaration: text is still refused, as
    // it was when the database was built.
    EXPECT_THROW(gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET SeepageDepth = 'NP'")), DbError);
    gUserDatabase->integrityCheck();
}

// Calls BringToCurrentLayout directly instead of going through the menu, so that its result and
// its refusal text can be looked at separately.
TEST_F(EarlierKinds, AReadOnlyDatabaseIsReadWithTheKindsItHas)
{
    start();
    const QString path = earlierDatabase(QStringLiteral("3"));
    // Taken once the fixture has closed the file, so its own writes are already included.
    const QByteArray before = test::fileHash(path);
    {
        // Opened for reading only, as a file the user may not write is.
        const DatabasePtr db = Database::openReadOnly(path);
        ASSERT_TRUE(db->isReadOnly());
        QString refusal;
        // False together with an empty refusal means that nothing was converted and no value is to
        // blame, unlike the case where a value does not fit.
        EXPECT_FALSE(BringToCurrentLayout(*db, &refusal));
        EXPECT_TRUE(refusal.isEmpty()) << "nothing to say beyond the read-only notice";
        // The old type and the bare number show that the data can be read without being converted
        // first.
        EXPECT_EQ(db->field(QStringLiteral("tblPlotData"), QStringLiteral("SeepageDepth"))->declaredType, "SINGLE");
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT quote(SeepageDepth) FROM tblPlotData")).toString(), "12.5");
        db->close();
    }
    // Compared after the database is closed, so a write made as late as closing would show too.
    EXPECT_EQ(test::fileHash(path), before);
}
