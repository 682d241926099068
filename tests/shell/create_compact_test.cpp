// Creating a new user database from the template, and compacting one.
#include "CompactedFiles.h"
#include "ShellFixture.h"
#include "ShortLayouts.h"

#include "platform/db/LongWork.h"
#include "platform/db/Recordset.h"
#include "shell/Compaction.h"
#include "shell/FileFolders.h"
#include "shell/NewDatabaseFile.h"
#include "shell/UserDatabase.h"
#include "shell/WaitWindows.h"
#include "support/DbFailure.h"
#include "support/FileSizeHeld.h"
#include "support/HeldAddressSpace.h"
#include "support/KilledWriter.h"
#include "platform/ui/LongWorkWindow.h"
#include "support/LongWorkWindow.h"
#include "support/NamedPipe.h"
#include "support/PlainConnection.h"

#include <QFileInfo>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>

#include <QDeadlineTimer>

#include <atomic>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

using namespace kalto;
using namespace kalto::db;
using kalto::test::fileBytes;
using kalto::test::fileHash;
using kalto::test::ShellTest;
using namespace kalto::test::compacted;

namespace {

const QString kLocked = QStringLiteral("Database appears to be locked. Please close open database and retry.");
const QString kCancelled = QStringLiteral("The action was cancelled, and nothing of it was kept.");

// What a compaction may leave beside a file: its hidden copy, the engine's
// journal of that copy, the backup's temporary file.
QStringList workFilesBeside(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath())
        .entryList({QStringLiteral(".") + QFileInfo(path).fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
}

// A compaction through the menu, `script` answering, with the program's wait
// window up from the first moment: the work is held at its first progress
// report for which `holdHere` is true until a Cancel has reached it
// (bounded), and the user presses the wait window's Cancel once the work is
// held there. Whether the work was held, and whether the Cancel reached it.
struct HeldForACancel {
    bool held = false;
    bool heard = false;
};
HeldForACancel compactCancelledWhere(MdiForm& w, ui::TestScript& script, const std::function<bool()>& holdHere)
{
    std::atomic<bool> held{false};
    bool heard = false;
    const test::LongWorkWindowInstalled installed;
    gCompactionProgressHook = [&](double) {
        if (held || !holdHere()) return;
        held = true;
        QDeadlineTimer bound(test::kModalBoundMs);
        while (!db::longWorkCancelled() && !bound.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        heard = db::longWorkCancelled();
    };
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!held || !ui::longWorkWindow()->isVisible()) return;
        user.stop();
        QTest::mouseClick(ui::longWorkWindow()->cmdCancel(), Qt::LeftButton);
    });
    user.start(5);
    w.mnuCompactDatabase()->trigger();
    gCompactionProgressHook = {};
    EXPECT_FALSE(ui::longWorkWindow()->isVisible()) << "the wait window is gone";
    return {held, heard};
}

}  // namespace

