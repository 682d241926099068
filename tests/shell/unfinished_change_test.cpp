// Databases a program left in the middle of a change when it was killed (or
// the power went): the journal beside them holds the pages from before the
// change. The program undoes the change before it reads such a file, at
// start-up, at File > Open Database and at Compact a Database, and carries
// on with the rows as they were; where the file or its folder cannot be
// written, it says what happened and what to do, and changes nothing. Only
// a file's own journal is played into it, and nothing beside a file is ever
// put in its place.
#include "CompactedFiles.h"
#include "ShellFixture.h"

#include "platform/db/UnfinishedChange.h"
#include "shell/Compaction.h"
#include "platform/ui/LongWorkWindow.h"
#include "support/ForeignSchema.h"
#include "support/IndexAtOdds.h"
#include "support/KeptFromWrites.h"
#include "support/KilledWriter.h"
#include "support/LongWorkWindow.h"
#include "support/NamedPipe.h"
#include "support/PlainConnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <sqlite3.h>

using namespace kalto;
using namespace kalto::db;
using kalto::test::fileHash;
using kalto::test::ShellTest;

namespace {

// The change a killed program was making: every plot rewritten and a
// project gone, far more pages than its cache holds.
const QString kHalfDoneChange = QStringLiteral(
    "UPDATE tblPlotData SET SiteNotes = 'half done', PlotNumber = 'X' || PlotID; DELETE FROM tblProjectManager;");

// A user database with a project of 300 plots, each with a page of notes,
// numbered from `prefix` 1 on.
QString makeFieldSeason(const test::TestInstall& install, const QString& path,
                        const QString& project = QStringLiteral("Season 2004"), int plots = 300,
                        const QString& prefix = QStringLiteral("P"))
{
    QFile::copy(install.templatePath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const DatabasePtr db = Database::open(path);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)"), {project});
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO tblPlotData (ProjectID, PlotNumber, SiteNotes) "
                               "SELECT ?, ? || i, printf('%.1000c', 'n') FROM n"),
                {plots, db->lastInsertId(), prefix});
    db->close();
    return path;
}

// Journals of other field seasons left by killed writers: one of a change
// that reached the file's first page, one of a change that did not, and one
// of a change that did not either, in a file of the same layout as
// makeFieldSeason's whose plots only their numbers tell apart (its pages fit
// a season's, but not its index of plot numbers; `fitting`). Each lies
// beside its file, in `folder`; none when they could not be made (the test
// failed).
struct OtherJournal {
    const char* what;
    QString path;
};
std::vector<OtherJournal> otherSeasonsJournals(const test::TestInstall& install, const QString& folder, bool fitting = true)
{
    const QString withFirstPage = makeFieldSeason(install, folder + QStringLiteral("/other1.mdb"), QStringLiteral("Other"), 200);
    const QString without = makeFieldSeason(install, folder + QStringLiteral("/other2.mdb"), QStringLiteral("Other"), 200);
    {
        const DatabasePtr db = Database::open(without);
        db->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotID % 3 = 0"));
        db->close();
    }
    const QString alike =
        makeFieldSeason(install, folder + QStringLiteral("/other3.mdb"), QStringLiteral("Season 2005"), 300, QStringLiteral("Q"));
    if (!test::KilledInTheMiddleOfChanges(
            {{withFirstPage, QStringLiteral("CREATE TABLE zz (x); ") + kHalfDoneChange},
             {without, QStringLiteral("UPDATE tblPlotData SET SiteNotes = upper(SiteNotes);")},
             {alike, QStringLiteral("UPDATE tblPlotData SET SiteNotes = upper(SiteNotes);")}}))
        return {};
    std::vector<OtherJournal> journals = {{"a journal that keeps the first page", withFirstPage + QStringLiteral("-journal")},
                                          {"a journal without it", without + QStringLiteral("-journal")}};
    if (fitting) journals.push_back({"a journal without it whose pages fit the file", alike + QStringLiteral("-journal")});
    return journals;
}

const QString kNotPlayed = QStringLiteral("The journal beside the database %1 does not fit it: %1 was left as it was, "
                                          "and the journal is kept as %2.");

// The rows that matter, as text.
QStringList season(Database& db)
{
    QStringList rows;
    for (const Row& r : db.query(QStringLiteral("SELECT p.ProjectName, d.PlotNumber, d.SiteNotes FROM tblPlotData d "
                                                "JOIN tblProjectManager p USING (ProjectID) ORDER BY d.PlotID")))
        rows << r[0].toString() + u'|' + r[1].toString() + u'|' + QString::number(r[2].toString().size());
    return rows;
}

QStringList season(const QString& path)
{
    const DatabasePtr db = Database::open(path);
    QStringList rows = season(*db);
    db->close();
    return rows;
}

bool journalBeside(const QString& path) { return QFileInfo::exists(path + QStringLiteral("-journal")); }

// What the program or the engine left beside the databases of `folder`:
// journals, logs, journals kept aside and the program's own copies.
QStringList leftBeside(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.mdb-*"), QStringLiteral("*kalto-undo*")}, QDir::Files | QDir::Hidden);
}

// What the installation's system database holds of its species list.
QVariantList speciesIn(Database& db)
{
    return db.query(QStringLiteral("SELECT count(*), max(Code), max(LatinName) FROM USysAllSpecs")).front().values();
}
QVariantList speciesIn(const QString& path)
{
    const DatabasePtr db = Database::open(path);
    QVariantList species = speciesIn(*db);
    db->close();
    return species;
}

