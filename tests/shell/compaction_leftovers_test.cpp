// What a compaction leaves on the disk: the files it makes (the hidden
// copy beside the database, the backup's copy in the system folder, and what
// the engine keeps beside them) go when it is given up, and what a stopped
// compaction left goes at the next start, opening and compaction, never a
// file a compaction at work holds or one the program did not make; and what
// it says is done is kept by the disk, its renames synced into their folders
// before the box says so.
#include "CompactedFiles.h"
#include "ShellFixture.h"

#include "platform/files/UserFiles.h"
#include "shell/Compaction.h"
#include "shell/FileFolders.h"
#include "support/FolderSyncs.h"
#include "support/HeldAddressSpace.h"
#include "support/KilledWriter.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace kalto;
using kalto::test::fileBytes;
using kalto::test::ShellTest;
using namespace kalto::test::compacted;

// A compaction killed after writing its copy leaves that copy, as large as
// the database, hidden beside it; opening the database removes it, and so
// does the next compaction.
TEST_F(ShellTest, TheHiddenCopyOfAKilledCompactionIsRemoved)
{
    MdiForm& w = start();
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    const auto leftovers = [&](const QString& path) {
        return QDir(QFileInfo(path).absolutePath())
            .entryList({QStringLiteral(".") + QFileInfo(path).fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    };
    for (const bool byOpening : {true, false}) {
        SCOPED_TRACE(byOpening ? "opening" : "compacting");
        const QString path = makeFilledDatabase(install, byOpening ? QStringLiteral("opened.mdb") : QStringLiteral("again.mdb"), 60, 30);
        EXPECT_THROW(CompactDatabaseFile(path, backup,
                                         [](CompactStep step) {
                                             if (step == CompactStep::Verified) throw SimulatedKill{};
                                         }),
                     SimulatedKill);
        ASSERT_EQ(leftovers(path).size(), 1u) << "the killed compaction left its copy";
        ui::TestScript script;
        if (byOpening) {
            script.answerFile(path);
            w.mnuOpenDatabase()->trigger();
            EXPECT_EQ(gUserDatabasePath, path);
        } else {
            EXPECT_TRUE(CompactDatabaseFile(path, backup).ok);
        }
        EXPECT_TRUE(leftovers(path).isEmpty()) << leftovers(path).join(' ').toStdString();
    }
}

// A compaction killed while it writes its copy leaves that copy, as large
// as the database, and the engine's journal beside the database. The next
// start removes them from the folder a database was last chosen in, and the
// next compaction from its own folder, however young; one a running
// compaction holds and files of other names stay.
TEST_F(ShellTest, WhatAKilledCompactionLeftIsRemovedAtTheNextStartOrCompaction)
{
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    for (const char* folder : {"a", "b"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    const QString path = dir.filePath(QStringLiteral("a/season.mdb"));
    ASSERT_TRUE(QFile::copy(makeFilledDatabase(install, QStringLiteral("season.mdb"), 15000, 15000), path));
    const QString data = contents(path);
    const QString copy = dir.filePath(QStringLiteral("a/.season.mdb.kalto-compact"));
    const QString journal = copy + QStringLiteral("-journal");
    const bool killed = test::KilledWhileWriting(
        {path, backup},
        [](const QStringList& given, const std::function<void()>& stopHere) {
            const QString writing = QFileInfo(given[0]).absolutePath() + QStringLiteral("/.season.mdb.kalto-compact");
            CompactDatabaseFile(given[0], given[1], {}, [&](double) {
                if (QFileInfo::exists(writing + QStringLiteral("-journal")) && QFileInfo(writing).size() > 0) stopHere();
                // Reports come at most every 40 ms: held longer here, the
                // work reports at each look of the engine, so that the copy,
                // however fast, is seen part way.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            });
        },
        QStringLiteral("the compaction"));
    if (!killed) return;
    ASSERT_TRUE(QFileInfo::exists(copy) && QFileInfo::exists(journal)) << "the killed compaction left its copy and journal";
    EXPECT_EQ(contents(path), data) << "the database itself was not touched";

    // The same leftovers of a compaction in the other folder; and what stays.
    const QString otherCopy = dir.filePath(QStringLiteral("b/.other.mdb.kalto-compact"));
    ASSERT_TRUE(QFile::copy(copy, otherCopy) && QFile::copy(journal, otherCopy + QStringLiteral("-journal")));
    const QString fresh = dir.filePath(QStringLiteral("a/.fresh.mdb.kalto-compact"));
    const QString held = dir.filePath(QStringLiteral("a/.held.mdb.kalto-compact"));
    const QString notOurs = dir.filePath(QStringLiteral("a/notes.kalto-compact"));
    for (const QString& file : {fresh, held, notOurs}) ASSERT_TRUE(test::writeFileBytes(file, "x"));
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    // The folder of the last database chosen, as the file dialog keeps it.
    RememberFolder(file_kind::kDatabase, path);

    const auto hidden = [&](const char* folder) {
        QStringList names = QDir(dir.filePath(QLatin1String(folder))).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    MdiForm& w = start();
    EXPECT_EQ(hidden("a"), (QStringList{".held.mdb.kalto-compact", "notes.kalto-compact", "season.mdb"}));
    ::close(holder);

    const QString other = dir.filePath(QStringLiteral("b/other.mdb"));
    ASSERT_TRUE(QFile::copy(install.newUserDatabase(QStringLiteral("other.mdb")), other));
    ui::TestScript script;
    script.answerFile(other).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text, compactedWords(other));
    EXPECT_EQ(hidden("b"), QStringList{"other.mdb"});
}


// A compaction killed while it writes its backup leaves the backup's copy,
// as large as the database, hidden in the installation's system folder,
// here with a journal beside it as the engine leaves one. The next start
// removes both, and so does the next opening of any database; the earlier
// backup stays as it was, and so does what lies under that name and is not
// what a stopped compaction left: one a compaction at work holds, a link,
// another account's file.
TEST_F(ShellTest, TheBackupsCopyAKilledCompactionLeftGoesAtTheNextStartAndOpening)
{
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    const QString copy = install.systemFolder() + QStringLiteral(".comp_bkp.mdb.kalto-new");
    const QString journal = copy + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(makeFilledDatabase(install, QStringLiteral("earlier.mdb"), 2, 2), backup));
    const QByteArray earlier = fileBytes(backup);
    const QString path = makeFilledDatabase(install, QStringLiteral("season.mdb"), 3000, 3000);
    const QString data = contents(path);
    const bool killed = test::KilledWhileWriting(
        {path, backup},
        [](const QStringList& given, const std::function<void()>& stopHere) {
            const QString writing = QFileInfo(given[1]).absolutePath() + QStringLiteral("/.comp_bkp.mdb.kalto-new");
            // Looked at again once the copy is whole, before it is synced.
            gCompactionPhaseHook = [&](CompactPhase phase) {
                if (phase == CompactPhase::Backup && QFileInfo(writing).size() > 0) stopHere();
            };
            CompactDatabaseFile(given[0], given[1]);
        },
        QStringLiteral("the compaction's backup"));
    if (!killed) return;
    ASSERT_EQ(QFileInfo(copy).size(), QFileInfo(path).size()) << "the killed compaction left the backup's copy";
    EXPECT_TRUE(fileBytes(backup) == earlier) << "and the earlier backup as it was";
    EXPECT_EQ(contents(path), data) << "and the database";
    const QByteArray left = fileBytes(copy);
    const QString kept = dir.filePath(QStringLiteral("kept.mdb"));
    ASSERT_TRUE(QFile::rename(copy, kept));
    const QString linked = dir.filePath(QStringLiteral("linked.txt"));
    ASSERT_TRUE(test::writeFileBytes(linked, "notes"));
    const QString opened = makeFilledDatabase(install, QStringLiteral("opened.mdb"), 2, 2);
    const QStringList others = QDir(install.systemFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_FALSE(others.contains(QFileInfo(copy).fileName()));

    enum class Lying { StoppedCompactions, Held, Link, AnotherAccounts };
    struct Case {
        const char* what;
        Lying lying;
        bool goes;
        // The system folder marked read-only by its owner: run by the
        // superuser, whom that does not keep out, the program would refuse
        // to compact into it, and so takes nothing from it either.
        bool folderReadOnly = false;
    };
    const Case cases[] = {{"what the stopped compaction left", Lying::StoppedCompactions, true},
                          {"a copy a compaction at work holds", Lying::Held, false},
                          {"a link", Lying::Link, false},
                          {"another account's file", Lying::AnotherAccounts, false},
                          {"what the stopped compaction left in a folder marked read-only", Lying::StoppedCompactions,
                           false, true}};
    const QByteArray systemFolder = QFile::encodeName(install.systemFolder());
    for (const bool atStart : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(atStart ? "start-up, " : "opening, ") + c.what);
            // Others than the superuser could not start the program there.
            if (c.folderReadOnly && ::geteuid() != 0) continue;
            files::FileDescriptor holder;
            switch (c.lying) {
            case Lying::StoppedCompactions:
                ASSERT_TRUE(QFile::copy(kept, copy) && test::writeFileBytes(journal, left.left(512)));
                break;
            case Lying::Held:
                ASSERT_TRUE(QFile::copy(kept, copy));
                holder = files::FileDescriptor(::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC));
                ASSERT_EQ(::flock(holder.fd(), LOCK_EX), 0);
                break;
            case Lying::Link: ASSERT_TRUE(QFile::link(linked, copy)); break;
            case Lying::AnotherAccounts:
                ASSERT_TRUE(QFile::copy(kept, copy));
                if (::geteuid() != 0 || ::chown(QFile::encodeName(copy).constData(), 65534, 65534) != 0) {
                    QFile::remove(copy);
                    continue;
                }
                break;
            }
            if (c.folderReadOnly) {
                ASSERT_EQ(::chmod(systemFolder.constData(), 0555), 0);
            }
            if (atStart) {
                main.reset();
                test::ResetShellState();
                start();
            } else {
                if (!main) start();
                const std::vector<ui::ShownBox> shown = test::openThroughTheMenu(*main, opened, 0);
                EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
                EXPECT_EQ(gUserDatabasePath, opened);
            }
            ::chmod(systemFolder.constData(), 0755);
            EXPECT_EQ(QFileInfo(copy).exists() || QFileInfo(copy).isSymLink(), !c.goes);
            EXPECT_EQ(QFileInfo::exists(journal), c.folderReadOnly);
            EXPECT_TRUE(fileBytes(backup) == earlier) << "the earlier backup is as it was";
            QStringList left = others;
            if (!c.goes) left << QFileInfo(copy).fileName();
            if (c.folderReadOnly) left << QFileInfo(journal).fileName();
            left.sort();
            EXPECT_EQ(QDir(install.systemFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name).join(u' '),
                      left.join(u' '))
                << "nothing else of the system folder is touched";
            EXPECT_TRUE(fileBytes(linked) == "notes");
            QFile::remove(copy);
            QFile::remove(journal);
        }
    }
    EXPECT_EQ(contents(path), data);
}

// A compaction says it succeeded only once the disk keeps what it did: the
// folder of each file renamed into place (the backup into the system
// folder, then the compacted copy over the database) is synced after its
// rename and before the box says so, as the calls the program makes of the
// system show. Where the disk does not confirm the database's folder,
// success is not said, and the box says what is where.
TEST_F(ShellTest, ACompactionIsSaidDoneOnlyOnceItsFoldersKeepItsRenames)
{
    if (test::kAddressSanitizer) GTEST_SKIP() << "no library is preloaded before the sanitizer's own";
    const QString log = dir.filePath(QStringLiteral("syncs.log"));
    const QString failing = dir.filePath(QStringLiteral("failing.txt"));
    if (!test::RunInChildProcess(QStringLiteral("with its renames and syncs written down"), 300000,
                                 test::FolderSyncsWrittenDown(log, failing)))
        return;
    ASSERT_TRUE(test::FolderSyncsAreWrittenDown());
    // In the child: the parent's files, named by its variables.
    const QString written = qEnvironmentVariable("KALTO5_SYNC_LOG");
    const QString failControl = qEnvironmentVariable("KALTO5_SYNC_FAIL");
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("season.mdb"), 200, 20);
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString systemFolder = QFileInfo(install.systemFolder()).canonicalFilePath();
    const QString data = contents(path);
    for (const bool folderFails : {false, true}) {
        SCOPED_TRACE(folderFails ? "the disk does not confirm the database's folder" : "the disk keeps both");
        QFile::remove(backup);
        QFile::remove(written);
        // Once the backup is written: the database's folder is not kept.
        if (folderFails)
            gCompactionPhaseHook = [&](CompactPhase phase) {
                if (phase == CompactPhase::Backup) (void)test::writeFileBytes(failControl, folder.toUtf8());
            };
        ui::TestScript script;
        script.answerFile(path).answerMsgBox(ui::vbOK, [&] {
            QFile said(written);
            if (said.open(QIODevice::Append)) said.write("said\n");
        });
        w.mnuCompactDatabase()->trigger();
        gCompactionPhaseHook = {};
        QFile::remove(failControl);
        ASSERT_EQ(script.shown().size(), 2u);

        const QStringList lines = test::FolderSyncLines(written);
        const auto first = [&](const std::function<bool(const QString&)>& is, qsizetype from = 0) {
            for (qsizetype i = from; i < lines.size(); ++i)
                if (is(lines[i])) return i;
            return qsizetype(-1);
        };
        const qsizetype backupPlaced = first([](const QString& l) {
            return l.startsWith(QLatin1String("rename ")) && l.contains(QLatin1String("/.comp_bkp.mdb.kalto-new "));
        });
        const qsizetype filePlaced = first([](const QString& l) {
            return l.startsWith(QLatin1String("rename ")) && l.contains(QLatin1String("/.season.mdb.kalto-compact "));
        });
        const qsizetype said = first([](const QString& l) { return l == u"said"; });
        ASSERT_TRUE(backupPlaced >= 0 && filePlaced > backupPlaced && said > filePlaced) << lines.join(u'\n').toStdString();
        const auto syncOf = [](const QString& path) {
            return std::function<bool(const QString&)>([path](const QString& l) { return l == QStringLiteral("fsync ") + path; });
        };
        const qsizetype backupKept = first(syncOf(systemFolder), backupPlaced);
        EXPECT_TRUE(backupKept > backupPlaced && backupKept < filePlaced) << "the system folder is synced after the "
                                                                            "backup's rename:\n"
                                                                         << lines.join(u'\n').toStdString();
        const qsizetype fileKept = first(syncOf(folder), filePlaced);
        EXPECT_TRUE(fileKept > filePlaced && fileKept < said) << "the database's folder is synced after its rename:\n"
                                                              << lines.join(u'\n').toStdString();
        EXPECT_EQ(contents(path), data);
        if (!folderFails) {
            EXPECT_EQ(script.shown()[1].text.toStdString(), compactedWords(path).toStdString());
            continue;
        }
        EXPECT_EQ(script.shown()[1].text.toStdString(),
                  (kNotCompacted + QStringLiteral("\n\nThe compacted copy took the place of %1, but the disk did not "
                                                  "confirm that it was kept: %2. The backup %3 holds %1 as it was before.")
                                       .arg(QFileInfo(path).canonicalFilePath(),
                                            QStringLiteral("the disk that holds its folder %1 reported a fault while "
                                                           "it was written")
                                                .arg(folder),
                                            backup))
                      .toStdString());
    }
}
