// What the program's writers say and sweep at the edges: a text from
// elsewhere is named with the characters that show nothing or break the
// line by their codes; a refusal names its real cause and the folder or the
// disk that would not take the file; no sweep takes anything from a folder
// the program would refuse to write in; and a sync that takes long keeps
// the windows answering, with the wait window naming the file.
#include "platform/db/LongWork.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"
#include "platform/ui/EndSignals.h"
#include "platform/ui/LongWorkWindow.h"
#include "support/HeldAddressSpace.h"
#include "support/LongWorkWindow.h"
#include "support/ModalDialog.h"
#include "support/OwnDisk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kalto;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool ageAnHour(const QString& path)
{
    const time_t when = time(nullptr) - 3600;
    const timespec times[2] = {{when, 0}, {when, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Work on another thread that ends after `ms`.
struct Work {
    explicit Work(int ms) : ended(std::async(std::launch::async, [ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })) {}
    bool waitDone(int ms) { return ended.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready; }
    std::future<void> ended;
};

}  // namespace

TEST(CharactersShown, WhatShowsNothingOrBreaksTheLineIsShownByItsCode)
{
    const struct {
        QString text;
        const char* shown;
    } cases[] = {
        {QStringLiteral("P\t1"), "P<U+0009>1"},
        {QStringLiteral("Q\n1"), "Q<U+000A>1"},
        {QStringLiteral("R\r\n1"), "R<U+000D><U+000A>1"},
        {QStringLiteral("D1\x7F"), "D1<U+007F>"},
        {QStringLiteral(u"N\u00851"), "N<U+0085>1"},
        {QStringLiteral(u"\u200B"), "<U+200B>"},
        {QStringLiteral(u"a\u200Db"), "a<U+200D>b"},
        {QStringLiteral(u"\uFEFFP1"), "<U+FEFF>P1"},
        {QStringLiteral(u"P\u00AD1"), "P<U+00AD>1"},
        {QStringLiteral(u"P\u20281"), "P<U+2028>1"},
        {QStringLiteral(u"P\u3164"), "P<U+3164>"},
        {QString::fromUcs4(U"P\U000E0031"), "P<U+E0031>"},
        {QString(QChar(0xD800)) + QStringLiteral("1"), "<U+D800>1"},
        // What shows stays as it is.
        {QStringLiteral(u"Pl\u00E9 1 \u00A0\U0001F332"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CodePoints(c.text).toStdString());
        EXPECT_EQ(CharactersShown(c.text), c.shown ? QString::fromUtf8(c.shown) : c.text);
    }
    EXPECT_EQ(PathShown(QStringLiteral("/media/crew/plots\t2026.xml")), "/media/crew/plots<U+0009>2026.xml");
}

TEST(WriterWords, EachCauseNamesTheFolderOrTheDiskThatWouldNotTakeTheFile)
{
    const QString folder = QStringLiteral("/media/crew/STICK\x7F");
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOSPC, "there is not enough space left on the disk that holds its folder /media/crew/STICK<U+007F>"},
        {EDQUOT, "this account may store no more on the disk that holds its folder /media/crew/STICK<U+007F>"},
        {EACCES, "you do not have permission to write in its folder /media/crew/STICK<U+007F>"},
        {EROFS, "its folder /media/crew/STICK<U+007F> is on a disk that can only be read"},
        {EIO, "the disk that holds its folder /media/crew/STICK<U+007F> reported a fault while it was written"},
        {ENOENT, "its folder /media/crew/STICK<U+007F> does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(files::WriteFailureReason(c.error, folder).toStdString(), c.reason);
    }
}

// A disk that can only be read is said to be so, naming the folder, for a
// new file and one to replace alike, before anything is written: never as
// a permission the user lacks.
TEST(WriterWords, ADiskThatCanOnlyBeReadIsNamedSoNotAsAPermission)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a disk needs the superuser";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!test::RunInChildProcess(QStringLiteral("with a disk of its own"), 300000)) return;
    const QString stick = dir.filePath(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(stick));
    ASSERT_TRUE(test::MountOwnDisk(stick, 1 << 20));
    ASSERT_TRUE(writeFile(stick + QStringLiteral("/kept.csv"), "kept"));
    ASSERT_TRUE(test::MakeDiskReadOnly(stick));
    const QString reason = QStringLiteral("its folder %1 is on a disk that can only be read").arg(stick);
    EXPECT_EQ(files::FolderRefusal(stick), std::optional<QString>(reason));
    for (const QString& name : {QStringLiteral("kept.csv"), QStringLiteral("new.csv")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = stick + QLatin1Char('/') + name;
        EXPECT_EQ(files::ReplacementRefusal(path), std::optional<QString>(reason));
        files::WholeFile file(path);
        EXPECT_FALSE(file.open());
        EXPECT_EQ(file.failure(), QStringLiteral("The file %1 could not be written: %2.").arg(path, reason));
    }
    EXPECT_EQ(QDir(stick).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.csv"});
}

// Run by the superuser, whom permissions do not keep out, a sweep takes
// nothing from a folder its owner marked read-only: the program would
// refuse to write there, and so it removes nothing there either.
TEST(WriterWords, NoSweepTakesAnythingFromAFolderTheProgramMayNotWriteIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList left = {QStringLiteral(".comp_bkp.mdb.kalto-new"), QStringLiteral(".comp_bkp.mdb.kalto-new-journal"),
                              QStringLiteral(".plots.csv.1a2b3c4d.tmp")};
    for (const QString& name : left) {
        ASSERT_TRUE(writeFile(folder + QLatin1Char('/') + name, "left by a stopped run"));
        ASSERT_TRUE(ageAnHour(folder + QLatin1Char('/') + name));
    }
    const auto sweep = [&] {
        files::RemoveLeftOverUnlessHeld(folder + QStringLiteral("/.comp_bkp.mdb.kalto-new"));
        files::RemoveWriteLeftovers(folder + QStringLiteral("/plots.csv"));
        files::RemoveStaleFiles(folder, {QStringLiteral(".*.tmp")}, files::kStaleFileAge);
    };
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
    sweep();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
    // The same folder, writable again: what the stopped runs left goes.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    sweep();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A wait that no Cancel can stop (a file being saved to the disk): the wait
// window comes up at once saying what is happening, the windows answer
// meanwhile, Escape and the close box cancel nothing, and afterwards the
// window is as it was; an end of the program asked meanwhile comes after.
TEST(WriterWords, AWaitNoCancelCanStopNamesItsWorkAndGivesTheWindowBack)
{
    const test::LongWorkWindowInstalled installed;
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
    ui::LongWorkWindow* window = ui::longWorkWindow();
    ASSERT_TRUE(window);
    const QString topic = QStringLiteral("The file /media/crew/plots.xml is being saved to the disk");

    // Within a moment: nothing shows.
    {
        Work quick(20);
        db::longWorkWaitWithoutCancel(topic, [&](int ms) { return quick.waitDone(ms); });
        EXPECT_FALSE(window->isVisible());
    }

    // Longer: the window, modal, names the work; Escape and its close box
    // cancel nothing; an end asked meanwhile waits for the work, and the
    // window says so.
    QObject context;
    int ended = 0;
    bool endedDuringWait = false;
    bool inWait = false;
    ASSERT_TRUE(ui::onEndSignals(&context, [&] {
        ++ended;
        endedDuringWait = endedDuringWait || inWait;
    }));
    int ticks = 0;
    bool saidIt = true, cancelOffered = false, modal = true, endSaid = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window->isVisible()) return;
        if (++ticks == 3) {
            QTest::keyClick(window, Qt::Key_Escape);
            window->close();
            std::raise(SIGTERM);
        }
        const QString said = window->lblCaption()->text();
        saidIt = saidIt && (said == topic + QStringLiteral(" ... One moment, please.") ||
                            (ticks > 3 && said == topic + QStringLiteral(" ... One moment, please. Kalto will close once "
                                                                         "the file is on the disk.")));
        endSaid = said.endsWith(QStringLiteral(" Kalto will close once the file is on the disk."));
        cancelOffered = cancelOffered || window->cmdCancel()->isVisible();
        modal = modal && QApplication::activeModalWidget() == window;
    });
    watch.start();
    {
        Work slow(800);
        inWait = true;
        db::longWorkWaitWithoutCancel(topic, [&](int ms) { return slow.waitDone(ms); });
        inWait = false;
    }
    EXPECT_GE(ticks, 10) << "the windows answered while the work went on";
    EXPECT_TRUE(saidIt);
    EXPECT_TRUE(endSaid) << "the window said that the end waits for the work";
    EXPECT_FALSE(cancelOffered);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(window->isVisible()) << "it goes with the wait it came for";
    EXPECT_FALSE(db::longWorkCancelled()) << "Escape and the close box cancelled nothing";
    EXPECT_TRUE(test::waitFor([&] { return ended > 0; }, QStringLiteral("the end asked during the wait")));
    EXPECT_FALSE(endedDuringWait) << "the end waited for the work";

    // Up already for a long action, with its Cancel: back to its words and
    // its Cancel afterwards.
    db::endLongWorkAction();
    db::setLongWorkThreshold(0);
    db::longWorkCancelled();
    db::longWorkCancelled();
    ASSERT_TRUE(window->isVisible());
    const QString before = window->lblCaption()->text();
    ASSERT_TRUE(window->cmdCancel()->isVisible());
    {
        Work slow(400);
        db::longWorkWaitWithoutCancel(topic, [&](int ms) { return slow.waitDone(ms); });
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lblCaption()->text(), before);
    EXPECT_TRUE(window->cmdCancel()->isVisible());
    QTest::mouseClick(window->cmdCancel(), Qt::LeftButton);
    // Heard at the work's next look at the window.
    EXPECT_TRUE(test::waitFor([] { return db::longWorkCancelled(); }, QStringLiteral("its Cancel to stop the action again")));
    db::endLongWorkAction();
}