// Starts the program on the installation `here`, as on a computer of its
// own (what this process keeps open from other starts is of other
// installations), answering one message box with OK; the boxes shown.
std::vector<ui::ShownBox> startOn(const test::TestInstall& here, std::unique_ptr<MdiForm>& main,
                                  const StartupOptions& options)
{
    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), here.folder(), registry::kRegSz);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    {
        const test::Deadline bound("start-up", test::kStateBoundMs);
        main = StartProgram(options);
    }
    EXPECT_TRUE(main) << "the program starts";
    return script.shown();
}

const QString kNotCompacted = QStringLiteral("An error has occured and the database was not successfully compacted.");

}  // namespace

// The installation's databases (opened at start-up), a database opened from
// the File menu and one compacted from it, each left by a killed program in
// the middle of a change: each is read as it was before that change.
TEST_F(ShellTest, AChangeAKilledProgramLeftIsUndoneBeforeTheFileIsRead)
{
    const QString opened = makeFieldSeason(install, dir.filePath(QStringLiteral("opened.mdb")));
    const QString compacted = makeFieldSeason(install, dir.filePath(QStringLiteral("compacted.mdb")));
    const QStringList before = season(opened);
    ASSERT_EQ(before.size(), 300);
    ASSERT_EQ(season(compacted), before);
    const QVariantList speciesBefore = speciesIn(install.systemDatabasePath());
    if (!test::KilledInTheMiddleOfChanges({{opened, kHalfDoneChange},
                                           {compacted, kHalfDoneChange},
                                           {install.systemDatabasePath(), QStringLiteral("DELETE FROM USysAllSpecs;")}}))
        return;

    MdiForm& w = start();
    letTimerRun();
    EXPECT_FALSE(journalBeside(install.systemDatabasePath())) << "start-up undid the change of the system database";
    ASSERT_TRUE(gSystemDatabase);
    EXPECT_EQ(speciesIn(*gSystemDatabase), speciesBefore);

    ui::TestScript script;
    script.answerFile(compacted).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text.toStdString(), test::compacted::compactedWords(compacted).toStdString());
    EXPECT_FALSE(journalBeside(compacted));
    EXPECT_EQ(season(compacted), before);
    EXPECT_EQ(season(install.systemFolder() + QStringLiteral("comp_bkp.mdb")), before) << "the backup too";

    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, opened, 0);
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(season(*gUserDatabase), before);
    EXPECT_FALSE(journalBeside(opened));
    EXPECT_EQ(leftBeside(dir.path()), QStringList()) << "nothing is left beside the databases";
    EXPECT_EQ(leftBeside(install.systemFolder()), QStringList());
}

// Where the file, or the folder that must take and lose its journal, cannot
// be written, the change cannot be undone: the user is told so, in words
// that say what to do, and not a byte changes; once writes are allowed the
// file opens as it was.
TEST_F(ShellTest, AChangeThatCannotBeUndoneWhereTheFileLiesIsToldAndNothingChanges)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kept")));
    const QString inKeptFolder = makeFieldSeason(install, dir.filePath(QStringLiteral("kept/season.mdb")));
    const QString keptFile = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    const QStringList before = season(keptFile);
    if (!test::KilledInTheMiddleOfChanges({{inKeptFolder, kHalfDoneChange}, {keptFile, kHalfDoneChange}})) return;

    struct Case {
        const char* what;
        QString file;
        QString keep;
    };
    const Case cases[] = {
        {"a folder that cannot be written", inKeptFolder, dir.filePath(QStringLiteral("kept"))},
        {"a file that cannot be written", keptFile, keptFile},
    };
    MdiForm& w = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = fileHash(c.file);
        const QByteArray journal = fileHash(c.file + QStringLiteral("-journal"));
        {
            test::KeptFromWrites kept(c.keep);
            if (!kept.held()) GTEST_SKIP() << "nothing here keeps a file from being written";
            const QString told = UnfinishedChangeMessage(c.file);
            const std::vector<ui::ShownBox> opening = test::openThroughTheMenu(w, c.file, 1);
            ASSERT_EQ(opening.size(), 1u);
            EXPECT_EQ(opening[0].text.toStdString(), told.toStdString());
            EXPECT_FALSE(gUserDatabase);

            ui::TestScript script;
            script.answerFile(c.file).answerMsgBox(ui::vbOK);
            w.mnuCompactDatabase()->trigger();
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_EQ(script.shown()[1].text.toStdString(), (kNotCompacted + QStringLiteral("\n\n") + told).toStdString());

            EXPECT_EQ(fileHash(c.file), bytes) << "the file is as the killed program left it";
            EXPECT_EQ(fileHash(c.file + QStringLiteral("-journal")), journal) << "and so is its journal";
        }
        EXPECT_EQ(season(c.file), before) << "where it can be written, the change is undone";
        EXPECT_FALSE(journalBeside(c.file));
    }
}