TEST_F(ShellTest, CreatingANewDatabaseCopiesTheTemplateAndOpensIt)
{
    MdiForm& w = start();
    // A project of another database is open.
    const QString previous = install.newUserDatabase(QStringLiteral("previous.mdb"));
    gUserDatabase = Database::open(previous);
    gUserDatabasePath = previous;
    gCurrentProjectID = 8;
    gCurrentProjectName = QStringLiteral("Earlier");
    gFullPlots = Recordset::openTable(gUserDatabase, QStringLiteral("tblPlotData"));
    int saves = 0;
    gSaveValidationSettingsHook = [&] { ++saves; };

    const QString path = dir.filePath(QStringLiteral("new.mdb"));
    ui::TestScript script;
    script.answerFile(path);
    w.mnuCreateNewDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 1u);
    const ui::ShownBox& dialog = script.shown()[0];
    EXPECT_EQ(dialog.kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(dialog.title, QStringLiteral("Enter Name of New Database to Create"));
    EXPECT_EQ(dialog.fileName, QStringLiteral("*.mdb"));
    EXPECT_EQ(dialog.filter, QStringLiteral("Access database (*.mdb)|*.mdb"));
    EXPECT_TRUE(QFileInfo(dialog.initialDir).isDir() && !QDir(dialog.initialDir).absolutePath().startsWith(QDir(install.folder()).absolutePath()))
        << "a folder of the user's, never the installation folder: " << dialog.initialDir.toStdString();
    EXPECT_EQ(dialog.defaultExtension, QStringLiteral("mdb"));

    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(path).isWritable());
    EXPECT_EQ(GetDatabaseKind(path), kCurrentRelease);
    EXPECT_EQ(startupValue(), path);
    EXPECT_EQ(gUserDatabasePath, path);
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(QFileInfo(gUserDatabase->path()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(gUserDatabase->tableNames(), Database::open(install.templatePath())->tableNames());
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager")).toInt(), 0);
    EXPECT_TRUE(gUserDatabase->tableExists(QStringLiteral("USysTableOfListsEnv")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kalto 5.003 ") + path);
    EXPECT_EQ(managerRequests, (std::vector<ProjectManagerRequest>{ProjectManagerRequest::ClearList, ProjectManagerRequest::ShowEmpty}));
    EXPECT_TRUE(w.Picture(1)->isHidden());
    EXPECT_TRUE(w.Picture(2)->isHidden());
    EXPECT_TRUE(w.mnuCompactDatabase()->isEnabled()) << "creating leaves compacting on";

    // The earlier project is gone and can write nothing into the new file.
    EXPECT_EQ(gCurrentProjectID, 0);
    EXPECT_TRUE(gCurrentProjectName.isEmpty());
    EXPECT_FALSE(gFullPlots);
    w.mnuExit()->trigger();
    EXPECT_EQ(saves, 0);
}

TEST_F(ShellTest, CreatingOverAClosedFileReplacesItWithTheTemplate)
{
    MdiForm& w = start();
    const QString path = dir.filePath(QStringLiteral("reuse.mdb"));
    QFile::copy(makeFilledDatabase(install, QStringLiteral("filled.mdb"), 3, 3), path);
    ui::TestScript script;
    script.answerFile(path);
    w.mnuCreateNewDatabase()->trigger();
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData")).toInt(), 0);
}

TEST_F(ShellTest, CancellingCreationStillEmptiesTheProjectList)
{
    MdiForm& w = start();
    ui::TestScript script;
    script.cancelFile();
    w.mnuCreateNewDatabase()->trigger();
    EXPECT_EQ(managerRequests, std::vector<ProjectManagerRequest>{ProjectManagerRequest::ClearList});
    EXPECT_FALSE(gUserDatabase);
    EXPECT_TRUE(gUserDatabasePath.isEmpty());
    EXPECT_TRUE(startupValue().isEmpty());
}

TEST_F(ShellTest, FailedCreationLeavesTheOpenDatabaseAsItWas)
{
    MdiForm& w = start();
    const QString open = makeFilledDatabase(install, QStringLiteral("open.mdb"), 4, 4);
    {
        ui::TestScript script;
        script.answerFile(open);
        w.mnuOpenDatabase()->trigger();
    }
    ASSERT_EQ(gUserDatabasePath, open);
    const DatabasePtr openDb = gUserDatabase;
    const QString before = contents(open);

    // Marked read-only by its owner: so it stays for the superuser too.
    const QString readOnly = makeFilledDatabase(install, QStringLiteral("kept.mdb"), 2, 2);
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString linked = dir.filePath(QStringLiteral("to kept.mdb"));
    ASSERT_TRUE(QFile::link(readOnly, linked));
    const QByteArray readOnlyBefore = fileBytes(readOnly);
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
    struct Case {
        const char* what;
        QString path;
        QString failure;  // the second box, a whole sentence naming the file
    };
    const QString notWritten = QStringLiteral("The file %1 could not be written: %2.");
    const Case cases[] = {
        {"the open database's own name", open,
         QStringLiteral("The file %1 is the database open in Kalto. Please choose another name.").arg(open)},
        {"a folder that does not exist", dir.filePath(QStringLiteral("nowhere/new.mdb")),
         notWritten.arg(dir.filePath(QStringLiteral("nowhere/new.mdb")),
                        QStringLiteral("its folder %1 does not exist").arg(dir.filePath(QStringLiteral("nowhere"))))},
        {"a folder marked read-only", locked + QStringLiteral("/new.mdb"),
         notWritten.arg(locked + QStringLiteral("/new.mdb"), QStringLiteral("its folder %1 is marked read-only").arg(locked))},
        {"the template itself", install.templatePath(), {}},
        {"a file its owner marked read-only", readOnly, notWritten.arg(readOnly, QStringLiteral("it is marked read-only"))},
        {"a link to that file", linked, notWritten.arg(linked, QStringLiteral("it is marked read-only"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        managerRequests.clear();
        ui::TestScript script;
        script.answerFile(c.path).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        w.mnuCreateNewDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[1].text, kLocked);
        EXPECT_EQ(script.shown()[1].title, ui::kAppTitle);
        EXPECT_TRUE(script.shown()[2].text.endsWith(u'.')) << "a whole sentence: " << script.shown()[2].text.toStdString();
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(script.shown()[2].text.toStdString(), c.failure.toStdString());
        }
        EXPECT_EQ(gUserDatabasePath, open) << "the path still names the open database";
        EXPECT_EQ(gUserDatabase, openDb);
        EXPECT_EQ(startupValue(), open);
        EXPECT_EQ(managerRequests, std::vector<ProjectManagerRequest>{ProjectManagerRequest::ClearList});
    }
    EXPECT_EQ(contents(open), before);
    EXPECT_EQ(GetDatabaseKind(install.templatePath()), kCurrentRelease);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    EXPECT_TRUE(fileBytes(readOnly) == readOnlyBefore) << "the file marked read-only is as it was";
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(workFilesBeside(readOnly), QStringList()) << "nothing is left beside it";
}

TEST_F(ShellTest, CompactingAClosedDatabaseKeepsItsDataAndABackup)
{
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("big.mdb"), 400, 20);
    const QString data = contents(path);
    ASSERT_FALSE(data.isEmpty());
    const qint64 sizeBefore = QFileInfo(path).size();
    const auto freePages = [&] { return Database::open(path)->scalar(QStringLiteral("PRAGMA freelist_count")).toInt(); };
    ASSERT_GT(freePages(), 0);
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    ASSERT_FALSE(QFileInfo::exists(backup));

    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    const ui::ShownBox& dialog = script.shown()[0];
    EXPECT_EQ(dialog.kind, ui::BoxKind::OpenFile);
    EXPECT_EQ(dialog.title, QStringLiteral("Click on an Existing Database to Compact"));
    EXPECT_EQ(dialog.fileName, QStringLiteral("*.mdb"));
    EXPECT_EQ(dialog.filter, QStringLiteral("Access database (*.mdb)|*.mdb"));
    EXPECT_TRUE(QFileInfo(dialog.initialDir).isDir() && !QDir(dialog.initialDir).absolutePath().startsWith(QDir(install.folder()).absolutePath()))
        << "a folder of the user's, never the installation folder: " << dialog.initialDir.toStdString();
    EXPECT_EQ(script.shown()[1].text, compactedWords(path));
    EXPECT_EQ(script.shown()[1].title, QStringLiteral("Compact a Database"));

    EXPECT_EQ(contents(path), data) << "the same data opens from the compacted file";
    EXPECT_LT(QFileInfo(path).size(), sizeBefore);
    EXPECT_EQ(freePages(), 0) << "compacted";
    EXPECT_EQ(GetDatabaseKind(path), kCurrentRelease);
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(contents(backup), data);
    EXPECT_EQ(QFileInfo(backup).size(), sizeBefore) << "the backup holds the file as it was";
    EXPECT_FALSE(frmSaveLoaded()) << "the wait window is gone";
    EXPECT_EQ(gStatusText, QStringLiteral("Compacting Database ... One moment, please."));
    EXPECT_FALSE(gUserDatabase) << "compacting opens no database";
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kalto")),
              QStringList()) << "no work file is left behind";
}

TEST_F(ShellTest, ExistingBackupIsReplacedOnlyByANewOne)
{
    MdiForm& w = start();
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    const QString path = makeFilledDatabase(install, QStringLiteral("data.mdb"), 5, 5);
    const QString oldBackup = makeFilledDatabase(install, QStringLiteral("old.mdb"), 2, 2);
    QFile::copy(oldBackup, backup);
    const QByteArray oldBytes = fileHash(backup);

    const auto question = [&](const ui::ShownBox& box) {
        EXPECT_EQ(box.title, QStringLiteral("Compact a Database"));
        EXPECT_EQ(box.buttons, ui::vbYesNo);
        EXPECT_EQ(box.icon, 0);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral(
            "A backup database file still exists from the last compacting.  Do not delete the backup copy until you are "
            "sure the new, compacted database is working properly.\n\nChoosing YES will write over the backup database.  "
            "Otherwise, rename the file \"")))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(QLatin1Char('"') + backup + QStringLiteral("\" or choose NO to abort.")));
    };
    {
        SCOPED_TRACE("No");
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        w.mnuCompactDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 1u);
        question(script.shown()[0]);
        EXPECT_EQ(fileHash(backup), oldBytes);
    }
    {
        SCOPED_TRACE("Yes, then Cancel");
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes).cancelFile();
        w.mnuCompactDatabase()->trigger();
        EXPECT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(fileHash(backup), oldBytes) << "the old backup is kept while there is no new one";
    }
    {
        SCOPED_TRACE("Yes, then a database");
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes).answerFile(path).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[2].text, compactedWords(path));
        EXPECT_EQ(contents(backup), contents(path));
    }
}

