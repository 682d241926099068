// An import reads its source whole or not at all. A file whose indexes are
// at odds with their tables (a disk or another program left it so) would
// have the import's statements read part of a table as all of it: "Import
// Kalto 5.0", "4.2", "3.0" and "2.2" refuse it as damaged, naming it,
// before anything is written; the same file mended reads whole.
#include "OlderReleaseFixture.h"
#include "Release22Fixture.h"

#include "support/IndexAtOdds.h"
#include "support/PlainConnection.h"

#include <QFile>

using namespace kalto;
using namespace kalto::test;

namespace {

QString damagedMessage(const QString& file)
{
    return QStringLiteral("The database %1 is damaged: its tables and their indexes do not agree, so it cannot be read "
                          "whole. Nothing was imported from it.")
        .arg(file);
}

// What the user database holds that an import would change, as text.
QString userRows(db::Database& db)
{
    return db.scalar("SELECT (SELECT group_concat(ProjectName, '|') FROM (SELECT ProjectName FROM tblProjectManager "
                     "ORDER BY ProjectID)) || ' / ' || (SELECT count(*) FROM tblPlotData) || ' / ' || "
                     "(SELECT count(*) FROM tblMensuration) || ' / ' || (SELECT count(*) FROM tblValidation)")
        .toString();
}

// Project Beta (7) with plots P1 to P5, a tree on each, and Gamma (8),
// without plots: a file of the layout of `fill`'s tables.
void fillFivePlots(db::Database& db, const QString& plotTable)
{
    insertSourceRow(db, "tblProjectManager", {{"ProjectID", 7}, {"ProjectName", "Beta"}, {"ProjectType", 0}}, 1);
    insertSourceRow(db, "tblProjectManager", {{"ProjectID", 8}, {"ProjectName", "Gamma"}, {"ProjectType", 0}}, 2);
    for (int i = 1; i <= 5; ++i) {
        insertSourceRow(db, plotTable,
                        {{"PlotID", 70 + i}, {"ProjectID", i > 3 ? 8 : 7}, {"PlotNumber", QStringLiteral("P%1").arg(i)},
                         {"Orlanti", 0}},
                        10 * i);
        insertSourceRow(db, "tblMensuration", {{"MensurationID", 700 + i}, {"PlotID", 70 + i}, {"TreeNUM", 1}}, 100 + i);
    }
}

class DamagedSourceImport : public OlderReleaseTest {};
class DamagedRelease22Import : public Release22Test {};

}  // namespace