// Another database's journal beside the file: a crew copying folders, or an
// old crash's journal where a newer copy of the file was put. The engine
// would play it into the file, whether it kept the file's first page or
// not, and where its pages fit the file's layout the file would still pass
// the engine's quick check. Each is kept aside whole, and the file is read
// as it was: Compact a Database compacts it (the backup holds it byte for
// byte) and says so in the one box that also says what was set aside; File
// > Open Database opens it, saying what was set aside in one box.
TEST_F(ShellTest, AnotherDatabasesJournalIsKeptAsideAndTheFileReadAsItWas)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("others")));
    const std::vector<OtherJournal> cases = otherSeasonsJournals(install, dir.filePath(QStringLiteral("others")));
    if (cases.empty()) return;
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    MdiForm& w = start();
    int n = 0;
    // Compact a Database first: opening a database greys it for the run.
    for (const bool compact : {true, false}) {
        for (const OtherJournal& c : cases) {
            SCOPED_TRACE(std::string(compact ? "Compact a Database, " : "Open Database, ") + c.what);
            const QString file = makeFieldSeason(install, dir.filePath(QStringLiteral("season%1.mdb").arg(++n)));
            const QStringList before = season(file);
            const QByteArray bytes = test::fileBytes(file);
            const QString journal = file + QStringLiteral("-journal");
            ASSERT_TRUE(QFile::copy(c.path, journal));
            const QByteArray journalBytes = test::fileBytes(journal);
            const QString told = kNotPlayed.arg(file, journal + QStringLiteral(".not-played"));
            QFile::remove(backup);

            if (compact) {
                ui::TestScript script;
                script.answerFile(file).answerMsgBox(ui::vbOK);
                w.mnuCompactDatabase()->trigger();
                ASSERT_EQ(script.shown().size(), 2u);
                EXPECT_EQ(script.shown()[1].text.toStdString(), (told + QStringLiteral("\n\n") + test::compacted::compactedWords(file)).toStdString());
                EXPECT_EQ(script.shown()[1].title, QStringLiteral("Compact a Database"));
                EXPECT_TRUE(test::fileBytes(backup) == bytes) << "the backup holds the file as it was, byte for byte";
                EXPECT_EQ(season(file), before);
            } else {
                const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 1);
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].text.toStdString(), told.toStdString());
                ASSERT_TRUE(gUserDatabase) << "the file opens";
                EXPECT_EQ(gUserDatabasePath, file);
                EXPECT_EQ(season(*gUserDatabase), before);
                EXPECT_EQ(gUserDatabase->query(QStringLiteral("PRAGMA integrity_check")).front()[0].toString(),
                          QStringLiteral("ok"));
            }
            EXPECT_TRUE(test::fileBytes(journal + QStringLiteral(".not-played")) == journalBytes) << "kept whole";
            EXPECT_EQ(leftBeside(dir.path()), QStringList{QFileInfo(journal).fileName() + QStringLiteral(".not-played")});
            QFile::remove(journal + QStringLiteral(".not-played"));
        }
    }
}

// Another database's journal beside the installation's system database, with
// its first page and without: at start-up it is kept aside and said once,
// and the program starts on the system database as it was. Each start is on
// an installation of its own, as on a computer of its own.
TEST_F(ShellTest, AJournalBesideTheSystemDatabaseThatIsNotItsOwnIsKeptAsideAtStartUp)
{
    const QVariantList speciesBefore = speciesIn(install.systemDatabasePath());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("others")));
    // The system database's layout is no season's: the third would fit nothing.
    const std::vector<OtherJournal> cases = otherSeasonsJournals(install, dir.filePath(QStringLiteral("others")), false);
    if (cases.empty()) return;
    for (const OtherJournal& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TestInstall here;
        const QString system = QFileInfo(here.systemDatabasePath()).canonicalFilePath();
        const QByteArray systemBytes = test::fileBytes(system);
        const QString journal = system + QStringLiteral("-journal");
        ASSERT_TRUE(QFile::copy(c.path, journal));
        const QByteArray journalBytes = test::fileBytes(journal);

        const std::vector<ui::ShownBox> shown = startOn(here, main, options);
        ASSERT_TRUE(main);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), kNotPlayed.arg(system, journal + QStringLiteral(".not-played")).toStdString());
        letTimerRun();
        ASSERT_TRUE(gSystemDatabase);
        EXPECT_EQ(speciesIn(*gSystemDatabase), speciesBefore);
        EXPECT_TRUE(test::fileBytes(journal + QStringLiteral(".not-played")) == journalBytes);
        EXPECT_EQ(leftBeside(here.systemFolder()), QStringList{QStringLiteral("system.mdb-journal.not-played")});
        main.reset();
        test::ResetShellState();
        EXPECT_TRUE(test::fileBytes(system) == systemBytes) << "the system database is as it was, byte for byte";
    }
}

