// "Import Kalto &2.2" up to the wizard: what the staging tables hold, and
// the files that are refused before anything is staged.
#include "Release22Fixture.h"

#include "shell/UserDatabase.h"

#include <QFile>

using namespace kalto;
using namespace kalto::test;

namespace {

// A depth text as the source file holds it, with the two parts that staging must make of it. The
// same list fills the source and checks the result, so its order matters.
struct DepthCase {
    const char* depth;
    const char* upper;
    const char* lower;
};

// Plot P1 of North with one mineral and one humus horizon per depth case,
// covers (0, 30), (20, 30) and (0, 0), one vegetation row and a conk "2a".
void fillStagingSource(db::Database& db, const std::vector<DepthCase>& depths)
{
    AddRelease22Row(db, "ProjectManager", {{"ProjectName", "North"}});
    addRelease22Plot(db, "North", "P1", {{"Date", "1998-12-25"}, {"BaHa", "12b"}});
    // Rows go in by the order of the list, one per table and case; the test reads them back by
    // rowid and pairs row i with case i.
    for (const DepthCase& c : depths) {
        AddRelease22Row(db, "EntryDat_Mineral", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"Depth", c.depth}});
        AddRelease22Row(db, "EntryDat_Humus", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"Depth", c.depth}});
    }
    // ONLYB is added before BOTH, so the staged order tells a pass over all A covers followed by
    // one over all B covers from a split made row by row.
    AddRelease22Row(db, "EntryDat_ABCover", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"Species", "ONLYB"},
                                             {"A_Cover", 0}, {"B_Cover", 30}});
    AddRelease22Row(db, "EntryDat_ABCover", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"Species", "BOTH"},
                                             {"A_Cover", 20}, {"B_Cover", 30}});
    AddRelease22Row(db, "EntryDat_ABCover", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"Species", "NONE"},
                                             {"A_Cover", 0}, {"B_Cover", 0}});
    // A cover of 0 in this table must survive staging, whereas a 0 in EntryDat_ABCover yields no
    // layer row.
    AddRelease22Row(db, "EntryDat_Veg", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"Species", "MOSS"},
                                         {"Cover", 0}, {"Layer", "D"}});
    // The conk "2a", like the decay class "3x" and the BaHa "12b", is no number, so a numeric
    // conversion on the way would lose or refuse it.
    AddRelease22Row(db, "EntryDat_Mensuration",
                    {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"TreeNUM", 1}, {"Conk", "2a"}});
    AddRelease22Row(db, "EntryDat_CWD2",
                    {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"DecayClass", "3x"}});
}

// A text without a hyphen fills both parts, so "15" gives 15 and 15. "10-25" gives 10 and 25,
// "10-" leaves the lower part empty, and "5-10-15" gives 5 and "10-15" because later hyphens stay
// in the lower part.
const std::vector<DepthCase> kDepths = {
    {"10-25", "10", "25"}, {"15", "15", "15"}, {"", "", ""}, {"10-", "10", ""}, {"5-10-15", "5", "10-15"},
};

}  // namespace

