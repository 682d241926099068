// A source a program left in the middle of a change (killed, or the power
// went): the journal beside it holds its pages from before the change. Every
// import reads the source as that journal leaves it, played into the copy
// it reads, never into the source: the source and its journal stay byte for
// byte as they were, nothing is made beside them, the data that comes in is
// the data from before the change, and the import says what it read.
#include "Release22Fixture.h"

#include "exchange/projects/ImportRunner.h"
#include "support/KilledWriter.h"

#include <QDir>

using namespace kalto;
using namespace kalto::test;

namespace {

// Directories are left out but hidden files are not, and sorting by name lets two listings of one
// folder be compared as lists.
QStringList besideIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A change large enough that its pages reach the file before the kill.
QString halfDone(const QString& update)
{
    // The recursion ends when i reaches 400, so zz takes 400 blobs of 3000 bytes, about 1.2 MB.
    // The update stands first, so it has already run when the inserts swell the change.
    return update + QStringLiteral("; CREATE TABLE zz (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < 400) INSERT INTO zz SELECT randomblob(3000) FROM n;");
}

QString undoneInTheCopy(const QString& file)
{
    // A single arg call fills all three places where %1 stands, the one in the journal's name
    // included.
    return QStringLiteral("The database %1 was left in the middle of a change by a program that stopped: the change was "
                          "undone in the copy Kalto reads, and %1 and the journal %1-journal beside it were left as "
                          "they were.")
        .arg(file);
}

class UnfinishedSource : public Release22Test {};

}  // namespace