// A copy beside a database under the name of the copies earlier builds kept
// while they played a journal (".NAME.kalto-undo"), which the program did
// not leave: another database, random bytes. Beside the installation's
// system database at start-up, with and without the system database's own
// journal, and beside a file at Open Database and at Compact a Database: it
// never takes the database's place; it is moved aside, named in one box,
// and the database is as it was (its own journal played).
TEST_F(ShellTest, ACopyBesideADatabaseIsNeverPutInItsPlace)
{
    const QVariantList speciesBefore = speciesIn(install.systemDatabasePath());
    const QString another = makeFieldSeason(install, dir.filePath(QStringLiteral("another.mdb")), QStringLiteral("Other"), 20);
    const QByteArray randomBytes = QCryptographicHash::hash("plots", QCryptographicHash::Sha512).repeated(64);
    const QString told = QStringLiteral("The file %1 beside the database %2 is not one Kalto 5 can show it made for it, "
                                        "and was not put in its place: %2 was left as it was, and that file is kept as %3.");
    struct AtStartUp {
        const char* what;
        QByteArray copy;
        bool journal;
    };
    const AtStartUp atStartUp[] = {{"another database", test::fileBytes(another), false},
                                   {"random bytes", randomBytes, false},
                                   {"another database, the system database's own journal beside it", test::fileBytes(another), true}};
    for (const AtStartUp& c : atStartUp) {
        SCOPED_TRACE(c.what);
        const test::TestInstall here;
        const QString system = QFileInfo(here.systemDatabasePath()).canonicalFilePath();
        const QString copyOfSystem = here.systemFolder() + QStringLiteral(".system.mdb.kalto-undo");
        const QString keptAsideOfSystem = here.systemFolder() + QStringLiteral("system.mdb.kalto-undo.not-used");
        if (c.journal && !test::LeftInTheMiddleOfAChange({system, QStringLiteral("DELETE FROM USysAllSpecs;")})) return;
        const QByteArray systemBytes = test::fileBytes(system);
        ASSERT_TRUE(test::writeFileBytes(copyOfSystem, c.copy));

        const std::vector<ui::ShownBox> shown = startOn(here, main, options);
        ASSERT_TRUE(main);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), told.arg(copyOfSystem, system, keptAsideOfSystem).toStdString());
        letTimerRun();
        ASSERT_TRUE(gSystemDatabase);
        EXPECT_EQ(speciesIn(*gSystemDatabase), speciesBefore) << "its own journal played";
        main.reset();
        test::ResetShellState();
        EXPECT_TRUE(c.journal || test::fileBytes(system) == systemBytes) << "the system database is as it was";
        EXPECT_FALSE(QFileInfo::exists(system + QStringLiteral("-journal")));
        EXPECT_TRUE(test::fileBytes(keptAsideOfSystem) == c.copy) << "the copy is kept whole";
        EXPECT_EQ(leftBeside(here.systemFolder()), QStringList{QFileInfo(keptAsideOfSystem).fileName()});
    }
    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), install.folder(), registry::kRegSz);
    Database::setSystemDatabasePath(install.systemDatabasePath());

    MdiForm& w = start();
    const QString file = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    const QStringList before = season(file);
    const QString copy = dir.filePath(QStringLiteral(".season.mdb.kalto-undo"));
    const QString keptAside = dir.filePath(QStringLiteral("season.mdb.kalto-undo.not-used"));
    ASSERT_TRUE(test::writeFileBytes(copy, test::fileBytes(another)));
    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(), told.arg(copy, file, keptAside).toStdString());
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(gUserDatabasePath, file);
    EXPECT_EQ(season(*gUserDatabase), before);
    QFile::remove(keptAside);

    // Compact a Database, started again: it is offered before a database is opened.
    main.reset();
    test::ResetShellState();
    MdiForm& again = start();
    const QString other = makeFieldSeason(install, dir.filePath(QStringLiteral("other.mdb")));
    const QByteArray otherBytes = test::fileBytes(other);
    const QString otherCopy = dir.filePath(QStringLiteral(".other.mdb.kalto-undo"));
    const QString otherKept = dir.filePath(QStringLiteral("other.mdb.kalto-undo.not-used"));
    ASSERT_TRUE(test::writeFileBytes(otherCopy, randomBytes));
    ui::TestScript script;
    script.answerFile(other).answerMsgBox(ui::vbOK);
    again.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text.toStdString(),
              (told.arg(otherCopy, other, otherKept) + QStringLiteral("\n\n") + test::compacted::compactedWords(other)).toStdString());
    EXPECT_TRUE(test::fileBytes(install.systemFolder() + QStringLiteral("comp_bkp.mdb")) == otherBytes);
    EXPECT_TRUE(test::fileBytes(otherKept) == randomBytes);
    EXPECT_EQ(leftBeside(dir.path()), QStringList{QFileInfo(otherKept).fileName()});
}