// Each depth splits at its first hyphen; the covers above zero become layer
// rows; every value stays as the file holds it, even in a database whose
// staging tables still carry the number columns of earlier builds.
TEST_F(Release22Test, StagingKeepsTheFileValuesAndSplitsTheDepths)
{
    const db::DatabasePtr user = install.openNewUserDatabase();
    // A database of an earlier build: the piece's decay class a guarded number.
    user->execute("DROP TABLE TmpCWD2");
    user->createTable("TmpCWD2", {{"ProjectName", "VARCHAR(50)"}, {"PlotNumber", "VARCHAR(50)"},
                                  {"TransectNum", "SMALLINT"}, {"Species", "VARCHAR(50)"}, {"Diameter", "SINGLE"},
                                  {"DecayClass", "SMALLINT"}, {"Angle", "SINGLE"}, {"Length", "SINGLE"},
                                  {"DiaSquared", "SINGLE"}, {"SecAngle", "SINGLE"}, {"ProductToRemove", "SINGLE"}});
    // Proves the starting point: this table refuses '3x'. SQLite would by itself keep such text in
    // a SMALLINT column, so without this check the DecayClass test further down could pass
    // although no old guard had been overcome.
    EXPECT_ANY_THROW(user->execute("INSERT INTO TmpCWD2 (DecayClass) VALUES ('3x')"));

    const QString file = makeRelease22("old.mdb", [](db::Database& db) { fillStagingSource(db, kDepths); });
    stage(*user, file);

    for (const char* table : {"TmpMineral", "TmpHumus"}) {
        SCOPED_TRACE(table);
        // Ordering by rowid gives the order of insertion, which the index into kDepths relies on.
        const auto rows = user->query(QStringLiteral("SELECT Depth, UpperDepth, LowerDepth FROM %1 ORDER BY rowid").arg(table));
        ASSERT_EQ(rows.size(), kDepths.size());
        for (size_t i = 0; i < kDepths.size(); ++i) {
            SCOPED_TRACE(kDepths[i].depth);
            EXPECT_EQ(rows[i][1].toString(), QLatin1String(kDepths[i].upper));
            EXPECT_EQ(rows[i][2].toString(), QLatin1String(kDepths[i].lower));
            // A null QString compares equal to an empty one, so the comparison above cannot tell a
            // missing lower part from an empty one. For "10-" the staged value has to be empty
            // text and not NULL.
            EXPECT_FALSE(rows[i][2].isNull());
        }
    }
    // The A pass skips ONLYB and NONE and gives BOTH:A:20. The B pass gives ONLYB:B:30 and
    // BOTH:B:30, and NONE drops out altogether. The EntryDat_Veg row comes last with its own layer
    // and its zero cover.
    EXPECT_EQ(texts(*user, "SELECT Species || ':' || Layer || ':' || Cover FROM TmpVeg ORDER BY rowid"),
              QStringList({"BOTH:A:20", "ONLYB:B:30", "BOTH:B:30", "MOSS:D:0"}));
    EXPECT_EQ(texts(*user, "SELECT Conk FROM TmpMensuration"), QStringList{"2a"});
    // The piece arrives unchanged although TmpCWD2 was created above with a column that refuses
    // this very value.
    EXPECT_EQ(texts(*user, "SELECT DecayClass FROM TmpCWD2"), QStringList{"3x"});
    EXPECT_EQ(texts(*user, "SELECT BaHa FROM TmpEnv"), QStringList{"12b"});
    // A date the file holds as a date is staged as the wizard shows dates.
    EXPECT_EQ(texts(*user, "SELECT \"Date\" FROM TmpEnv"), QStringList{"12/25/1998"});

    // A second import starts from empty staging tables.
    const QString second = makeRelease22("second.mdb", [](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "South"}});
        addRelease22Plot(db, "South", "S1");
    });
    // Staging runs again on the same connection without a DetachTables call here in between, so it
    // has to cope with what the first run left behind.
    stage(*user, second);
    // Covers the whole list of staging tables, including those that the second file puts nothing
    // into; a table that is emptied only when new rows arrive would still show North. Each table
    // in the list needs a ProjectName column for this query.
    for (const QString& table : exchange::kRelease22StagingTables)
        EXPECT_EQ(user->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ProjectName = 'North'").arg(table)).toInt(), 0)
            << table.toStdString();
    // The zero counts above would also hold if the second file had not been staged at all; this
    // shows that its plot did arrive.
    EXPECT_EQ(texts(*user, "SELECT Plotnumber FROM TmpEnv"), QStringList{"S1"});
    DetachTables(*user);
}

// The other users of the shared work tables still find them working.
TEST_F(Release22Test, TheSharedWorkTablesStillServeTheirOtherUsers)
{
    const db::DatabasePtr user = install.openNewUserDatabase();
    // Nothing is staged in this test: the tables are used as a new user database provides them.
    // The row names no project, so the project column must not be required.
    user->execute("INSERT INTO TmpVeg (PlotID, Layer, Species, Cover) VALUES (7, 'A', 'ABIES', 12.5)");
    // SQLite compares text by case unless a column or query says otherwise, so finding 'A' by 'a'
    // depends on how the column is declared. The lookup of 'P1' below checks the same for
    // PlotNumber.
    EXPECT_EQ(user->scalar("SELECT count(*) FROM TmpVeg WHERE PlotID = 7 AND Layer = 'a' AND Cover > 12").toInt(), 1);
    user->execute("INSERT INTO TmpEnv (PlotNumber) VALUES ('p1')");
    EXPECT_EQ(user->scalar("SELECT count(*) FROM TmpEnv WHERE PlotNumber = 'P1'").toInt(), 1);
}

// Files refused before the wizard: nothing staged, the links gone, the
// wait label hidden again.
struct RefusedCase {
    // Also becomes the last part of the test's name, so it must be unique and hold just letters,
    // digits or underscores. NothingIsStaged compares it to pick the cases with an extra check.
    const char* name;
    // Makes the file; returns its path.
    std::function<QString(Release22Test&)> make;
    const char* message;  // the start of what the user is told
};

// The public methods give the case lambdas access to what the fixture offers its own tests.
// RefusedCase has to be declared before this class, so its lambdas take the base type and cast
// down; that is valid because NothingIsStaged passes itself.
class Release22Refusals : public Release22Test, public ::testing::WithParamInterface<RefusedCase> {
public:
    // `without` names a table to leave out of the file and `withoutColumn` a column, written as
    // "Table.Column".
    QString source(const QString& name, const std::function<void(db::Database&)>& fill, const QString& without = {},
                   const QString& withoutColumn = {})
    {
        return makeRelease22(name, fill, without, withoutColumn);
    }
    QString current(const QString& name) { return install.newUserDatabase(name); }
    QString notADatabase(const QString& name)
    {
        // The QFile closes when the method returns, which writes the buffered text out before the
        // caller uses the path.
        QFile f(install.path(name));
        f.open(QIODevice::WriteOnly);
        f.write("this is no database at all, only words in a file with the ending of one");
        return f.fileName();
    }
};