TEST_F(ShellTest, CompactingAsksAgainUntilAnMdbFileIsChosen)
{
    MdiForm& w = start();
    ui::TestScript script;
    script.answerFile(dir.filePath(QStringLiteral("plots.txt")))
        .answerMsgBox(ui::vbOK)
        .answerFile(dir.filePath(QStringLiteral("plots.accdb")))
        .answerMsgBox(ui::vbOK)
        .cancelFile();
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 5u);
    for (int i : {1, 3}) {
        EXPECT_EQ(script.shown()[i].text, QStringLiteral("The file selected must be an Access database (*.mdb)."));
        EXPECT_EQ(script.shown()[i].title, QStringLiteral("Incorrect File Extension"));
    }
    EXPECT_EQ(script.shown()[4].kind, ui::BoxKind::OpenFile);
    EXPECT_EQ(script.shown()[4].fileName, QStringLiteral("*.mdb"));
}

TEST_F(ShellTest, CompactingTheOpenDatabaseIsRefusedAndTheProjectStaysWhole)
{
    MdiForm& w = start();
    const QString path = dir.filePath(QStringLiteral("created.mdb"));
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuCreateNewDatabase()->trigger();
    }
    ASSERT_TRUE(w.mnuCompactDatabase()->isEnabled());
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName) VALUES ('Open')"));
    gCurrentProjectID = gUserDatabase->lastInsertId();
    gCurrentProjectName = QStringLiteral("Open");
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, 'X1')"), {gCurrentProjectID});
    gFullPlots = Recordset::open(gUserDatabase, QStringLiteral("SELECT * FROM tblPlotData ORDER BY PlotID"), {},
                                 {QStringLiteral("tblPlotData"), {}, false});
    const QByteArray before = fileHash(path);

    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].title, QStringLiteral("Compact a Database"));
    EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("open"))) << script.shown()[1].text.toStdString();
    EXPECT_NE(script.shown()[1].text, compactedWords(path));
    EXPECT_EQ(fileHash(path), before);
    EXPECT_FALSE(QFileInfo::exists(install.systemFolder() + QStringLiteral("comp_bkp.mdb")));
    // The project is still open on a working recordset.
    ASSERT_TRUE(gFullPlots);
    gFullPlots->moveFirst();
    EXPECT_EQ(gFullPlots->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("X1"));
    gFullPlots->writeField(QStringLiteral("PlotNumber"), QStringLiteral("X2"));
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT PlotNumber FROM tblPlotData")).toString(), QStringLiteral("X2"));
}