// The file's own journal, of a change another program was making when it
// was killed: it dropped a trigger Kalto 5 does not make and set every
// plot's Elevation to 9999. The journal is played back, so that the file
// holds the trigger again, and File > Open Database refuses the file for it
// by name, as it refuses any file holding one: never opened half written.
TEST_F(ShellTest, AFileWhoseOwnJournalRestoresWhatIsRefusedIsRefusedWithItsChangeUndone)
{
    const QString file = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    test::plantInto(file, QStringLiteral("CREATE TRIGGER zz_stamp AFTER UPDATE ON tblPlotData BEGIN "
                                         "UPDATE tblProjectManager SET ProjectName = 'stamped'; END"));
    const QStringList before = season(file);
    if (!test::KilledInTheMiddleOfChanges({{file, QStringLiteral("DROP TRIGGER zz_stamp; UPDATE tblPlotData SET "
                                                                 "Elevation = 9999, SiteNotes = upper(SiteNotes);")}}))
        return;
    MdiForm& w = start();
    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(), test::foreignSchemaMessage(file, QStringLiteral("a trigger zz_stamp")).toStdString());
    EXPECT_FALSE(gUserDatabase) << "the file is not opened";
    EXPECT_FALSE(journalBeside(file)) << "its journal was played";
    test::PlainConnection plain(file);
    EXPECT_EQ(plain.answer(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE Elevation = 9999")), QStringLiteral("0"));
    EXPECT_EQ(plain.answer(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'zz_stamp'")), QStringLiteral("1"));
    EXPECT_EQ(plain.answer(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(leftBeside(dir.path()), QStringList());
    EXPECT_EQ(season(file), before);
}

// A writer stopped before it wrote anything into the file leaves a journal
// whose header is still zeroed: the engine does not play it, and would leave
// it beside the file until the next write. The next opening removes it.
TEST_F(ShellTest, TheJournalOfAWriterStoppedBeforeItWroteIsGoneAfterTheNextOpening)
{
    const QString file = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    const QStringList before = season(file);
    const QByteArray bytes = test::fileBytes(file);
    if (!test::KilledWhileWriting(
            {file},
            [](const QStringList& given, const std::function<void()>& stopHere) {
                sqlite3* db = nullptr;
                if (sqlite3_open_v2(QFile::encodeName(given[0]).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, "BEGIN; UPDATE tblProjectManager SET ProjectName = 'Renamed';", nullptr, nullptr,
                                 nullptr) == SQLITE_OK)
                    stopHere();
            },
            QStringLiteral("a writer of season.mdb")))
        return;
    const QByteArray journal = test::fileBytes(file + QStringLiteral("-journal"));
    ASSERT_FALSE(journal.isEmpty()) << "the writer left its journal";
    ASSERT_EQ(journal[0], '\0') << "with its header zeroed";
    ASSERT_TRUE(test::fileBytes(file) == bytes) << "and the file as it was";

    MdiForm& w = start();
    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 0);
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(season(*gUserDatabase), before);
    EXPECT_EQ(leftBeside(dir.path()), QStringList()) << "nothing is left beside the database";
}

// A journal, log or log index beside a chosen file that is no ordinary file
// (or a link to none): the engine opens those itself, and would wait for
// good on a named pipe. File > Open Database and Compact a Database name it
// in the words for a chosen file, without waiting, and change nothing.
TEST_F(ShellTest, FilesBesideADatabaseThatAreNoFilesAreNamedWithoutWaiting)
{
    const QString file = install.newUserDatabase(QStringLiteral("season.mdb"));
    const QByteArray bytes = test::fileBytes(file);
    const test::NamedPipe elsewhere(dir.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(elsewhere.made());
    const test::NamedPipe::Guard elsewhereGuard(elsewhere, QStringLiteral("Open Database"));
    const QString plain = dir.filePath(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(test::writeFileBytes(plain, QByteArray(4096, 'p')));
    struct Case {
        const char* what;
        const char* companion;
        std::function<bool(const QString&)> make;
        const char* kind;
    };
    const Case cases[] = {
        {"a named pipe as the journal", "-journal",
         [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }, "a named pipe"},
        {"a folder as the journal", "-journal", [](const QString& at) { return QDir().mkdir(at); }, "a folder"},
        {"a named pipe as the log", "-wal",
         [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }, "a named pipe"},
        {"a link to a device as the log index", "-shm",
         [](const QString& at) { return QFile::link(QStringLiteral("/dev/zero"), at); }, "a device"},
        {"a link to a named pipe as the journal", "-journal",
         [&](const QString& at) { return QFile::link(elsewhere.path(), at); }, "a named pipe"},
        // The engine opens none of them through a link: said so, and not
        // that the folder cannot be written.
        {"a link to an ordinary file as the journal", "-journal",
         [&](const QString& at) { return QFile::link(plain, at); }, "a link"},
        {"a link to an ordinary file as the log", "-wal", [&](const QString& at) { return QFile::link(plain, at); },
         "a link"},
        {"a link to an ordinary file as the log index", "-shm",
         [&](const QString& at) { return QFile::link(plain, at); }, "a link"},
    };
    MdiForm& w = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString companion = file + QLatin1String(c.companion);
        ASSERT_TRUE(c.make(companion));
        const QString named =
            QStringLiteral("The file %1 cannot be read: it is %2, not an ordinary file.").arg(companion, c.kind);
        {
            const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 1);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.toStdString(), named.toStdString());
            EXPECT_FALSE(gUserDatabase);
        }
        {
            ui::TestScript script;
            script.answerFile(file).answerMsgBox(ui::vbOK);
            const test::Deadline bound("Compact a Database", test::kStateBoundMs);
            w.mnuCompactDatabase()->trigger();
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_TRUE(script.shown()[1].text.contains(named)) << script.shown()[1].text.toStdString();
        }
        EXPECT_TRUE(test::fileBytes(file) == bytes) << "the file is as it was";
        QFile::remove(companion);
        QDir().rmdir(companion);
    }
    EXPECT_EQ(leftBeside(install.folder()), QStringList());
}

// Another database's journal ending with the name of a super-journal (what
// a change across several files leaves), beside a user database at Open
// Database and at Compact a Database, and beside the installation's system
// database at start-up, naming the user's file, another database, the
// system database or a plain file. Played, the engine would delete what it
// names. Each is kept aside and said in one box, every file byte for byte
// as it was, and the program goes on with the file as it was.
TEST_F(ShellTest, ASuperJournalNameNeverDeletesAFileAtAnyWindow)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("others")));
    const std::vector<OtherJournal> others = otherSeasonsJournals(install, dir.filePath(QStringLiteral("others")), false);
    if (others.empty()) return;
    // Of a change that did not reach the first page: only what it names tells it is not the file's.
    const QString journalOfAnother = others[1].path;
    const QString another = makeFieldSeason(install, dir.filePath(QStringLiteral("another.mdb")), QStringLiteral("Other"), 20);
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(test::writeFileBytes(plain, "Notes of the 2004 season\n"));
    enum class Window { StartUp, Open, Compact };
    enum class Named { ItsFile, UsersFile, Another, System, Plain };
    struct Case {
        const char* what;
        Window window;
        Named named;
    };
    const Case cases[] = {
        {"start-up, the system database itself", Window::StartUp, Named::ItsFile},
        {"start-up, a user's database", Window::StartUp, Named::UsersFile},
        {"start-up, another database", Window::StartUp, Named::Another},
        {"start-up, a plain file", Window::StartUp, Named::Plain},
        {"Compact a Database, the file itself", Window::Compact, Named::ItsFile},
        {"Compact a Database, another database", Window::Compact, Named::Another},
        {"Compact a Database, the system database", Window::Compact, Named::System},
        {"Compact a Database, a plain file", Window::Compact, Named::Plain},
        {"Open Database, the file itself", Window::Open, Named::ItsFile},
        {"Open Database, another database", Window::Open, Named::Another},
        {"Open Database, the system database", Window::Open, Named::System},
        {"Open Database, a plain file", Window::Open, Named::Plain},
    };
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    MdiForm* running = nullptr;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::TestInstall> own;
        if (c.window == Window::StartUp) own.emplace();
        const test::TestInstall& here = own ? *own : install;
        const QString system = QFileInfo(here.systemDatabasePath()).canonicalFilePath();
        const QString userFile = makeFieldSeason(install, dir.filePath(QStringLiteral("season%1.mdb").arg(++n)));
        const QStringList rows = season(userFile);
        const QString file = c.window == Window::StartUp ? system : userFile;
        const QString journal = file + QStringLiteral("-journal");
        ASSERT_TRUE(QFile::copy(journalOfAnother, journal));
        const QString named = c.named == Named::ItsFile    ? file
                              : c.named == Named::UsersFile ? userFile
                              : c.named == Named::Another   ? another
                              : c.named == Named::System    ? system
                                                            : plain;
        ASSERT_TRUE(test::NameSuperJournal(journal, named));
        const QByteArray journalBytes = test::fileBytes(journal);
        const QStringList files = {userFile, another, system, plain};
        std::vector<QByteArray> before;
        for (const QString& f : files) before.push_back(test::fileBytes(f));
        const QString told = kNotPlayed.arg(file, journal + QStringLiteral(".not-played"));

        if (c.window == Window::StartUp) {
            const std::vector<ui::ShownBox> shown = startOn(here, main, options);
            ASSERT_TRUE(main);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.toStdString(), told.toStdString());
            letTimerRun();
            main.reset();
            test::ResetShellState();
        } else {
            if (!running) {
                registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), install.folder(), registry::kRegSz);
                running = &start();
            }
            if (c.window == Window::Compact) {
                QFile::remove(backup);
                ui::TestScript script;
                script.answerFile(userFile).answerMsgBox(ui::vbOK);
                running->mnuCompactDatabase()->trigger();
                ASSERT_EQ(script.shown().size(), 2u);
                EXPECT_EQ(script.shown()[1].text.toStdString(), (told + QStringLiteral("\n\n") + test::compacted::compactedWords(userFile)).toStdString());
                EXPECT_TRUE(test::fileBytes(backup) == before[0]) << "the backup holds the file as it was";
                EXPECT_EQ(season(userFile), rows);
            } else {
                const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(*running, userFile, 1);
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].text.toStdString(), told.toStdString());
                ASSERT_TRUE(gUserDatabase) << "the file opens";
                EXPECT_EQ(season(*gUserDatabase), rows);
            }
        }
        // A file compacted or opened is written; its rows are as they were.
        for (std::size_t i = c.window == Window::StartUp ? 0 : 1; i < files.size(); ++i) {
            EXPECT_TRUE(test::fileBytes(files[int(i)]) == before[i]) << files[int(i)].toStdString() << " is as it was";
        }
        EXPECT_TRUE(test::fileBytes(journal + QStringLiteral(".not-played")) == journalBytes) << "kept whole";
        QFile::remove(journal + QStringLiteral(".not-played"));
    }
}

