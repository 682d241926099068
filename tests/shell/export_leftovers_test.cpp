// What an export cut off part way (a crash, a power cut) left beside its
// target, the hidden new file and its journal, goes at the next export to
// that target; nothing else of the folder is touched, however much it looks
// like a temporary of the program's, and the start touches nothing there.
#include "ShellFixture.h"
#include "platform/files/UserFiles.h"
#include "shell/NewDatabaseFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utime.h>

using namespace kalto;
using kalto::test::ShellTest;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

// A new database file as an export leaves it when cut off: a database with
// a journal beside it.
void leaveCutOffExport(const QString& folder, const QString& name)
{
    const QString path = folder + QStringLiteral("/.") + name + QStringLiteral(".kalto-new");
    {
        const db::DatabasePtr db = db::Database::open(path, true);
        db->execute(QStringLiteral("CREATE TABLE t (x)"));
        db->close();
    }
    writeFile(path + QStringLiteral("-journal"), QByteArray(512, '\x01'));
}

QStringList hiddenFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

}  // namespace

TEST(ExportLeftovers, TheNextExportOfAFileRemovesWhatACutOffExportOfItLeftAndNothingElse)
{
    test::TestInstall install;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto aged = [&](const QString& name, const QByteArray& bytes) {
        const QString path = writeFile(dir.filePath(name), bytes);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    };
    leaveCutOffExport(dir.path(), QStringLiteral("export.mdb"));
    leaveCutOffExport(dir.path(), QStringLiteral("other.mdb"));
    aged(QStringLiteral(".export.mdb.1a2b3c4d.tmp"), "PK\x03\x04");
    aged(QStringLiteral(".budget.deadbeef.tmp"), "PK\x03\x04");
    aged(QStringLiteral(".notes.kalto-new"), "mine");
    aged(QStringLiteral(".gone.mdb.kalto-new-journal"), QByteArray(512, '\x01'));
    aged(QStringLiteral(".notes"), "mine");

    NewDatabaseFile file(install.templatePath(), dir.filePath(QStringLiteral("export.mdb")));
    EXPECT_EQ(hiddenFiles(dir.path()),
              (QStringList{".budget.deadbeef.tmp", ".export.mdb.kalto-new", ".gone.mdb.kalto-new-journal", ".notes",
                           ".notes.kalto-new", ".other.mdb.kalto-new", ".other.mdb.kalto-new-journal"}));
    file.putInPlace();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("export.mdb"))));
}

TEST_F(ShellTest, TheStartLeavesTheHiddenFilesOfTheInstallFolderAlone)
{
    leaveCutOffExport(install.folder(), QStringLiteral("export.mdb"));
    writeFile(install.folder() + QStringLiteral("/.budget.deadbeef.tmp"), "PK\x03\x04");
    writeFile(install.folder() + QStringLiteral("/.notes.kalto-new"), "mine");
    const QStringList before = hiddenFiles(install.folder());
    ASSERT_EQ(before.size(), 4);
    start();
    EXPECT_EQ(hiddenFiles(install.folder()), before);
}

// Working folders of copies of the program that were killed during an
// import, and the unfinished reject logs of killed card imports, go at the
// next start once they are minutes old; a fresh one stays.
TEST_F(ShellTest, TheNextStartRemovesWorkingFoldersAndLogsOfKilledRuns)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto aged = [](const QString& path, qint64 seconds) {
        const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
        const utimbuf times{when, when};
        EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
    };
    for (const char* name : {"Kalto5-aB3dE6", "Kalto5-fresh1"}) {
        ASSERT_TRUE(QDir(temp.path()).mkdir(name));
        writeFile(temp.filePath(QStringLiteral("%1/import.mdb").arg(name)), QByteArray(4096, 'x'));
        writeFile(temp.filePath(QStringLiteral("%1/%2").arg(name, files::kTemporaryFolderLock)), {});
    }
    aged(temp.filePath("Kalto5-aB3dE6"), 3600);
    const QString log = install.systemFolder() + QStringLiteral("TabInEnv.err");
    writeFile(log, "the last run's log");
    aged(log, 3600);
    writeFile(log + QStringLiteral(".AbC123"), "cut off");
    aged(log + QStringLiteral(".AbC123"), 600);
    const QString running = install.systemFolder() + QStringLiteral("TabInVeg.err.Xy12Z9");
    writeFile(running, "being written");

    start();
    qputenv("TMPDIR", tmpBefore);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Kalto5-fresh1"});
    EXPECT_TRUE(QFile::exists(log)) << "the log itself stays";
    EXPECT_FALSE(QFile::exists(log + QStringLiteral(".AbC123")));
    EXPECT_TRUE(QFile::exists(running));
}
