// A Cancel of the wait window during a compaction of a large file is heard
// in every phase before the backup takes the earlier one's place: the check
// of the file's layout, the compacted copy, its sync to the disk, its
// check, and the backup. The user clicks it as a user does, through the
// windows' system, so that a progress window shown over the wait window
// could not take the click; the work is held inside the phase until the
// Cancel reaches it (bounded). Nothing is kept: the file and the earlier
// backup are as they were, byte for byte, and the phase goes no further.
// Until the work on its thread has stopped, the wait window says that the
// action is being stopped, its Cancel disabled; the message then comes
// without waiting for the disk the copies took to be freed (which takes
// the system seconds for gigabytes), and the bar is never full.
//
// The work is held inside each phase, so the file's size proves nothing
// more past a few pages; it is kept to what the disk can spare, since the
// run needs about three times the file while other tests write beside it
// (a quarter gigabyte at most, an eighth of the free space, at least 16 MB).
// KALTO5_TEST_COMPACT_MB sets another size.
#include "ShellFixture.h"

#include "platform/db/LongWork.h"
#include "platform/files/UserFiles.h"
#include "platform/ui/LongWorkWindow.h"
#include "shell/Compaction.h"
#include "shell/WaitWindows.h"
#include "support/LongWorkWindow.h"
#include "support/PlainConnection.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace kalto;
using kalto::test::ShellTest;

namespace {

int fileMegabytes(const QString& folder)
{
    bool ok = false;
    const int megabytes = qEnvironmentVariableIntValue("KALTO5_TEST_COMPACT_MB", &ok);
    if (ok && megabytes > 0) return megabytes;
    const qint64 freeMegabytes = QStorageInfo(folder).bytesAvailable() >> 20;
    return int(std::clamp<qint64>(freeMegabytes / 8, 16, 256));
}

// A user database of about `megabytes` of plots, each with a megabyte of
// site notes.
QString makeLargeDatabase(const test::TestInstall& install, const QString& name, int megabytes)
{
    const QString path = install.newUserDatabase(name);
    test::PlainConnection db(path);
    db.run(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Season 2004', 0); "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO tblPlotData (ProjectID, PlotNumber, SiteNotes) "
                          "SELECT last_insert_rowid(), 'P' || i, printf('%.1048000c', 'n') FROM n")
               .arg(megabytes));
    return path;
}

// A file's hash, read a piece at a time.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

QStringList workFilesBeside(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath())
        .entryList({QStringLiteral(".") + QFileInfo(path).fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
}

// Clicks the wait window's Cancel as a user does: through the windows'
// system, which gives no click to a window another modal window blocks.
void clickCancelAsAUser()
{
    ui::LongWorkWindow* window = ui::longWorkWindow();
    QPushButton* cancel = window->cmdCancel();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      cancel->mapTo(window, cancel->rect().center()));
}

}  // namespace