// Beta's plots P4 and P5, filed under Gamma in the plot index though their
// rows are Beta's (the table holds Beta's five plots), or a tree filed
// under another plot: each import refuses the file by name with nothing
// written; the file is as it was. Mended (its indexes made again from its
// tables), the same file brings all five plots.
TEST_F(DamagedSourceImport, AnIndexAtOddsWithItsTableRefusesTheImportBeforeAnythingIsWritten)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Existing");
    }
    struct Case {
        const char* what;
        Qt::Key key;
        QString file;
        std::function<bool(const QString&)> damage;
    };
    // The rows of the index's table that `where` picks.
    const auto rowids = [](const QString& file, const QString& index, const QString& where) {
        PlainConnection plain(file);
        const QString table = plain.answer("SELECT tbl_name FROM sqlite_master WHERE name = '" + index + "'");
        QList<qint64> found;
        for (const QString& id :
             plain.answer("SELECT group_concat(rowid) FROM \"" + table + "\" WHERE " + where).split(u',', Qt::SkipEmptyParts))
            found << id.toLongLong();
        return found;
    };
    const auto plotsOfGamma = [&](const QString& index) {
        return [=](const QString& file) {
            return LeaveIndexEntriesAtOdds(file, index, rowids(file, index, "PlotID IN (74, 75)"), "ProjectID", "7");
        };
    };
    const auto treeMoved = [&](const QString& index) {
        return [=](const QString& file) {
            return LeaveIndexEntriesAtOdds(file, index, rowids(file, index, "MensurationID = 701"), "PlotID", "72");
        };
    };
    const auto release5 = [&](const QString& name) {
        return makeSource(name, [](db::Database& db) { fillFivePlots(db, "tblPlotData"); });
    };
    const auto older = [&](const char* templateName, const QString& name) {
        return makeOlder(QLatin1String(templateName), name, [](db::Database& db) { fillFivePlots(db, "tblEnv"); });
    };
    const Case cases[] = {
        {"5.0, the plot index", Qt::Key_5, release5("plots5.mdb"), plotsOfGamma("idx_tblPlotData_Project_PlotNumber")},
        {"5.0, the full plots' index", Qt::Key_5, release5("full5.mdb"), plotsOfGamma("idx_tblPlotData_FullPlots")},
        {"5.0, the trees' index", Qt::Key_5, release5("trees5.mdb"), treeMoved("idx_tblMensuration_PlotID")},
        {"4.2, the plot index", Qt::Key_4, older("Template4.mdb", "plots42.mdb"), plotsOfGamma("idx_tblEnv_ProjectID")},
        {"3.0, the plot index", Qt::Key_3, older("Template3.mdb", "plots30.mdb"), plotsOfGamma("idx_tblEnv_ProjectID")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.damage(c.file));
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QString before = userRows(*gUserDatabase);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = fileHash(c.file);
        const std::vector<ui::ShownBox> shown = c.key == Qt::Key_5 ? importAnswering(manager, c.file, ui::vbOK)
                                                                   : importOlder(manager, c.key, c.file, {ui::vbOK});
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text.toStdString(), damagedMessage(c.file).toStdString());
        EXPECT_EQ(shown.size(), c.key == Qt::Key_5 ? 1u : 2u) << "the notice and the refusal alone";
        EXPECT_EQ(userRows(*gUserDatabase), before) << "nothing written";
        EXPECT_EQ(fileHash(c.file), file) << "the file is as it was";
        EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
    }
    // Mended, the first file brings Beta whole.
    ASSERT_EQ(PlainConnection(cases[0].file).run("REINDEX"), 0);
    ASSERT_EQ(PlainConnection(cases[0].file).answer("PRAGMA integrity_check"), "ok");
    ui::TestScript script;
    importFile(manager, cases[0].file, script);
    EXPECT_TRUE(messages(script).empty()) << messages(script).front().text.toStdString();
    EXPECT_EQ(gUserDatabase
                  ->scalar("SELECT group_concat(PlotNumber, ' ') FROM (SELECT p.PlotNumber FROM tblPlotData p JOIN "
                           "tblProjectManager m ON m.ProjectID = p.ProjectID WHERE m.ProjectName = 'Beta' ORDER BY "
                           "p.PlotNumber)")
                  .toString(),
              "P1 P2 P3 P4 P5");
}

// A release-2.2 file another tool gave an index on its plot rows, at odds
// with them: refused by name before the wizard, nothing staged or written.
TEST_F(DamagedRelease22Import, AnIndexAtOddsWithItsTableRefusesTheImportBeforeAnythingIsWritten)
{
    path = install.newUserDatabase("user.mdb");
    const QString file = makeRelease22("damaged22.mdb", [](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Beta"}});
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Gamma"}});
        for (int i = 1; i <= 5; ++i) addRelease22Plot(db, i > 3 ? "Gamma" : "Beta", QStringLiteral("P%1").arg(i));
        db.execute("CREATE INDEX idx_EntryDat_Env_Project ON EntryDat_Env (ProjectName)");
    });
    qint64 fourth = 0;
    {
        PlainConnection plain(file);
        fourth = plain.answer("SELECT rowid FROM EntryDat_Env WHERE Plotnumber = 'P4'").toLongLong();
    }
    ASSERT_TRUE(LeaveIndexEntriesAtOdds(file, "idx_EntryDat_Env_Project", {fourth, fourth + 1}, "ProjectName", "Beta"));
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QString before = userRows(*gUserDatabase);
    const QByteArray hash = fileHash(file);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerFile(file).answerMsgBox(ui::vbOK);
    EXPECT_TRUE(pressImportK2(manager, script));
    const std::vector<ui::ShownBox> shown = messages(script);
    ASSERT_EQ(shown.size(), 2u) << "the notice and the refusal alone";
    EXPECT_EQ(shown[1].text.toStdString(), damagedMessage(file).toStdString());
    EXPECT_EQ(userRows(*gUserDatabase), before);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM TmpEnv").toInt(), 0) << "nothing staged";
    EXPECT_EQ(fileHash(file), hash);
    EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
}