TEST_F(ShellTest, CompactionInterruptedAtAnyPointLosesNothing)
{
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    const QString earlierBackup = makeFilledDatabase(install, QStringLiteral("earlier.mdb"), 1, 1);
    const QString earlierData = contents(earlierBackup);
    const CompactStep steps[] = {CompactStep::Compacted, CompactStep::Verified, CompactStep::BackupWritten, CompactStep::Replaced};
    int n = 0;
    for (CompactStep killedAfter : steps) {
        SCOPED_TRACE(int(killedAfter));
        QFile::remove(backup);
        QFile::copy(earlierBackup, backup);
        const QString path = makeFilledDatabase(install, QStringLiteral("victim%1.mdb").arg(n++), 60, 30);
        const QString data = contents(path);
        // The kill: the compaction stops dead, no clean-up of its own runs.
        EXPECT_THROW(CompactDatabaseFile(path, backup,
                                         [&](CompactStep step) {
                                             if (step == killedAfter) throw SimulatedKill{};
                                         }),
                     SimulatedKill);
        EXPECT_EQ(contents(path), data) << "the database opens with all its data";
        const QString backupData = contents(backup);
        EXPECT_TRUE(backupData == data || backupData == earlierData) << "the backup is whole, old or new";

        // The next compaction of the file goes through.
        const CompactOutcome again = CompactDatabaseFile(path, backup);
        EXPECT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_EQ(contents(path), data);
        EXPECT_EQ(contents(backup), data);
    }
}

