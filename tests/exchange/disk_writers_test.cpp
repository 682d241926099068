// Every writer of a database file the user chooses (Export Kalto 5.0 of a
// project and of the plots a filter listed, Export Kalto 4.2, Compact a
// Database, Create a New Database), driven as a user drives it, on a disk as
// slow as a cheap USB stick: the thread that draws the windows never waits on
// that disk, the windows answer meanwhile, the wait window names the file,
// and the success says the file is on the disk. An end of the program asked
// meanwhile is carried out once the file is whole. A file another program
// holds open is never written over.
#include "support/OnTheDisk.h"
#include "FilteredExportFixture.h"

#include "platform/db/LongWork.h"
#include "platform/ui/EndSignals.h"
#include "platform/ui/LongWorkWindow.h"
#include "reports/ReportsWindow.h"
#include "shell/Program.h"
#include "support/HeldAddressSpace.h"
#include "support/LongWorkWindow.h"
#include "support/PlainConnection.h"
#include "support/SlowDisk.h"
#include "support/UserLeaving.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <sqlite3.h>

using namespace kalto;
using namespace kalto::test;

namespace {

// The part of a path that puts it on the slow disk: the folder and its files.
const QString kStick = QStringLiteral("/stick");
// The longest a writer may take on it.
constexpr int kWriterBoundMs = 120000;

class DiskWriters : public FilteredExport {
public:
    // (Public: the writers are taken by their addresses into the tables.)
    QString onStick(const QString& name) const { return install.path(QStringLiteral("stick/") + name); }

    // A database of Beta's plots elsewhere than in the program, to compact.
    QString closedDatabase(const QString& path) const
    {
        EXPECT_TRUE(QFile::copy(databasePath, path));
        return path;
    }

    // The command has ended once it took every answer of `script`; then the
    // event loop would wait for the user, which ends the action (the wait
    // window goes).
    static void ended(ui::TestScript& script)
    {
        EXPECT_TRUE(waitFor([&] { return script.pendingAnswers() == 0; }, QStringLiteral("the command to end"), kWriterBoundMs));
        db::endLongWorkAction();
    }

    // How a writer's command ends: with its success, or refused before
    // anything is written; its boxes answered.
    enum class Ends { Written, Refused };

    // Beta picked in the project manager, then the button of `accessKey`.
    void pressOnBeta(Qt::Key accessKey)
    {
        frmProjectManager* pm = manager();
        ASSERT_TRUE(pm);
        auto* list = pm->findChild<QListWidget*>("List1");
        QListWidgetItem* beta = list->findItems("Beta", Qt::MatchExactly).value(0);
        ASSERT_TRUE(beta);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(beta).center());
        QApplication::setActiveWindow(main.get());
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, accessKey, Qt::AltModifier);
    }

    // "Export Kalto 5.&0" of Beta, No to the filter.
    void exportWhole(const QString& target, ui::TestScript& script, Ends)
    {
        script.answerMsgBox(ui::vbNo).answerFile(target).answerMsgBox(ui::vbOK);
        pressOnBeta(Qt::Key_0);
        ended(script);
    }

    // Yes to the filter, "R&un", "&Export".
    void exportListed(const QString& target, ui::TestScript& script, Ends)
    {
        reports::frmReportsA* w = exportBetaFiltered();
        ASSERT_TRUE(w);
        run();
        ASSERT_TRUE(w->cmdPrintAll()->isVisible());
        script.answerFile(target).answerMsgBox(ui::vbOK);
        click(w->cmdPrintAll());
        ended(script);
        click(w->cmdMainMenu());
    }

    // "Export Kalto 4.2" clicked, Yes to the columns its layout cannot
    // hold and to the words on what the 4.2 program makes of the file.
    void export42(const QString& target, ui::TestScript& script, Ends ends)
    {
        script.answerFile(target);
        if (ends == Ends::Written) script.answerMsgBox(ui::vbYes);
        script.answerMsgBox(ui::vbOK);
        frmProjectManager* pm = manager();
        ASSERT_TRUE(pm);
        QTest::mouseClick(pm->findChild<QPushButton*>("cmdExport4"), Qt::LeftButton);
        ended(script);
    }

    // File > Compact a Database of `target`, which the program started
    // offers before a database is opened; Yes to writing over the backup
    // where one is there.
    void compact(const QString& target, ui::TestScript& script, Ends)
    {
        if (QFileInfo::exists(CompactionBackupPath())) script.answerMsgBox(ui::vbYes);
        script.answerFile(target).answerMsgBox(ui::vbOK);
        main->mnuCompactDatabase()->trigger();
        ended(script);
    }

    // File > Create a New Database.
    void create(const QString& target, ui::TestScript& script, Ends ends)
    {
        script.answerFile(target);
        if (ends == Ends::Refused) script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        main->mnuCreateNewDatabase()->trigger();
        ended(script);
    }
};