// A change of the program's own across the user database and the
// installation's system database attached to it, in one transaction,
// killed at its commit: both files hold it, and each journal names the
// super-journal that lists both. Start-up undoes the system database's,
// Open Database the user database's; each reads as it was, and nothing is
// left beside them.
TEST_F(ShellTest, AChangeAcrossTheUserAndSystemDatabasesKilledAtItsCommitIsUndoneInBoth)
{
    const QString file = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    const QString system = QFileInfo(install.systemDatabasePath()).canonicalFilePath();
    const QStringList before = season(file);
    const QVariantList speciesBefore = speciesIn(system);
    if (!test::KilledInTheMiddleOfACommitAcross(
            {file, system}, QStringLiteral("UPDATE main.tblPlotData SET SiteNotes = 'half done'; DELETE FROM f2.USysAllSpecs;")))
        return;
    const QString super = test::SuperJournalNamed(file + QStringLiteral("-journal"));

    MdiForm& w = start();
    letTimerRun();
    ASSERT_TRUE(gSystemDatabase);
    EXPECT_EQ(speciesIn(*gSystemDatabase), speciesBefore);
    EXPECT_TRUE(QFileInfo::exists(super)) << "kept while the user database's journal names it";
    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 0);
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(season(*gUserDatabase), before);
    EXPECT_FALSE(QFileInfo::exists(super));
    EXPECT_EQ(leftBeside(dir.path()), QStringList());
    EXPECT_EQ(leftBeside(install.systemFolder()), QStringList());
}

// A Cancel of the wait window while the change a killed program left is
// being undone, at start-up, at Open Database and at Compact a Database:
// the window says what it is doing, and the box says what happened, in the
// words every Cancel ends with; the file and its journal are as they were.
TEST_F(ShellTest, ACancelWhileAChangeIsUndoneSaysSoAtEveryWindow)
{
    const QString opened = makeFieldSeason(install, dir.filePath(QStringLiteral("opened.mdb")));
    const QString compacted = makeFieldSeason(install, dir.filePath(QStringLiteral("compacted.mdb")));
    const test::TestInstall elsewhere;
    const QString system = QFileInfo(elsewhere.systemDatabasePath()).canonicalFilePath();
    if (!test::KilledInTheMiddleOfChanges(
            {{opened, kHalfDoneChange}, {compacted, kHalfDoneChange}, {system, QStringLiteral("DELETE FROM USysAllSpecs;")}}))
        return;
    const QString cancelled = QStringLiteral("The action was cancelled, and nothing of it was kept.");
    enum class Window { StartUp, Open, Compact };
    struct Case {
        const char* what;
        Window window;
        QString file;
    };
    const Case cases[] = {{"start-up", Window::StartUp, system},
                          {"Compact a Database", Window::Compact, compacted},
                          {"Open Database", Window::Open, opened}};
    MdiForm* running = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = test::fileBytes(c.file);
        const QByteArray journal = test::fileBytes(c.file + QStringLiteral("-journal"));
        std::vector<ui::ShownBox> shown;
        QString caption;
        {
            const test::LongWorkWindowInstalled installed;
            test::whenLongWorkWindowUp([&](QWidget* window) {
                caption = static_cast<ui::LongWorkWindow*>(window)->lblCaption()->text();
                QTest::mouseClick(static_cast<ui::LongWorkWindow*>(window)->cmdCancel(), Qt::LeftButton);
            });
            if (c.window == Window::StartUp) {
                registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), elsewhere.folder(), registry::kRegSz);
                ui::TestScript script;
                script.answerMsgBox(ui::vbOK);
                main = StartProgram(options);
                EXPECT_FALSE(main) << "the program cannot start without its system database";
                shown = script.shown();
            } else {
                if (!running) {
                    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), install.folder(),
                                            registry::kRegSz);
                    Database::setSystemDatabasePath(install.systemDatabasePath());
                    test::ResetShellState();
                    running = &start();
                }
                ui::TestScript script;
                script.answerFile(c.file).answerMsgBox(ui::vbOK);
                (c.window == Window::Open ? running->mnuOpenDatabase() : running->mnuCompactDatabase())->trigger();
                for (const ui::ShownBox& box : script.shown())
                    if (box.kind == ui::BoxKind::Message) shown.push_back(box);
            }
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), cancelled.toStdString());
        EXPECT_EQ(caption.toStdString(),
                  QStringLiteral("An unfinished change to %1 is being checked and undone ... One moment, please. Cancel "
                                 "stops it.")
                      .arg(c.file)
                      .toStdString());
        EXPECT_TRUE(test::fileBytes(c.file) == bytes) << "the file is as it was";
        EXPECT_TRUE(test::fileBytes(c.file + QStringLiteral("-journal")) == journal) << "and so is its journal";
        EXPECT_FALSE(gUserDatabase);
    }
}