TEST_F(ShellTest, DamagedDatabaseIsNotCompacted)
{
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("damaged.mdb"), 200, 200);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // In the plots' pages, written last at the file's end: the
        // definitions before them read whole.
        f.seek(f.size() - 40000);
        f.write(QByteArray(20000, '\x7f'));
    }
    const QByteArray before = fileHash(path);
    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    // The real reason, not a guess that the file is open.
    EXPECT_TRUE(script.shown()[1].text.startsWith(kNotCompacted + QStringLiteral("\n\nThe database 'damaged.mdb' is damaged")))
        << script.shown()[1].text.toStdString();
    EXPECT_FALSE(script.shown()[1].text.contains(QStringLiteral("open"))) << script.shown()[1].text.toStdString();
    EXPECT_EQ(script.shown()[1].title, ui::kAppTitle);
    EXPECT_EQ(fileHash(path), before) << "the damaged file is left as it is";
    EXPECT_FALSE(QFileInfo::exists(install.systemFolder() + QStringLiteral("comp_bkp.mdb")));
}

// A chosen file that is no ordinary file is named in the words Open Database
// uses, without waiting (a named pipe would hold a reader until something
// wrote into it), and nothing is written.
TEST_F(ShellTest, AChosenFileThatIsNoFileIsNamedWithoutWaitingAndNotCompacted)
{
    MdiForm& w = start();
    const test::PipeAndFolder notFiles(dir.path(), QStringLiteral(".mdb"), QStringLiteral("Compact a Database"));
    ASSERT_TRUE(notFiles.made());
    for (const test::PipeAndFolder::Case& c : notFiles.cases()) {
        SCOPED_TRACE(c.kind);
        ui::TestScript script;
        script.answerFile(c.path).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text.toStdString(),
                  (kNotCompacted + QStringLiteral("\n\nThe file %1 cannot be read: it is %2, not an ordinary file.")
                                       .arg(c.path, QLatin1String(c.kind)))
                      .toStdString());
        EXPECT_EQ(workFilesBeside(c.path), QStringList());
        EXPECT_FALSE(QFileInfo::exists(install.systemFolder() + QStringLiteral("comp_bkp.mdb")));
    }
    EXPECT_FALSE(notFiles.readerWaited());
}

// A large file takes a while: the work runs beside the windows, the progress
// window's bar moves from the check through the copy to the check of the
// copy, and the windows go on painting.
TEST_F(ShellTest, CompactingALargeFileMovesTheBarWhileTheWindowsPaint)
{
    MdiForm& w = start();
    const QString path = install.newUserDatabase(QStringLiteral("large.mdb"));
    {
        auto db = Database::open(path);
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Large', 0)"));
        const qint64 project = db->lastInsertId();
        Transaction tx(*db);
        db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                                   "INSERT INTO tblPlotData (ProjectID, PlotNumber, SiteNotes) "
                                   "SELECT ?, 'P' || i, printf('%.1000c', 'n') FROM n"),
                    {project});
        db->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotID % 4 = 0"));
        tx.commit();
        db->close();
    }
    const QString data = contents(path);

    std::vector<int> values;
    int ticks = 0;
    int paints = 0;
    bool modal = false;
    class CountPaints : public QObject {
    public:
        explicit CountPaints(int& n) : m_n(n) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++m_n;
            return false;
        }
        int& m_n;
    } counter(paints);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        if (!frmGaugeLoaded()) return;
        GaugeForm* gauge = frmGauge();
        if (values.empty()) {
            gauge->installEventFilter(&counter);
            modal = gauge->isModal() && gauge->isVisible();
        }
        if (values.empty() || values.back() != gauge->Gauge1()->value()) values.push_back(gauge->Gauge1()->value());
    });
    watch.start(5);
    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    watch.stop();

    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text, compactedWords(path));
    EXPECT_EQ(contents(path), data);
    EXPECT_TRUE(modal) << "nothing else can be started meanwhile";
    EXPECT_GE(values.size(), 3u) << "the bar moved";
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "and only forward";
    EXPECT_GT(ticks, 3) << "the window's events went on being handled";
    EXPECT_GE(paints, 2) << "the progress window painted again as the bar moved";
    EXPECT_FALSE(frmGaugeLoaded()) << "the progress window is gone";
}