using Writer = std::function<void(DiskWriters&, const QString&, ui::TestScript&, DiskWriters::Ends)>;

// What the wait window said while a file was being written, and how often
// the windows answered meanwhile.
struct WaitWatched {
    QStringList said;
    int looks = 0;
    QTimer timer;
    std::function<void(ui::LongWorkWindow*)> each;

    WaitWatched()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (!db::longWorkEndMustWait()) return;
            ++looks;
            ui::LongWorkWindow* wait = ui::longWorkWindow();
            if (!wait || !wait->isVisible()) return;
            if (!said.contains(wait->lblCaption()->text())) said << wait->lblCaption()->text();
            if (each) each(wait);
        });
        timer.start();
    }
};

}  // namespace

TEST_F(DiskWriters, NoWriterMakesTheWindowsWaitOnASlowDisk)
{
    const QString log = install.path(QStringLiteral("slow-disk.log"));
    if (!RunInChildProcess(QStringLiteral("on a slow disk"), 600000,
                           SlowDisk(kStick, log, {.bytesPerSecond = 1 << 20, .syncMs = 400})))
        return;
    const QString calls = SlowDiskLog();
    ASSERT_TRUE(QDir().mkpath(install.path(QStringLiteral("stick"))));
    const QString toCompact = closedDatabase(onStick(QStringLiteral("compact.mdb")));
    start();
    letTimerRun();
    const LongWorkWindowInstalled installed;

    const struct {
        const char* writer;
        QString target;
        Writer write;
        QString saving;   // what the wait window says as the file goes to the disk
        QString success;  // the last box; empty: none (the new database is open)
        bool beforeOpening = false;  // the command is offered before a database is opened
    } cases[] = {
        {"Compact a Database", toCompact, &DiskWriters::compact,
         "The compacted database " + toCompact + " is being saved to the disk ... One moment, please.",
         SaidOnTheDisk("Database was successfully compacted.", toCompact), true},
        {"Export Kalto 5.0", onStick("whole.mdb"), &DiskWriters::exportWhole,
         "The file " + onStick("whole.mdb") + " is being saved to the disk ... One moment, please.",
         SaidOnTheDisk("Export Completed.", onStick("whole.mdb"))},
        {"Export Kalto 5.0 of the listed plots", onStick("listed.mdb"), &DiskWriters::exportListed,
         "The file " + onStick("listed.mdb") + " is being saved to the disk ... One moment, please.",
         SaidOnTheDisk("Export Completed.", onStick("listed.mdb"))},
        {"Export Kalto 4.2", onStick("older.mdb"), &DiskWriters::export42,
         "The file " + onStick("older.mdb") + " is being saved to the disk ... One moment, please.",
         SaidOnTheDisk("Finished Export", onStick("older.mdb"))},
        {"Create a New Database", onStick("new.mdb"), &DiskWriters::create,
         "The new database " + onStick("new.mdb") + " is being written to the disk ... One moment, please.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        // Compact a Database comes before a database is opened; the others
        // write from the open one.
        if (!gUserDatabase && !c.beforeOpening) openAlpha();
        QFile::remove(calls);
        WaitWatched watched;
        ui::TestScript script;
        c.write(*this, c.target, script, Ends::Written);
        watched.timer.stop();
        EXPECT_EQ(script.failures(), 0);

        int onTheOtherThread = 0;
        for (const SlowDiskCall& call : SlowDiskCalls(calls)) {
            EXPECT_FALSE(call.onWindowsThread) << "the windows' thread waited: " << call.kind.toStdString() << " "
                                               << call.path.toStdString();
            if (call.kind == u"sync" && call.path.contains(QFileInfo(c.target).fileName())) ++onTheOtherThread;
        }
        EXPECT_GE(onTheOtherThread, 1) << "the file was synced on a thread of its own";
        EXPECT_GE(watched.looks, 10) << "the windows answered while the file was written";
        EXPECT_TRUE(watched.said.contains(c.saving)) << watched.said.join(u'\n').toStdString();
        for (const QString& said : std::as_const(watched.said))
            EXPECT_TRUE(said.contains(c.target)) << "the wait window names the file: " << said.toStdString();
        if (c.success.isEmpty()) {
            EXPECT_EQ(gUserDatabasePath, c.target);
        } else {
            ASSERT_FALSE(script.shown().empty());
            EXPECT_EQ(script.shown().back().text, c.success);
        }
        EXPECT_EQ(seenByAnotherProgram(c.target, QStringLiteral("SELECT count(*) > 0 FROM tblProjectManager")).toStdString(),
                  c.success.isEmpty() ? "ok|0" : "ok|1");
    }
}

// The main window's close box, the window manager's close (Alt+F4) and
// SIGTERM while an export is saved to the disk: each is kept, the wait
// window says so, and it is carried out once the file is whole on the disk.
TEST_F(DiskWriters, AnEndAskedWhileAFileIsWrittenComesOnceItIsOnTheDisk)
{
    enum class End { CloseBox, WindowManager, Signal };
    const struct {
        const char* way;
        End end;
    } cases[] = {{"the close box", End::CloseBox}, {"the window manager's close", End::WindowManager}, {"SIGTERM", End::Signal}};
    for (const auto& c : cases) {
        // The program ends: each way in a process of its own.
        const QString log = install.path(QStringLiteral("slow-disk.log"));
        QHash<QString, QString> child = SlowDisk(kStick, log, {.bytesPerSecond = 1 << 20, .syncMs = 1500});
        child.insert(QStringLiteral("KALTO5_END_WAY"), QLatin1String(c.way));
        if (!RunInChildProcess(QLatin1String(c.way), 300000, child)) continue;
        if (qEnvironmentVariable("KALTO5_END_WAY") != QLatin1String(c.way)) continue;
        SCOPED_TRACE(c.way);
        ASSERT_TRUE(QDir().mkpath(install.path(QStringLiteral("stick"))));
        const QString target = onStick(QStringLiteral("whole.mdb"));
        startWithAlpha();
        const LongWorkWindowInstalled installed;
        // Whether the file was whole at each close the main window met, and
        // at the end the signal asked.
        QList<bool> wholeAtClose;
        std::optional<bool> wholeAtSignal;
        const auto whole = [&] {
            return QFileInfo::exists(target) &&
                   seenByAnotherProgram(target, QStringLiteral("SELECT count(*) FROM tblProjectManager")) == u"ok|1";
        };
        struct Closes : QObject {
            std::function<void()> met;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Close) met();
                return false;
            }
        } closes;
        closes.met = [&] { wholeAtClose << whole(); };
        main->installEventFilter(&closes);
        ASSERT_TRUE(ui::onEndSignals(main.get(), [&] {
            wholeAtSignal = whole();
            main->endUnattended();
        }));

        bool asked = false;
        QString saidAfter;
        WaitWatched watched;
        const QString saving = QStringLiteral("The file %1 is being saved to the disk ... One moment, please.").arg(target);
        watched.each = [&](ui::LongWorkWindow* wait) {
            if (asked) {
                saidAfter = wait->lblCaption()->text();
                return;
            }
            if (wait->lblCaption()->text() != saving) return;
            asked = true;
            switch (c.end) {
            case End::CloseBox: EXPECT_FALSE(leaveBy(*main, UserWay::CloseBox)); break;
            case End::WindowManager: EXPECT_FALSE(leaveBy(*main, UserWay::WindowManager)); break;
            case End::Signal: std::raise(SIGTERM); break;
            }
        };
        ui::TestScript script;
        exportWhole(target, script, Ends::Written);
        EXPECT_TRUE(asked) << "the wait window said the file is being saved";
        EXPECT_EQ(saidAfter, saving + QStringLiteral(" Kalto will close once the file is on the disk."));
        EXPECT_TRUE(waitFor([] { return ProgramEnding(); }, QStringLiteral("the end asked to be carried out")));
        EXPECT_EQ(script.shown().back().text, SaidOnTheDisk("Export Completed.", target));
        if (c.end == End::Signal)
            EXPECT_EQ(wholeAtSignal, std::optional<bool>(true)) << "the end came once the file was whole";
        else
            EXPECT_EQ(wholeAtClose, (QList<bool>{false, true})) << "kept while the file was written, then carried out";
        main->removeEventFilter(&closes);
    }
}