TEST_F(ShellTest, ACancelInEveryPhaseOfACompactionIsHeardThere)
{
    MdiForm& w = start();
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    ASSERT_TRUE(QFile::copy(install.newUserDatabase(QStringLiteral("earlier.mdb")), backup));
    const int megabytes = fileMegabytes(install.systemFolder());
    const QString path = makeLargeDatabase(install, QStringLiteral("season.mdb"), megabytes);
    ASSERT_GT(QFileInfo(path).size(), qint64(megabytes) << 19);
    const QByteArray before = hashOf(path);
    const QByteArray backupBefore = hashOf(backup);
    struct Case {
        const char* what;
        CompactPhase phase;
    };
    const Case cases[] = {
        {"the check of the file's layout", CompactPhase::LayoutCheck},
        {"the compacted copy", CompactPhase::Copy},
        {"its sync to the disk", CompactPhase::CopySync},
        {"its check", CompactPhase::CopyCheck},
        {"the backup", CompactPhase::Backup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mutex mutex;
        std::vector<CompactPhase> seen;
        std::atomic<bool> held{false};
        std::atomic<bool> heard{false};
        int looksAfter = 0;
        const test::LongWorkWindowInstalled installed;
        gCompactionPhaseHook = [&](CompactPhase phase) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(phase);
                if (held && phase == c.phase) ++looksAfter;
            }
            // A layout check that takes long: the wait window is up before
            // the progress window comes.
            if (phase == CompactPhase::LayoutCheck) {
                db::longWorkCancelled();
                db::longWorkCancelled();
            }
            if (phase != c.phase || held.exchange(true)) return;
            QDeadlineTimer bound(test::kModalBoundMs);
            while (!db::longWorkCancelled() && !bound.hasExpired()) QThread::msleep(5);
            heard = db::longWorkCancelled();
        };
        // Work on a thread of its own says it is stopping until it has.
        const bool elsewhere = c.phase != CompactPhase::LayoutCheck;
        std::atomic<bool> saidStopping{false};
        // The disk of what the work leaves is freed on threads of their own,
        // each held until the message is up (bounded), and each may end
        // after this case: what they share lives as long as they do.
        struct Freeing {
            std::atomic<bool> messageShown{false};
            std::atomic<int> begun{0}, ended{0}, afterTheMessage{0};
        };
        const auto freeing = std::make_shared<Freeing>();
        files::gFreeingLaterHook = [freeing] {
            ++freeing->begun;
            QDeadlineTimer bound(test::kModalBoundMs);
            while (!freeing->messageShown && !bound.hasExpired()) QThread::msleep(5);
            if (freeing->messageShown) ++freeing->afterTheMessage;
            ++freeing->ended;
        };
        const auto hold = gCompactionPhaseHook;
        gCompactionPhaseHook = [&](CompactPhase phase) {
            const bool first = phase == c.phase && !held;
            hold(phase);
            if (!first || !elsewhere) return;
            QDeadlineTimer bound(test::kModalBoundMs);
            while (!saidStopping && !bound.hasExpired()) QThread::msleep(5);
        };
        bool fullBar = false;
        QPointer<QProgressBar> bar;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            ui::LongWorkWindow* window = ui::longWorkWindow();
            if (frmGaugeLoaded() && !bar) {
                bar = frmGauge()->Gauge1();
                QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
                    fullBar = fullBar || value >= bar->maximum();
                });
            }
            if (window->isVisible() && !window->cmdCancel()->isEnabled() &&
                window->lblCaption()->text() == u"The action is being stopped ... One moment, please.")
                saidStopping = true;
            if (!held || !window->isVisible() || !window->cmdCancel()->isEnabled() || heard) return;
            clickCancelAsAUser();
        });
        user.start(5);
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes).answerFile(path).answerMsgBox(ui::vbOK, [freeing] { freeing->messageShown = true; });
        w.mnuCompactDatabase()->trigger();
        user.stop();
        gCompactionPhaseHook = {};
        files::gFreeingLaterHook = {};
        QDeadlineTimer bound(test::kModalBoundMs);
        while (((elsewhere && freeing->begun == 0) || freeing->ended < freeing->begun) && !bound.hasExpired())
            QThread::msleep(5);

        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[2].text.toStdString(), "The action was cancelled, and nothing of it was kept.");
        EXPECT_TRUE(held) << "the work reached the phase";
        EXPECT_TRUE(heard) << "the Cancel reached the work there";
        EXPECT_LE(looksAfter, 1) << "the phase stopped at its next look";
        int latest = 0;
        for (const CompactPhase phase : seen) latest = std::max(latest, int(phase));
        EXPECT_EQ(latest, int(c.phase)) << "no later phase began";
        EXPECT_FALSE(ui::longWorkWindow()->isVisible()) << "the wait window is gone";
        EXPECT_EQ(saidStopping.load(), elsewhere) << "the window said the action was being stopped, its Cancel off";
        EXPECT_FALSE(fullBar) << "the bar never shows the work done";
        EXPECT_EQ(freeing->begun > 0, elsewhere) << "the copy's disk is freed on a thread of its own";
        EXPECT_EQ(freeing->afterTheMessage.load(), freeing->ended.load()) << "the message did not wait for it";
        EXPECT_EQ(hashOf(path), before) << "the file is as it was, byte for byte";
        EXPECT_EQ(hashOf(backup), backupBefore) << "and so is the earlier backup";
        EXPECT_EQ(workFilesBeside(path), QStringList()) << "nothing of the work is left beside the file";
        EXPECT_EQ(workFilesBeside(backup), QStringList());
    }
}