// A compacted copy larger than the files this system lets the program
// write: the program is not ended by the system's signal, the message gives
// that reason (not a full disk), and the database is as it was. Run in a
// process of its own, where the signal does what the system makes it do.
TEST_F(ShellTest, ACompactedCopyBeyondTheFileSizeLimitIsRefusedWithThatReason)
{
    if (!test::RunInChildProcess(QStringLiteral("with a file-size limit"), 300000)) return;
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("big.mdb"), 400, 20);
    const QByteArray before = fileHash(path);
    std::vector<ui::ShownBox> shown;
    {
        const test::FileSizeHeld held(64 * 1024, test::FileSizeHeld::KeepSignal);
        ASSERT_TRUE(held.set());
        ui::TestScript script;
        script.answerFile(path).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        shown = script.shown();
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              (kNotCompacted + QStringLiteral("\n\nThe file 'big.mdb' could not be written: it would be larger than "
                                              "the largest file the program may write."))
                  .toStdString());
    EXPECT_EQ(fileHash(path), before);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kalto")),
              QStringList()) << "no work file is left behind";
}

// Past the threshold the wait window comes up over the progress window, and
// its Cancel stops the compaction wherever it is, while the engine writes
// the compacted copy and while the backup is written: the file is as it
// was, byte for byte, the earlier backup too, nothing is left beside either,
// and the user reads that nothing was kept, never that it was compacted.
// The work is held at a report until the Cancel has reached it (bounded).
TEST_F(ShellTest, ACompactionCancelledAtTheWaitWindowKeepsNothing)
{
    MdiForm& w = start();
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    ASSERT_TRUE(QFile::copy(makeFilledDatabase(install, QStringLiteral("earlier.mdb"), 2, 2), backup));
    const QString path = makeFilledDatabase(install, QStringLiteral("season.mdb"), 15000, 12000);
    const QByteArray before = fileBytes(path);
    const QByteArray backupBefore = fileBytes(backup);
    // Where the backup is written before it takes the earlier one's place.
    const QString backupCopy = NewFileBeside(backup);
    struct Case {
        const char* what;
        std::function<bool()> holdHere;
    };
    const Case cases[] = {{"while the engine writes the copy", [] { return true; }},
                          {"while the backup is written", [&] { return QFileInfo::exists(backupCopy); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes).answerFile(path).answerMsgBox(ui::vbOK);
        const HeldForACancel cancel = compactCancelledWhere(w, script, c.holdHere);
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[2].text.toStdString(), kCancelled.toStdString());
        EXPECT_EQ(script.shown()[2].title, ui::kAppTitle);
        EXPECT_TRUE(cancel.held) << "the work reached the point";
        EXPECT_TRUE(cancel.heard) << "the Cancel reached the work there";
        EXPECT_TRUE(fileBytes(path) == before) << "the file is as it was, byte for byte";
        EXPECT_TRUE(fileBytes(backup) == backupBefore) << "the earlier backup is kept";
        EXPECT_FALSE(QFileInfo::exists(backupCopy)) << "nothing of the new backup is left";
        EXPECT_EQ(workFilesBeside(path), QStringList()) << "the copy and what the engine left beside it are gone";
        EXPECT_FALSE(frmGaugeLoaded());
    }

    // The next compaction, not cancelled, goes through.
    ui::TestScript script;
    script.answerMsgBox(ui::vbYes).answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[2].text, compactedWords(path));
    EXPECT_EQ(QFileInfo(backup).size(), before.size());
}