namespace {

// Another program holding a database file open, as its engine shows it to
// others: a process of its own (the system's interpreter and its database
// module), which holds the file until this goes.
class HeldOpen {
public:
    enum class How {
        // Within a read transaction of a file in the rollback-journal mode.
        Reading,
        // In write-ahead-log mode, a change committed into the log and not
        // yet written into the file.
        LogNotCheckpointed,
        // Only the lock on the log's index that a program with the file
        // open in that mode holds (the log and its index lie beside it).
        LogIndexLock,
    };

    HeldOpen(const QString& path, How how)
    {
        if (how == How::LogIndexLock && !leaveALog(path)) return;
        static const char* const kHold = R"(
import fcntl, sqlite3, sys
path, how = sys.argv[1], sys.argv[2]
if how == "index":
    index = open(path + "-shm", "rb")
    fcntl.lockf(index, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 128)
else:
    db = sqlite3.connect(path, isolation_level=None)
    if how == "reading":
        db.execute("BEGIN")
        db.execute("SELECT count(*) FROM sqlite_master").fetchall()
    else:
        db.execute("PRAGMA journal_mode = WAL").fetchall()
        db.execute("PRAGMA wal_autocheckpoint = 0")
        db.execute("UPDATE tblProjectManager SET ProjectName = ProjectName || ' kept'")
print("held", flush=True)
sys.stdin.read()
)";
        const char* named = how == How::Reading ? "reading" : how == How::LogNotCheckpointed ? "log" : "index";
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QLatin1String(kHold), path, QLatin1String(named)});
        m_held = m_process.waitForStarted() && waitFor([&] {
                     m_process.waitForReadyRead(10);
                     return m_process.peek(4) == "held" || m_process.state() != QProcess::Running;
                 }, QStringLiteral("another program to hold the file")) && m_process.peek(4) == "held";
        if (!m_held) ADD_FAILURE() << m_process.readAllStandardError().toStdString();
    }
    ~HeldOpen()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) m_process.kill();
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool held() const { return m_held; }