void threeProjects(db::Database& db)
{
    // Just the middle name clashes with the user's "O'Brien", and it differs in case. The check
    // must therefore ignore case and cope with the apostrophe, and the message shows the name as
    // the user's database spells it.
    for (const char* name : {"Alpha", "o'brien", "Gamma"}) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", name}});
        addRelease22Plot(db, name, "1");
    }
}

TEST_P(Release22Refusals, NothingIsStaged)
{
    path = install.newUserDatabase("user.mdb");
    {
        // The inner block ends this connection before the program opens the same file.
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Existing");
        addProject(*user, "O'Brien");
        // A marker row: a refusal that came after the staging tables were emptied would remove it,
        // and the check on TmpEnv at the end would fail.
        user->execute("INSERT INTO TmpEnv (ProjectName, PlotNumber) VALUES ('Before', 'B1')");
    }
    const QString file = GetParam().make(*this);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    QLabel* wait = manager->findChild<QLabel*>("lblPleaseWait");
    ASSERT_TRUE(wait);

    ui::TestScript script;
    // The answers are used in the order of the dialogs: the note on validation, the choice of the
    // file, then the refusal.
    script.answerMsgBox(ui::vbOK).answerFile(file).answerMsgBox(ui::vbOK);
    EXPECT_TRUE(pressImportK2(manager, script));
    ASSERT_EQ(script.pendingAnswers(), 0);

    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("The incoming data will be considered non valid until a validation report is run."));
    EXPECT_TRUE(shown[1].text.startsWith(QLatin1String(GetParam().message))) << shown[1].text.toStdString();
    // RefusedCase::message holds just the start of the text, so the ending with the file's path is
    // checked apart, for these two cases.
    if (std::string(GetParam().name) == "Clash" || std::string(GetParam().name) == "CurrentRelease") {
        EXPECT_TRUE(shown[1].text.endsWith("Nothing was imported from the file " + file + "."))
            << "the refusal names the file: " << shown[1].text.toStdString();
    }
    // shown() counts the file dialog too, so index 1 here is that dialog, while index 1 in the
    // list of message boxes is the refusal.
    EXPECT_EQ(script.shown()[1].title, QStringLiteral("Choose a Kalto 2.2 database to Import."));
    EXPECT_FALSE(wait->isVisible());
    db::Database& db = *gUserDatabase;
    EXPECT_EQ(texts(db, "SELECT ProjectName FROM TmpEnv"), QStringList{"Before"});
    EXPECT_EQ(linkNamesLeft(db), QStringList{});
    // The two projects added above and no more: in the Clash case Alpha and Gamma, which do not
    // conflict, must stay out as well.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblProjectManager").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Release22Refusals,
    ::testing::Values(
        RefusedCase{"CurrentRelease", [](Release22Test& t) { return static_cast<Release22Refusals&>(t).current("k5.mdb"); },
                    "This does not appear to be the most recent version of Kalto 2.2. Unable to import."},
        RefusedCase{"NotADatabase",
                    [](Release22Test& t) { return static_cast<Release22Refusals&>(t).notADatabase("words.mdb"); },
                    ""},
        RefusedCase{"Clash",
                    [](Release22Test& t) { return static_cast<Release22Refusals&>(t).source("clash.mdb", threeProjects); },
                    "The Project(s):  \"O'Brien\" already exist(s) in this database.  Please Rename conflicting "
                    "Project(s) and try again."},
        RefusedCase{"MissingTable",
                    [](Release22Test& t) {
                        // Project X clashes with neither project of the user, so a refusal here
                        // comes from the absent table and not from the check of names.
                        return static_cast<Release22Refusals&>(t).source(
                            "noveg.mdb", [](db::Database& db) { AddRelease22Row(db, "ProjectManager", {{"ProjectName", "X"}}); },
                            "EntryDat_Veg");
                    },
                    "The file"},
        RefusedCase{"MissingColumn",
                    [](Release22Test& t) {
                        return static_cast<Release22Refusals&>(t).source(
                            "nodepth.mdb", [](db::Database& db) { AddRelease22Row(db, "ProjectManager", {{"ProjectName", "X"}}); },
                            {}, "EntryDat_Mineral.Depth");
                    },
                    "The file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason names the table the file lacks.
TEST_F(Release22Test, AMissingTableOrColumnIsNamed)
{
    const db::DatabasePtr user = install.openNewUserDatabase();
    const QString noColumn = makeRelease22("nodepth.mdb", [](db::Database&) {}, {}, "EntryDat_Mineral.Depth");
    try {
        // A missing column shows up when the data is staged, while the missing table further down
        // must already fail in AttachTables.
        stage(*user, noColumn);
        FAIL() << "a file without a column was staged";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.description().contains("EntryDat_Mineral")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("Depth"));
    }
    // Clears the links of the failed staging, so that the error expected below can come from the
    // new file alone.
    DetachTables(*user);
    const QString noTable = makeRelease22("noveg.mdb", [](db::Database&) {}, "EntryDat_Veg");
    try {
        AttachTables(*user, noTable);
        FAIL() << "a file without a table was linked";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.description().contains("EntryDat_Veg")) << e.description().toStdString();
    }
}