// From the moment the backup takes the earlier one's place, a Cancel could
// no longer undo the compaction: the wait window no longer offers it (its
// button gone, its caption without it), a Cancel by the keyboard is not
// taken, and the compaction ends as it is, successfully.
TEST_F(ShellTest, PastTheLastCancelTheWaitWindowNoLongerOffersIt)
{
    MdiForm& w = start();
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    const QString path = makeFilledDatabase(install, QStringLiteral("season.mdb"), 3000, 2000);
    const QString data = contents(path);

    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    bool cancelOffered = true;
    QString caption;
    {
        const test::LongWorkWindowInstalled installed;
        gCompactionProgressHook = [&](double fraction) {
            if (fraction < 1.0) return;
            held = true;
            QDeadlineTimer bound(test::kModalBoundMs);
            while (!released && !bound.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!held || !ui::longWorkWindow()->isVisible()) return;
            user.stop();
            cancelOffered = ui::longWorkWindow()->cmdCancel()->isVisible();
            caption = ui::longWorkWindow()->lblCaption()->text();
            QTest::keyClick(ui::longWorkWindow(), Qt::Key_Escape);
            released = true;
        });
        user.start(5);
        ui::TestScript script;
        script.answerFile(path).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        gCompactionProgressHook = {};
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text.toStdString(), compactedWords(path).toStdString());
    }
    EXPECT_TRUE(released) << "the wait window was up once the work could no longer be undone";
    EXPECT_FALSE(cancelOffered);
    EXPECT_EQ(caption.toStdString(),
              "The compacted database " + path.toStdString() + " is being saved to the disk ... One moment, please.");
    EXPECT_EQ(contents(path), data);
    EXPECT_TRUE(QFileInfo::exists(backup));
}

// A database of this release that File > Open Database refuses for what it
// lacks is refused by compaction too, in the words Open Database uses, and
// not a byte of it, nor of the backup, is written.
TEST_F(ShellTest, AFileOpenDatabaseRefusesForItsLayoutIsRefusedInItsWordsAndNotWritten)
{
    MdiForm& w = start();
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    int n = 0;
    for (const test::ShortLayout& c : test::ShortLayouts()) {
        SCOPED_TRACE(c.what);
        const QString file = test::MakeShortDatabase(install, QStringLiteral("short%1.mdb").arg(n++), c);
        const QByteArray before = fileBytes(file);
        // Open Database's words for the file.
        const std::vector<ui::ShownBox> opening = test::openThroughTheMenu(w, file, 1);
        ASSERT_EQ(opening.size(), 1u);
        ASSERT_TRUE(opening[0].text.contains(c.lacks)) << opening[0].text.toStdString();

        ui::TestScript script;
        script.answerFile(file).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text.toStdString(), (kNotCompacted + QStringLiteral("\n\n") + opening[0].text).toStdString());
        EXPECT_TRUE(fileBytes(file) == before) << "not a byte of it changed";
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_EQ(workFilesBeside(file), QStringList());
    }
}

// A file whose index holds other entries than its table's rows (as a
// journal of another file played into it leaves it) passes the engine's
// quick check, and compacting copies its indexes as they are: the copy's
// check finds it, and the file is left as it was.
TEST_F(ShellTest, AnIndexAtOddsWithItsTableIsFoundAndTheFileIsNotCompacted)
{
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("mixed.mdb"), 300, 300);
    {
        const DatabasePtr db = Database::open(path);
        db->execute(QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM) SELECT PlotID, 1 FROM tblPlotData"));
        db->execute(QStringLiteral("INSERT INTO tblCWDList (PlotID, PieceNumber) SELECT PlotID, 2 FROM tblPlotData "
                                   "WHERE PlotID % 2 = 0"));
        db->close();
    }
    // The two indexes' pages exchanged.
    qint64 mensuration = 0, debris = 0;
    {
        const DatabasePtr db = Database::open(path);
        const QString root = QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?");
        mensuration = db->scalar(root, {QStringLiteral("idx_tblMensuration_PlotID")}).toLongLong();
        debris = db->scalar(root, {QStringLiteral("idx_tblCWDList_PlotID")}).toLongLong();
        db->close();
    }
    {
        test::PlainConnection damage(path);
        ASSERT_EQ(damage.run(QStringLiteral("PRAGMA writable_schema = ON;"
                                            "UPDATE sqlite_master SET rootpage = %1 WHERE name = 'idx_tblMensuration_PlotID';"
                                            "UPDATE sqlite_master SET rootpage = %2 WHERE name = 'idx_tblCWDList_PlotID';")
                                 .arg(debris)
                                 .arg(mensuration)),
                  SQLITE_OK);
    }
    ASSERT_EQ(test::PlainConnection(path).answer(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"))
        << "the engine's quick check sees nothing";
    const QByteArray before = fileBytes(path);
    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text.toStdString(),
              (kNotCompacted + QStringLiteral("\n\nThe database 'mixed.mdb' is damaged.")).toStdString());
    EXPECT_TRUE(fileBytes(path) == before);
    EXPECT_FALSE(QFileInfo::exists(install.systemFolder() + QStringLiteral("comp_bkp.mdb")));
    EXPECT_EQ(workFilesBeside(path), QStringList());
}