private:
    // Another program's change left in a log beside the file, the log's
    // index with it.
    static bool leaveALog(const QString& path)
    {
        sqlite3* db = nullptr;
        const bool done = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                          sqlite3_exec(db, "PRAGMA journal_mode = WAL; UPDATE tblProjectManager SET Agency = 'kept';",
                                       nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
        return done && QFileInfo::exists(path + QStringLiteral("-shm"));
    }

    QProcess m_process;
    bool m_held = false;
};

// A file and what lies beside it, byte for byte.
QStringList filesWithBytes(const QString& path)
{
    QStringList files;
    const QFileInfo info(path);
    for (const QString& name : info.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (name.contains(info.fileName()))
            files << name + QLatin1Char('=') + QString::fromLatin1(fileHash(info.absoluteDir().filePath(name)).toHex());
    return files;
}

}  // namespace

// A file another program has open (a read transaction of its own, a change
// committed into its write-ahead log, only its lock on the log's index) is
// refused by every writer of a database file, in the words File > Open
// Database uses, before anything is written or removed.
TEST_F(DiskWriters, AFileAnotherProgramHoldsOpenIsNeverWrittenOver)
{
    const QString toCompact = closedDatabase(install.path(QStringLiteral("compact.mdb")));
    start();
    letTimerRun();
    const QString backup = CompactionBackupPath();
    const struct {
        const char* writer;
        QString target;  // the file written over
        Writer write;
        QString before;  // the words of the box before the refusal, or before it in its box
        bool beforeOpening = false;  // the command is offered before a database is opened
    } writers[] = {
        {"Compact a Database", backup,
         [&](DiskWriters& t, const QString&, ui::TestScript& script, Ends ends) { t.compact(toCompact, script, ends); },
         "An error has occured and the database was not successfully compacted.\n\n", true},
        {"Export Kalto 5.0", install.path("whole.mdb"), &DiskWriters::exportWhole, {}},
        {"Export Kalto 4.2", install.path("older.mdb"), &DiskWriters::export42, {}},
        // Last: it empties the project list however it ends.
        {"Create a New Database", install.path("created.mdb"), &DiskWriters::create,
         "Database appears to be locked. Please close open database and retry."},
    };
    const struct {
        const char* how;
        HeldOpen::How held;
    } holdings[] = {
        {"a read transaction", HeldOpen::How::Reading},
        {"a change in its log not yet in the file", HeldOpen::How::LogNotCheckpointed},
        {"its lock on the log's index", HeldOpen::How::LogIndexLock},
    };
    for (const auto& w : writers) {
        if (!gUserDatabase && !w.beforeOpening) openAlpha();
        for (const auto& h : holdings) {
            SCOPED_TRACE(std::string(w.writer) + ", held by " + h.how);
            const QString target = w.target;
            for (const QString& file : {target, target + "-wal", target + "-shm"}) QFile::remove(file);
            ASSERT_TRUE(QFile::copy(databasePath, target));
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            const HeldOpen other(target, h.held);
            ASSERT_TRUE(other.held());
            const QStringList before = filesWithBytes(target);
            const QString userDatabase = gUserDatabasePath;

            ui::TestScript script;
            w.write(*this, target, script, Ends::Refused);
            EXPECT_EQ(script.failures(), 0);
            ASSERT_FALSE(script.shown().empty());
            const QString refusal =
                QStringLiteral("The database %1 is in use by another program. Please try again later.").arg(target);
            if (w.before.endsWith(u'\n')) {
                EXPECT_EQ(script.shown().back().text, w.before + refusal);
            } else {
                EXPECT_EQ(script.shown().back().text, refusal);
                if (!w.before.isEmpty()) {
                    EXPECT_EQ(script.shown().at(script.shown().size() - 2).text, w.before);
                }
            }
            EXPECT_EQ(filesWithBytes(target), before) << "nothing of the file or beside it was touched";
            EXPECT_EQ(gUserDatabasePath, userDatabase);
        }
    }
}