// Four sources, one for each import, are gathered in one folder and stopped in mid-change. Hashes
// and a listing are taken, the imports run one after another in the same program, and the files
// are compared once it is closed.
TEST_F(UnfinishedSource, IsImportedAsItsJournalLeavesItAndKeptByteForByte)
{
    path = install.newUserDatabase("user.mdb");
    const QString folder = install.path("handed");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Moving must come before the kill: SQLite looks for a journal by the database's own name in
    // the same folder, so a database renamed afterwards would be parted from it. The check is an
    // EXPECT because an ASSERT cannot return from a lambda that gives back a value.
    const auto moved = [&](const QString& made) {
        const QString to = folder + QLatin1Char('/') + QFileInfo(made).fileName();
        EXPECT_TRUE(QFile::rename(made, to));
        return to;
    };
    const QString k5 = moved(makeSource("k5.mdb", [](db::Database& db) {
        db.execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0)");
        // Both ids are read before this insert runs, so P1 and P2 both belong to North. The check
        // after the import counts on these two plots.
        db.execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'P1', 0), (?, 'P2', 0)",
                   {db.lastInsertId(), db.lastInsertId()});
    }));
    const QString k42 = moved(makeOlder("Template4.mdb", "k42.mdb", [](db::Database& db) {
        db.execute("INSERT INTO tblProjectManager (ProjectID, ProjectName) VALUES (4, 'Forty')");
    }));
    const QString k30 = moved(makeOlder("Template3.mdb", "k30.mdb", [](db::Database& db) {
        db.execute("INSERT INTO tblProjectManager (ProjectID, ProjectName) VALUES (3, 'Thirty')");
    }));
    const QString k22 = moved(makeRelease22("k22.mdb", [](db::Database& db) { addRelease22Plot(db, "Old", "P1"); }));
    const QString projects = QStringLiteral("UPDATE tblProjectManager SET ProjectName = 'Half done'");
    // The project names are what the changes overwrite, so a source read without its journal would
    // bring in "Half done" in place of North, Forty, Thirty or Old.
    if (!KilledInTheMiddleOfChanges({{k5, halfDone(projects)},
                                     {k42, halfDone(projects)},
                                     {k30, halfDone(projects)},
                                     {k22, halfDone(QStringLiteral("UPDATE EntryDat_Env SET ProjectName = 'Half done'"))}}))
        return;
    // Taken after the kill and before the first import, so "before" holds the half-changed files
    // with their journals: eight hashes for four sources.
    QMap<QString, QByteArray> before;
    for (const QString& file : {k5, k42, k30, k22}) {
        before.insert(file, fileHash(file));
        before.insert(file + "-journal", fileHash(file + "-journal"));
    }
    const QStringList lying = besideIn(folder);

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const auto projectsNamed = [](const QString& name) {
        return gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager WHERE ProjectName = ?", {name}).toInt();
    };
    // The imports are held as functions, so each runs inside the loop under its own trace, and its
    // data is checked before the next one starts.
    struct Case {
        const char* what;
        QString file;
        std::function<QStringList()> import;  // the messages it shows
        std::function<void()> imported;       // what came in, checked
    };
    const Case cases[] = {
        {"Import Kalto 5.0", k5,
         [&] {
             ui::TestScript script;
             script.answerFile(k5).answerMsgBox(ui::vbOK);
             importWith(manager, script);
             QStringList shown;
             for (const ui::ShownBox& box : messages(script)) shown << box.text;
             return shown;
         },
         [&] {
             // Finding two plots under North shows both that the plots came in and that the
             // project kept its name from before the change.
             EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData d JOIN tblProjectManager p USING "
                                             "(ProjectID) WHERE p.ProjectName = 'North'").toInt(),
                       2);
         }},
        {"Import Kalto 4.2", k42,
         [&] {
             QStringList shown;
             for (const ui::ShownBox& box : importOlder(manager, Qt::Key_4, k42, {ui::vbOK})) shown << box.text;
             // On an empty list mid(1) gives an empty list, so an import that showed nothing fails
             // the comparison instead of reading past the end.
             return shown.mid(1);  // the notice first
         },
         [&] { EXPECT_EQ(projectsNamed("Forty"), 1); }},
        {"Import Kalto 3.0", k30,
         [&] {
             QStringList shown;
             for (const ui::ShownBox& box : importOlder(manager, Qt::Key_3, k30, {ui::vbOK})) shown << box.text;
             return shown.mid(1);
         },
         [&] { EXPECT_EQ(projectsNamed("Thirty"), 1); }},
        {"Import Kalto 2.2", k22,
         [&] {
             ui::TestScript script;
             script.answerMsgBox(ui::vbOK).answerFile(k22).answerMsgBox(ui::vbOK);
             QStringList staged;
             // The staged rows are read while the wizard is still open, then it is cancelled.
             // Nothing goes on into the project tables, which is why this case has no check of its
             // own afterwards.
             importThroughWizard(manager, script, [&](exchange::frmUpgrade& w) {
                 staged = texts(*gUserDatabase, "SELECT ProjectName || '/' || Plotnumber FROM TmpEnv");
                 click(wizardButton(w, "cmdCancel"));
             });
             EXPECT_EQ(staged, QStringList{"Old/P1"}) << "the file's plot as it was before the change";
             QStringList shown;
             for (const ui::ShownBox& box : messages(script)) shown << box.text;
             return shown.mid(1);
         },
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The messages are joined by line breaks and compared with the one expected text, so an
        // extra message fails as surely as a missing one.
        EXPECT_EQ(c.import().join(u'\n').toStdString(), undoneInTheCopy(c.file).toStdString());
        c.imported();
        EXPECT_EQ(projectsNamed("Half done"), 0);
    }
    // The main window and the database are let go before the files are compared, so that whatever
    // closing them does to the folder is seen too.
    main.reset();
    gUserDatabase.reset();
    { const db::DatabasePtr letGo = db::Database::open(path); }
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_EQ(fileHash(it.key()), it.value()) << it.key().toStdString() << " byte for byte as it was";
    // The hashes cannot show a new file, so the names are compared as well.
    EXPECT_EQ(besideIn(folder), lying) << "nothing made or removed beside the sources";
}