// Two copies of the program on one file. While the other copy compacts it,
// a change this copy makes is refused as the file being in use, also once
// the other has read the file for its backup: it would be lost with the
// file. Once the compacted copy has taken the file's place, a change is
// refused saying so, naming the file, and that it must be opened again;
// opened again, the file takes the change.
TEST_F(ShellTest, AnotherCopyCompactingTheOpenFileKeepsChangesOutThenSaysItWasReplaced)
{
    static const char* const kOtherCopy = "KALTO5_TEST_COMPACT_OTHER";
    if (qEnvironmentVariableIsSet(kOtherCopy)) {
        const QStringList given = qEnvironmentVariable(kOtherCopy).split(QLatin1Char('\n'));
        ASSERT_EQ(given.size(), 2);
        start();
        const CompactOutcome outcome =
            CompactDatabaseFile(given[0], install.systemFolder() + QStringLiteral("comp_bkp.mdb"), [&](CompactStep step) {
                if (step != CompactStep::BackupWritten) return;
                test::printMarker("backup written");
                QDeadlineTimer bound(test::kStateBoundMs);
                while (!QFileInfo::exists(given[1]) && !bound.hasExpired())
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_TRUE(QFileInfo::exists(given[1])) << "waited " << test::kStateBoundMs << " ms to be let go on";
            });
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        return;
    }
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("shared.mdb"), 60, 30);
    const QString data = contents(path);
    ASSERT_TRUE(test::openThroughTheMenu(w, path, 0).empty());
    const QString insert = QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('After', 0)");
    const QString goOn = dir.filePath(QStringLiteral("go-on"));
    {
        test::ChildTestProcess otherCopy;
        if (!otherCopy.startUntilMarker({{QString::fromLatin1(kOtherCopy), path + QLatin1Char('\n') + goOn}},
                                        "backup written", QStringLiteral("the other copy's backup"), test::kStateBoundMs))
            return;
        const auto during = test::failureOf([&] { gUserDatabase->execute(insert); });
        ASSERT_TRUE(test::writeFileBytes(goOn, "go"));
        if (!otherCopy.endsWithin(test::kStateBoundMs, QStringLiteral("the other copy of the program"))) return;
        ASSERT_TRUE(during) << "a change went into the file while the other copy compacted it";
        EXPECT_TRUE(during->isLocked()) << during->plainText().toStdString();
    }
    const auto refused = test::failureOf([&] { gUserDatabase->execute(insert); });
    ASSERT_TRUE(refused) << "the change went into the file that was replaced";
    EXPECT_EQ(refused->plainText().toStdString(),
              QStringLiteral("The database file %1 was replaced while it was open (another copy of Kalto may have "
                             "compacted it): changes cannot be saved to it. Please open it again.")
                  .arg(gUserDatabase->path())
                  .toStdString());
    EXPECT_EQ(contents(path), data);

    ASSERT_TRUE(test::openThroughTheMenu(w, path, 0).empty());
    EXPECT_FALSE(test::failureOf([&] { gUserDatabase->execute(insert); }));
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager WHERE ProjectName = 'After'")).toInt(), 1);
}