// A user database whose index of plot numbers already held one entry at
// odds with its table, left by a killed program in the middle of a change
// to its plots' notes: File > Open Database opens it as it was before that
// change, with the fault it held, never as the killed program left it.
TEST_F(ShellTest, AFileThatHeldAFaultIsOpenedAsItWasBeforeTheChangeAKilledProgramLeft)
{
    const QString file = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    QString index;
    {
        test::PlainConnection plain(file);
        index = plain.answer(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                            "'tblPlotData' AND sql LIKE '%PlotNumber%' ORDER BY name"));
    }
    ASSERT_FALSE(index.isEmpty());
    if (!test::LeaveIndexEntryAtOdds(file, index, 17, QStringLiteral("PlotNumber"), QStringLiteral("W17"))) return;
    const QStringList before = season(file);
    if (!test::KilledInTheMiddleOfChanges({{file, QStringLiteral("UPDATE tblPlotData SET SiteNotes = 'half done';")}})) return;

    MdiForm& w = start();
    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 0);
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(season(*gUserDatabase), before) << "as it was before the change";
    EXPECT_FALSE(journalBeside(file));
    EXPECT_EQ(leftBeside(dir.path()), QStringList());
}

// A change of another program across two files in one transaction, killed
// just past its commit point: the super-journal whose removal made the
// change is gone, both files hold the change, and both journals are still
// there. The engine plays nothing of such a journal and removes it; so does
// the program at start-up (the installation's system database), at File >
// Open Database and at Compact a Database, beside a sound file and beside
// one whose index held a fault before: not a word of the journal, no
// refusal for it, the change kept and nothing left beside the file. A file
// that held a fault is compacted no more than before: its copy shows the
// fault, and the box says the file is damaged.
TEST_F(ShellTest, AChangeAcrossTwoFilesMadeJustBeforeItsProgramWasKilledIsKeptAtEveryWindow)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("partners")));
    enum class Window { StartUp, Open, Compact };
    struct Case {
        const char* what;
        Window window;
        bool faulty;
    };
    const Case cases[] = {
        {"start-up, a sound system database", Window::StartUp, false},
        {"start-up, a system database whose index held a fault", Window::StartUp, true},
        {"Compact a Database, a sound file", Window::Compact, false},
        {"Compact a Database, a file whose index held a fault", Window::Compact, true},
        {"Open Database, a sound file", Window::Open, false},
        {"Open Database, a file whose index held a fault", Window::Open, true},
    };
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    const QString madeToPlots = QStringLiteral("UPDATE main.tblPlotData SET SiteNotes = 'made';");
    const QString madeToSpecies = QStringLiteral("DELETE FROM main.USysAllSpecs WHERE ID % 2 = 0;");
    MdiForm* running = nullptr;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::TestInstall> own;
        if (c.window == Window::StartUp) own.emplace();
        const QString file = own ? QFileInfo(own->systemDatabasePath()).canonicalFilePath()
                                 : makeFieldSeason(install, dir.filePath(QStringLiteral("season%1.mdb").arg(++n)));
        const QString partner =
            makeFieldSeason(install, dir.filePath(QStringLiteral("partners/partner%1.mdb").arg(++n)), QStringLiteral("Other"), 20);
        if (c.faulty) {
            QString index;
            {
                test::PlainConnection plain(file);
                index = plain.answer(own ? QStringLiteral("SELECT 'idx_USysMapUnitList_Unit'")
                                         : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                                          "'tblPlotData' AND sql LIKE '%PlotNumber%' ORDER BY name"));
            }
            const bool left = own ? test::LeaveIndexEntryAtOdds(file, index, 1, QStringLiteral("Region"), QStringLiteral("ZZ"))
                                  : test::LeaveIndexEntryAtOdds(file, index, 17, QStringLiteral("PlotNumber"),
                                                                QStringLiteral("W17"));
            if (!left) return;
        }
        // What the file holds once the change is made, read from a copy of it.
        const QString made = dir.filePath(QStringLiteral("made.mdb"));
        ASSERT_TRUE(QFile::copy(file, made));
        test::PlainConnection(made).run(own ? madeToSpecies : madeToPlots);
        const QVariantList speciesMade = own ? speciesIn(made) : QVariantList();
        const QStringList seasonMade = own ? QStringList() : season(made);
        QFile::remove(made);
        if (!test::KilledJustAfterTheCommitOfAChangeAcross(
                {file, partner}, (own ? madeToSpecies : madeToPlots) + QStringLiteral(" UPDATE f2.tblPlotData SET SiteNotes = 'made';")))
            return;
        const QString folder = QFileInfo(file).absolutePath();

        if (c.window == Window::StartUp) {
            registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), own->folder(), registry::kRegSz);
            ui::TestScript script;
            {
                const test::Deadline bound("start-up", test::kStateBoundMs);
                main = StartProgram(options);
            }
            ASSERT_TRUE(main) << "the program starts";
            EXPECT_TRUE(script.shown().empty()) << script.shown().front().text.toStdString();
            ASSERT_TRUE(gSystemDatabase);
            EXPECT_EQ(speciesIn(*gSystemDatabase), speciesMade) << "the change is kept";
            letTimerRun();
            main.reset();
            test::ResetShellState();
        } else {
            if (!running) {
                registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), install.folder(), registry::kRegSz);
                running = &start();
            }
            if (c.window == Window::Compact) {
                QFile::remove(backup);
                ui::TestScript script;
                script.answerFile(file).answerMsgBox(ui::vbOK);
                running->mnuCompactDatabase()->trigger();
                ASSERT_EQ(script.shown().size(), 2u);
                const QString told = c.faulty ? kNotCompacted + QStringLiteral("\n\nThe database '%1' is damaged.")
                                                                    .arg(QFileInfo(file).fileName())
                                              : test::compacted::compactedWords(file);
                EXPECT_EQ(script.shown()[1].text.toStdString(), told.toStdString());
                EXPECT_EQ(season(file), seasonMade) << "the change is kept";
            } else {
                const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(*running, file, 0);
                EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
                ASSERT_TRUE(gUserDatabase) << "the file opens";
                EXPECT_EQ(season(*gUserDatabase), seasonMade) << "the change is kept";
            }
        }
        EXPECT_FALSE(journalBeside(file));
        EXPECT_EQ(leftBeside(folder), QStringList()) << "nothing is left beside the file";
        EXPECT_TRUE(journalBeside(partner)) << "the other file's journal is its own to settle";
    }
}