// The exports kept their Cancel on their thread: pressed while the file is
// written (to a slow disk, so that the user has the time), it stops the
// export with nothing written and nothing left beside the file.
TEST_F(DiskWriters, ACancelWhileAnExportWritesLeavesNothing)
{
    const QString log = install.path(QStringLiteral("slow-disk.log"));
    if (!RunInChildProcess(QStringLiteral("on a slow disk"), 300000,
                           SlowDisk(kStick, log, {.bytesPerSecond = 1 << 18, .syncMs = 400})))
        return;
    ASSERT_TRUE(QDir().mkpath(install.path(QStringLiteral("stick"))));
    startWithAlpha();
    const LongWorkWindowInstalled installed;
    const struct {
        const char* writer;
        QString target;
        Writer write;
        QString writing;  // the start of the wait window's words while the file is written
        QString failed;   // the start of the box that ends it
    } cases[] = {
        {"Export Kalto 5.0", onStick("whole.mdb"), &DiskWriters::exportWhole, "The project is being written to ",
         "The project could not be exported; nothing was written to " + onStick("whole.mdb") + "."},
        {"Export Kalto 5.0 of the listed plots", onStick("listed.mdb"), &DiskWriters::exportListed,
         "The project is being written to ",
         "The project could not be exported; nothing was written to " + onStick("listed.mdb") + "."},
        {"Export Kalto 4.2", onStick("older.mdb"), &DiskWriters::export42, "The database is being written to ",
         "The database could not be exported; nothing was written to " + onStick("older.mdb") + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        QString said;
        WaitWatched watched;
        watched.each = [&](ui::LongWorkWindow* wait) {
            if (!said.isEmpty() || !wait->lblCaption()->text().startsWith(c.writing) || !wait->cmdCancel()->isVisible())
                return;
            said = wait->lblCaption()->text();
            QTest::mouseClick(wait->cmdCancel(), Qt::LeftButton);
        };
        ui::TestScript script;
        c.write(*this, c.target, script, Ends::Written);
        EXPECT_EQ(said, c.writing + c.target + QStringLiteral(" ... One moment, please. Cancel stops it."));
        ASSERT_FALSE(script.shown().empty());
        EXPECT_EQ(script.shown().back().text.toStdString(),
                  (c.failed + QStringLiteral("\n\nThe action was cancelled, and nothing of it was kept.")).toStdString());
        EXPECT_EQ(QDir(install.path(QStringLiteral("stick"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}