// A file of this release whose table lacks a column the import reads (a
// tool or a hand edit dropped it, or made the table anew of another shape)
// would be read in part, the column's values taken as empty: "Import Kalto
// 5.0" refuses it whole as damaged, naming the file and what it lacks,
// before anything is written; the file is as it was.
TEST_F(DamagedSourceImport, ATableLackingAColumnTheImportReadsRefusesItBeforeAnythingIsWritten)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Existing");
    }
    // The column dropped, with the indexes that name it.
    const auto dropped = [](const char* table, const char* column) {
        return std::function<void(db::Database&)>([=](db::Database& db) {
            for (const db::Row& r : db.query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                                             "sql LIKE ?",
                                             {table, QStringLiteral("%%%1%").arg(column)}))
                db.execute("DROP INDEX \"" + r[0].toString() + "\"");
            db.dropColumn(table, column);
        });
    };
    const struct {
        const char* what;
        const char* name;
        std::function<void(db::Database&)> damage;
        QString lacks;
    } cases[] = {
        {"the trees lack their number", "trees.mdb", dropped("tblMensuration", "TreeNUM"),
         "the column TreeNUM of the table tblMensuration"},
        {"the plots lack their number", "plots.mdb", dropped("tblPlotData", "PlotNumber"),
         "the column PlotNumber of the table tblPlotData"},
        {"the layers lack their layer", "layers.mdb", dropped("tblVegLayer", "Layer"),
         "the column Layer of the table tblVegLayer"},
        {"the trees' table made anew of another shape", "shape.mdb",
         [](db::Database& db) {
             db.execute("DROP TABLE tblMensuration");
             db.execute("CREATE TABLE tblMensuration (MensurationID INTEGER PRIMARY KEY, PlotID INTEGER, Note TEXT)");
         },
         "the columns "},
    };
    std::vector<QString> files;
    for (const auto& c : cases) {
        const auto damage = c.damage;
        files.push_back(makeSource(QLatin1String(c.name), [=](db::Database& db) {
            fillFivePlots(db, "tblPlotData");
            damage(db);
        }));
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QString before = userRows(*gUserDatabase);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const QByteArray file = fileHash(files[i]);
        const std::vector<ui::ShownBox> shown = importAnswering(manager, files[i], ui::vbOK);
        ASSERT_EQ(shown.size(), 1u) << "the refusal alone";
        const QString head = QStringLiteral("The database %1 is damaged: it lacks ").arg(files[i]);
        EXPECT_TRUE(shown[0].text.startsWith(head + c.lacks)) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral(", which Kalto 5 reads. Nothing was imported from it.")))
            << shown[0].text.toStdString();
        if (QString(c.lacks) == "the columns ") {
            EXPECT_TRUE(shown[0].text.contains("of the table tblMensuration")) << shown[0].text.toStdString();
        }
        EXPECT_EQ(userRows(*gUserDatabase), before) << "nothing written";
        EXPECT_EQ(fileHash(files[i]), file) << "the file is as it was";
        EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
    }
}
