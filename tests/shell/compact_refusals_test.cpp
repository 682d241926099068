// What a compaction may not replace or remove refuses it before the
// database is touched, whoever runs the program (the superuser too, whom
// permissions do not keep out), in words that say what stands in the way:
// a folder or a file its owner marked read-only (the database, the backup),
// or something lying under the name the compacted copy or the backup's copy
// is written at, or the compacted copy's journal, that is none of the
// program's own files (a link, another account's file) or that a
// compaction at work holds (called another program where the holder is not
// shown to be a copy of Kalto). The database stays as
// it was, byte for byte, the backup too, and nothing is put beside them.
#include "CompactedFiles.h"
#include "ShellFixture.h"

#include "platform/files/UserFiles.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "support/HeldAddressSpace.h"
#include "support/LockedByAnotherProgram.h"
#include "support/OwnDisk.h"
#include "support/PlainConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kalto;
using kalto::test::fileBytes;
using kalto::test::ShellTest;
using namespace kalto::test::compacted;

namespace {

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST_F(ShellTest, WhatACompactionMayNotReplaceOrRemoveRefusesItWhoeverRunsTheProgram)
{
    MdiForm& w = start();
    const QString system = install.systemFolder();
    const QString backup = system + QStringLiteral("comp_bkp.mdb");
    const QString backupCopy = system + QStringLiteral(".comp_bkp.mdb.kalto-new");
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(test::writeFileBytes(notes, "notes"));

    // Held: by a run of Kalto at work; HeldElsewhere: by another program.
    enum class Lying { Nothing, Link, AnotherAccounts, Held, HeldElsewhere };
    struct Case {
        const char* what;
        bool folderReadOnly = false;
        bool fileReadOnly = false;
        bool backupReadOnly = false;  // an earlier backup there, marked read-only
        Lying atCopy = Lying::Nothing;  // under the compacted copy's name
        Lying atBackupCopy = Lying::Nothing;  // under the backup's copy's name
        // How the reason ends the box, with the names of the folder, the
        // file, the compacted copy, the backup and the backup's copy.
        QString reason;
        Lying atCopyJournal = Lying::Nothing;  // under the name of the compacted copy's journal
    };
    const QString inTheWay =
        QStringLiteral(" lies where Kalto writes it and is not one of Kalto's own files: move it out of that folder and try again.");
    const Case cases[] = {
        {"a folder marked read-only", true, false, false, Lying::Nothing, Lying::Nothing,
         QStringLiteral("The database {file} cannot be compacted: its folder {folder} is marked read-only.")},
        {"the database marked read-only", false, true, false, Lying::Nothing, Lying::Nothing,
         QStringLiteral("The database {file} cannot be compacted: it is marked read-only.")},
        {"the backup marked read-only", false, false, true, Lying::Nothing, Lying::Nothing,
         QStringLiteral("The backup {backup} could not be written: it is marked read-only.")},
        {"a link under the compacted copy's name", false, false, false, Lying::Link, Lying::Nothing,
         QStringLiteral("The compacted copy of {file} could not be made: the file {copy}") + inTheWay},
        {"another account's file under the compacted copy's name", false, false, false, Lying::AnotherAccounts,
         Lying::Nothing, QStringLiteral("The compacted copy of {file} could not be made: the file {copy}") + inTheWay},
        {"the compacted copy of a compaction at work", false, false, false, Lying::Held, Lying::Nothing,
         QStringLiteral("The compacted copy of {file} could not be made: another copy of Kalto is compacting it.")},
        {"a link under the backup's copy's name", false, false, false, Lying::Nothing, Lying::Link,
         QStringLiteral("The backup {backup} could not be written: the file {backup copy}") + inTheWay},
        {"the backup's copy of a compaction at work", false, false, false, Lying::Nothing, Lying::Held,
         QStringLiteral("The backup {backup} could not be written: another copy of Kalto is writing it now.")},
        // Any program may lock a file: only a copy of Kalto is called one.
        {"a file another program holds under the compacted copy's name", false, false, false, Lying::HeldElsewhere,
         Lying::Nothing,
         QStringLiteral("The compacted copy of {file} could not be made: another program holds the file {copy}, which "
                        "lies where Kalto writes it: close that program, or move the file out of that folder, and try "
                        "again.")},
        {"a file another program holds under the backup's copy's name", false, false, false, Lying::Nothing,
         Lying::HeldElsewhere,
         QStringLiteral("The backup {backup} could not be written: another program holds the file {backup copy}, which "
                        "lies where Kalto writes it: close that program, or move the file out of that folder, and try "
                        "again.")},
        // The engine would play a journal there into the copy, or remove it.
        {"a link under the compacted copy's journal's name", false, false, false, Lying::Nothing, Lying::Nothing,
         QStringLiteral("The compacted copy of {file} could not be made: the file {copy}-journal") + inTheWay,
         Lying::Link},
        {"another account's journal beside the compacted copy", false, false, false, Lying::Nothing, Lying::Nothing,
         QStringLiteral("The compacted copy of {file} could not be made: the file {copy}-journal") + inTheWay,
         Lying::AnotherAccounts},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("season%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/season.mdb");
        ASSERT_TRUE(QFile::copy(makeFilledDatabase(install, QStringLiteral("made%1.mdb").arg(n), 40, 20), path));
        const QString shownFolder = QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath());
        const QString shownFile = QFileInfo(path).canonicalFilePath();
        const QString copy = QFileInfo(folder).canonicalFilePath() + QStringLiteral("/.season.mdb.kalto-compact");
        // What lies under a name, and what holds it meanwhile.
        std::vector<files::FileDescriptor> holders;
        std::vector<std::unique_ptr<test::LockedByAnotherProgram>> otherPrograms;
        const auto lay = [&](Lying lying, const QString& at) {
            switch (lying) {
            case Lying::Nothing: return true;
            case Lying::Link: return QFile::link(notes, at);
            case Lying::AnotherAccounts:
                return test::writeFileBytes(at, "theirs") && ::chown(QFile::encodeName(at).constData(), 65534, 65534) == 0;
            case Lying::Held:
                if (!test::writeFileBytes(at, "at work")) return false;
                holders.emplace_back(::open(QFile::encodeName(at).constData(), O_RDONLY | O_CLOEXEC));
                return ::flock(holders.back().fd(), LOCK_EX) == 0;
            case Lying::HeldElsewhere:
                if (!test::writeFileBytes(at, "at work")) return false;
                otherPrograms.push_back(std::make_unique<test::LockedByAnotherProgram>(at));
                return otherPrograms.back()->held();
            }
            return false;
        };
        if ((c.atCopy == Lying::AnotherAccounts || c.atBackupCopy == Lying::AnotherAccounts ||
             c.atCopyJournal == Lying::AnotherAccounts) &&
            ::geteuid() != 0)
            continue;
        ASSERT_TRUE(lay(c.atCopy, copy));
        ASSERT_TRUE(lay(c.atCopyJournal, copy + QStringLiteral("-journal")));
        ASSERT_TRUE(lay(c.atBackupCopy, backupCopy));
        if (c.backupReadOnly) {
            ASSERT_TRUE(test::writeFileBytes(backup, "earlier backup"));
            ASSERT_TRUE(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        const QByteArray bytes = fileBytes(path);
        const QByteArray backupBytes = fileBytes(backup);
        const QStringList beside = namesIn(folder);
        const QStringList systemBefore = namesIn(system);
        if (c.fileReadOnly) {
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        if (c.folderReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }

        ui::TestScript script;
        if (c.backupReadOnly) script.answerMsgBox(ui::vbYes);
        script.answerFile(path).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        const std::vector<ui::ShownBox> shown = script.shown();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text.toStdString(),
                  (kNotCompacted + QStringLiteral("\n\n") +
                   QString(c.reason)
                       .replace(QStringLiteral("{folder}"), shownFolder)
                       .replace(QStringLiteral("{file}"), shownFile)
                       .replace(QStringLiteral("{copy}"), copy)
                       .replace(QStringLiteral("{backup}"), QDir::toNativeSeparators(backup))
                       .replace(QStringLiteral("{backup copy}"), backupCopy))
                      .toStdString());
        EXPECT_TRUE(fileBytes(path) == bytes) << "the file is as it was, byte for byte";
        EXPECT_EQ(namesIn(folder), beside) << "nothing put beside it, nothing taken";
        EXPECT_TRUE(fileBytes(backup) == backupBytes) << "the backup is as it was";
        EXPECT_EQ(namesIn(system), systemBefore) << "nothing put beside the backup, nothing taken";
        EXPECT_TRUE(fileBytes(notes) == "notes") << "the file a link leads to is as it was";
        holders.clear();
        otherPrograms.clear();
        QFile::remove(backupCopy);
        QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(backup);
    }
}

// A disk without room for the backup is named by the folder it holds (the
// installation's system folder), with what the compaction needs there,
// before anything is written; the database's own disk, which has room, is
// not blamed.
TEST_F(ShellTest, ACompactionShortOfRoomNamesTheDiskThatIsShort)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a disk needs the superuser";
    if (!test::RunInChildProcess(QStringLiteral("with a small disk for the system folder"), 300000)) return;
    MdiForm& w = start();
    const QString path = makeFilledDatabase(install, QStringLiteral("season.mdb"), 3000, 3000);
    const QByteArray bytes = fileBytes(path);
    // The installation on a small disk of its own.
    const QString small = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_TRUE(test::MountOwnDisk(small, 64 * 1024));
    ASSERT_TRUE(QDir().mkpath(small + QStringLiteral("/system")));
    const QString installFolder = gInstallFolder;
    gInstallFolder = small + QStringLiteral("/");
    const auto back = qScopeGuard([&] { gInstallFolder = installFolder; });
    const QString backup = small + QStringLiteral("/system/comp_bkp.mdb");

    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    const std::vector<ui::ShownBox> shown = script.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              (kNotCompacted +
               QStringLiteral("\n\nThere is not enough space left on the disk that holds the folder %1: compacting "
                              "season.mdb needs about %2 MB free there for the backup %3, and 0 MB are free.")
                   .arg(small + QStringLiteral("/system"))
                   .arg(QFileInfo(path).size() / (1024 * 1024) + 1)
                   .arg(backup))
                  .toStdString());
    EXPECT_TRUE(fileBytes(path) == bytes) << "the database is as it was";
    EXPECT_EQ(QDir(small + QStringLiteral("/system")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A file that holds no database of this release is refused before anything
// is written, in words that say what it is: one of the older releases'
// engine (which only the imports read) is no damaged file, an empty file
// or a text is no database to be made into an empty one, and another
// program's database would take the place of the backup of the user's last
// compaction. The file and the earlier backup stay byte for byte, and
// nothing is said to have succeeded.
TEST_F(ShellTest, AFileHoldingNoDatabaseOfThisReleaseIsNotCompacted)
{
    MdiForm& w = start();
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    ASSERT_TRUE(QFile::copy(makeFilledDatabase(install, QStringLiteral("earlier.mdb"), 3, 3), backup));
    const QByteArray backupBytes = fileBytes(backup);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;  // {file} for the file's path
    };
    QFile jet(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/nwind.mdb"));
    ASSERT_TRUE(jet.open(QIODevice::ReadOnly));
    // A database another program made, none of whose tables is one of Kalto's.
    const QString birds = dir.filePath(QStringLiteral("made elsewhere"));
    {
        test::PlainConnection other(birds);
        ASSERT_EQ(other.run(QStringLiteral("CREATE TABLE birds (name TEXT, seen DATE); INSERT INTO birds VALUES "
                                           "('wren', '2004-06-01')")),
                  SQLITE_OK);
    }
    const Case cases[] = {
        {"older.mdb", jet.readAll(),
         QStringLiteral("The file {file} is a database of the older releases' database engine, which Kalto 5 reads "
                        "but does not write, so it cannot be compacted. Its projects can be imported with Import Kalto "
                        "3.0 or 4.2 of the project manager.")},
        {"empty.mdb", QByteArray(), QStringLiteral("The file {file} is empty: it holds no database to compact.")},
        {"notes.mdb", QByteArray("plot notes\n"), QStringLiteral("The file {file} is not a Kalto 5 database, so it cannot be compacted.")},
        {"birds.mdb", fileBytes(birds),
         QStringLiteral("This does not appear to be an Kalto database. The file {file} holds a database of another "
                        "program, none of whose tables is one of Kalto's, so it cannot be compacted.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(test::writeFileBytes(path, c.bytes));
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes).answerFile(path).answerMsgBox(ui::vbOK);
        w.mnuCompactDatabase()->trigger();
        EXPECT_EQ(script.failures(), 0);
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[2].text.toStdString(),
                  (kNotCompacted + QStringLiteral("\n\n") + QString(c.reason).replace(QStringLiteral("{file}"), path)).toStdString());
        EXPECT_TRUE(fileBytes(path) == c.bytes) << "the file is as it was";
        EXPECT_TRUE(fileBytes(backup) == backupBytes) << "the earlier backup is as it was";
        EXPECT_EQ(namesIn(dir.path()).filter(QLatin1String(c.name)), QStringList{QLatin1String(c.name)}) << "nothing beside it";
    }
}