// The same change beside a database that cannot be written here, chosen at
// File > Open Database: it opens read-only, with the change, the caption
// saying so; one box says what the journal is and what to do with it, never
// that the change is unfinished, and then what every file opened read-only
// is told; and the journal stays beside the file as it was. Opened again, the
// journal is not told of again. Once the file can be written, opening it
// again in the same run opens it for writing, and the journal goes.
TEST_F(ShellTest, AFinishedChangesJournalBesideAFileThatCannotBeWrittenOpensItReadOnly)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("partners")));
    const QString file = makeFieldSeason(install, dir.filePath(QStringLiteral("season.mdb")));
    const QString partner = makeFieldSeason(install, dir.filePath(QStringLiteral("partners/partner.mdb")),
                                            QStringLiteral("Other"), 20);
    const QString madeToPlots = QStringLiteral("UPDATE main.tblPlotData SET SiteNotes = 'made';");
    const QString made = dir.filePath(QStringLiteral("made.mdb"));
    ASSERT_TRUE(QFile::copy(file, made));
    test::PlainConnection(made).run(madeToPlots);
    const QStringList seasonMade = season(made);
    QFile::remove(made);
    if (!test::KilledJustAfterTheCommitOfAChangeAcross(
            {file, partner}, madeToPlots + QStringLiteral(" UPDATE f2.tblPlotData SET SiteNotes = 'made';")))
        return;
    const QByteArray bytes = fileHash(file);
    const QByteArray journal = fileHash(file + QStringLiteral("-journal"));

    MdiForm& w = start();
    test::KeptFromWrites kept(file);
    if (!kept.held()) GTEST_SKIP() << "nothing here keeps a file from being written";
    const QString told =
        QStringLiteral("The database %1 is opened read-only, as it stands, since it or its folder cannot be written "
                       "here. The journal %1-journal beside it was left by a program that stopped after it had finished "
                       "its change, which %1 holds: nothing of the journal is needed. It goes when %1 is opened where it "
                       "can be written, or it may be deleted.")
            .arg(file);
    const QString readOnly = QStringLiteral("The database %1 is read-only: changes cannot be saved.").arg(file);
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first opened" : "opened again");
        const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 1);
        QStringList texts;
        for (const ui::ShownBox& box : shown) texts << box.text;
        EXPECT_EQ(texts.join(u'\n').toStdString(), (first ? told + QStringLiteral("\n\n") + readOnly : readOnly).toStdString())
            << "one box";
        ASSERT_TRUE(gUserDatabase) << "the file opens";
        EXPECT_TRUE(gUserDatabase->isReadOnly());
        EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (read-only)"))) << w.windowTitle().toStdString();
        EXPECT_EQ(season(*gUserDatabase), seasonMade) << "with the change";
        EXPECT_EQ(fileHash(file), bytes) << "the file is as it was";
        EXPECT_EQ(fileHash(file + QStringLiteral("-journal")), journal) << "and so is the journal beside it";
    }

    kept.release();
    const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(w, file, 0);
    for (const ui::ShownBox& box : shown) ADD_FAILURE() << "a box: " << box.text.toStdString();
    ASSERT_TRUE(gUserDatabase) << "the file opens";
    EXPECT_FALSE(gUserDatabase->isReadOnly()) << "for writing, now that it can be written";
    EXPECT_FALSE(w.windowTitle().endsWith(QStringLiteral(" (read-only)"))) << w.windowTitle().toStdString();
    EXPECT_EQ(season(*gUserDatabase), seasonMade) << "with the change";
    EXPECT_FALSE(journalBeside(file)) << "the finished change's journal is gone";
}
