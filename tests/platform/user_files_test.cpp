// What the readers of chosen files refuse before opening, and the program's
// working folders and left-behind files: what is swept and what is kept.
#include "platform/files/UserFiles.h"
#include "support/NamedPipe.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

using namespace kalto;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Sets a file's or folder's last change `seconds` back.
void ageBy(const QString& path, qint64 seconds)
{
    const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
}

// A socket file at `path`, as a running program leaves one.
bool makeSocket(const QString& path, int* fd)
{
    *fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (*fd < 0 || size_t(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return ::bind(*fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// The system's temporary folder pointed at a folder of the test's own
// while an object lives.
class OwnTemporaryFolder {
public:
    OwnTemporaryFolder() : m_before(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_dir.path())); }
    ~OwnTemporaryFolder() { qputenv("TMPDIR", m_before); }
    QString path() const { return m_dir.path(); }
    QStringList folders() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
};

}  // namespace

TEST(UserFiles, OnlyOrdinaryFilesAreReadAndOthersAreRefusedByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ordinary = dir.filePath("plots.xlsx");
    writeFile(ordinary, "PK\x03\x04");
    const QString link = dir.filePath("link.xlsx");
    ASSERT_TRUE(QFile::link(ordinary, link));
    test::NamedPipe pipe(dir.filePath("pipe.xlsx"));
    ASSERT_TRUE(pipe.made());
    const QString pipeLink = dir.filePath("pipe-link.xlsx");
    ASSERT_TRUE(QFile::link(pipe.path(), pipeLink));
    const QString folder = dir.filePath("folder.xlsx");
    ASSERT_TRUE(QDir().mkdir(folder));
    int socketFd = -1;
    const QString socket = dir.filePath("s.env");
    ASSERT_TRUE(makeSocket(socket, &socketFd));

    const struct {
        QString path;
        const char* kind;  // nullptr: read
    } cases[] = {
        {ordinary, nullptr},
        {link, nullptr},
        {dir.filePath("missing.xlsx"), nullptr},  // the reader's own words say it is missing
        {pipe.path(), "a named pipe"},
        {pipeLink, "a named pipe"},
        {folder, "a folder"},
        {QStringLiteral("/dev/null"), "a device"},
        {socket, "a socket"},
    };
    const test::NamedPipe::Guard guard(pipe, QStringLiteral("the check of the named pipe"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::optional<QString> refusal = files::NotOrdinaryFile(c.path);
        QFile file;
        QString why;
        const bool opened = files::OpenOrdinaryFile(file, c.path, &why);
        if (!c.kind) {
            EXPECT_FALSE(refusal);
            EXPECT_EQ(opened, QFile::exists(c.path));
            if (opened) EXPECT_EQ(file.readAll(), QByteArray("PK\x03\x04"));
            else EXPECT_TRUE(why.startsWith(QStringLiteral("The file %1 could not be read: ").arg(c.path)));
            continue;
        }
        const QString expected =
            QStringLiteral("The file %1 cannot be read: it is %2, not an ordinary file.").arg(c.path, c.kind);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->toStdString(), expected.toStdString());
        EXPECT_FALSE(opened);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(why.toStdString(), expected.toStdString());
    }
    ::close(socketFd);
}

// The files the engine opens beside a database of its own accord: one that
// is no ordinary file is named, looked at only (opening a named pipe would
// wait for a writer); a link to what is no ordinary file is named by what it
// leads to, and a link to an ordinary file as a link, which the engine does
// not open beside a database. The chosen database may be a link: its
// companions are those beside the file it leads to.
TEST(UserFiles, WhatTheEngineWouldOpenBesideADatabaseIsLookedAtNotOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString database = dir.filePath("plots.mdb");
    writeFile(database, "SQLite format 3");
    const QString chosenLink = dir.filePath("chosen.mdb");
    ASSERT_TRUE(QFile::link(database, chosenLink));
    test::NamedPipe pipe(dir.filePath("elsewhere"));
    ASSERT_TRUE(pipe.made());
    const QString journalCopy = dir.filePath("kept");
    writeFile(journalCopy, "journal");
    int socketFd = -1;
    ASSERT_TRUE(makeSocket(dir.filePath("plots.mdb-wal"), &socketFd));
    const auto clear = [&] {
        for (const char* suffix : {"-journal", "-shm"}) {
            const QString companion = database + QLatin1String(suffix);
            QFile::remove(companion);
            QDir().rmdir(companion);
        }
    };

    struct Case {
        const char* what;
        const char* companion;
        std::function<bool(const QString&)> make;
        const char* kind;  // nullptr: let through
    };
    const Case cases[] = {
        {"a named pipe", "-journal", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         "a named pipe"},
        {"a folder", "-journal", [](const QString& at) { return QDir().mkdir(at); }, "a folder"},
        {"a link to a named pipe", "-journal", [&](const QString& at) { return QFile::link(pipe.path(), at); }, "a named pipe"},
        {"a link to a device", "-shm", [](const QString& at) { return QFile::link(QStringLiteral("/dev/null"), at); },
         "a device"},
        {"a link to an ordinary file", "-journal", [&](const QString& at) { return QFile::link(journalCopy, at); }, "a link"},
        {"a link to nothing", "-shm", [&](const QString& at) { return QFile::link(dir.filePath("gone"), at); }, "a link"},
        {"an ordinary file", "-journal", [&](const QString& at) { return QFile::copy(journalCopy, at); }, nullptr},
    };
    const test::NamedPipe::Guard guard(pipe, QStringLiteral("the look at the files beside a database"));
    // The socket stands beside the file throughout: it is named first of all.
    const QString socketRefusal = QStringLiteral("The file %1-wal cannot be read: it is a socket, not an ordinary file.").arg(database);
    EXPECT_EQ(files::NotOrdinaryDatabaseFile(database).value_or(QString()).toStdString(), socketRefusal.toStdString());
    ::close(socketFd);
    QFile::remove(database + "-wal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const QString companion = database + QLatin1String(c.companion);
        ASSERT_TRUE(c.make(companion));
        for (const QString& chosen : {database, chosenLink}) {
            const std::optional<QString> refusal = files::NotOrdinaryDatabaseFile(chosen);
            if (!c.kind) {
                EXPECT_FALSE(refusal) << refusal->toStdString();
                continue;
            }
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->toStdString(), QStringLiteral("The file %1 cannot be read: it is %2, not an ordinary file.")
                                                  .arg(companion, c.kind)
                                                  .toStdString());
        }
    }
    clear();
    // Beside the link itself the engine keeps nothing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(chosenLink + "-journal").constData(), 0600), 0);
    EXPECT_FALSE(files::NotOrdinaryDatabaseFile(chosenLink));
}

TEST(UserFiles, AWorkingFolderIsLockedWhileInUseAndGoesWithItsObject)
{
    const OwnTemporaryFolder temp;
    QString made;
    {
        files::TemporaryFolder folder;
        ASSERT_TRUE(folder.isValid()) << folder.errorString().toStdString();
        made = folder.path();
        EXPECT_TRUE(QFileInfo(made).fileName().startsWith("Kalto5-"));
        EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        writeFile(folder.filePath("import.mdb"), "x");
        // Another copy of the program finds it in use however old it looks.
        ageBy(made, 3600);
        files::RemoveStaleTemporaryFolders();
        EXPECT_TRUE(QFileInfo::exists(folder.filePath("import.mdb")));
    }
    EXPECT_FALSE(QFileInfo::exists(made));
}

TEST(UserFiles, StaleWorkingFoldersOfEndedCopiesAreSweptAndOthersKept)
{
    const OwnTemporaryFolder temp;
    const auto folderAt = [&](const QString& name, bool withLock, qint64 age) {
        const QString path = temp.path() + "/" + name;
        EXPECT_TRUE(QDir().mkdir(path));
        writeFile(path + "/import.mdb", QByteArray(4096, 'x'));
        if (withLock) writeFile(path + "/" + files::kTemporaryFolderLock, {});
        ageBy(path, age);
        return path;
    };
    folderAt("Kalto5-aB3dE6", true, 3600);    // killed during an import: swept
    folderAt("Kalto5-Zz9Yy8", false, 3600);   // no lock file: not the program's, kept
    folderAt("Kalto5-fresh1", true, 30);      // just made by a copy starting its work: kept
    const QString held = folderAt("Kalto5-held22", true, 3600);
    folderAt("Kalto5-toolong", true, 3600);   // not a name the program makes: kept
    folderAt("Other-aB3dE6", true, 3600);     // another program's: kept
    // A running copy holds its lock, through an open file of its own.
    const int lock = ::open(QFile::encodeName(held + "/" + files::kTemporaryFolderLock).constData(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    // Making a working folder, as every import does, sweeps first.
    {
        files::TemporaryFolder next;
        ASSERT_TRUE(next.isValid());
        QStringList expected{QStringLiteral("Kalto5-Zz9Yy8"), QStringLiteral("Kalto5-fresh1"),
                             QStringLiteral("Kalto5-held22"),  QStringLiteral("Kalto5-toolong"),
                             QStringLiteral("Other-aB3dE6"),   QFileInfo(next.path()).fileName()};
        expected.sort();
        EXPECT_EQ(temp.folders(), expected);
    }
    ::close(lock);
    // Once its copy has ended, the held one goes at the next sweep.
    files::RemoveStaleTemporaryFolders();
    EXPECT_EQ(temp.folders(), (QStringList{QStringLiteral("Kalto5-Zz9Yy8"), QStringLiteral("Kalto5-fresh1"),
                                           QStringLiteral("Kalto5-toolong"), QStringLiteral("Other-aB3dE6")}));
}

TEST(UserFiles, StaleFilesGoUnlessLockedOrRecent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        qint64 age;
        bool locked;
        bool kept;
    } cases[] = {
        {".x.xlsx.1a2b3c4d.tmp", 600, false, false},
        {".y.xlsx.1a2b3c4d.tmp", 30, false, true},    // an export writing it now
        {".z.xlsx.1a2b3c4d.tmp", 600, true, true},    // held by its writer
        {"z.xlsx", 600, false, true},                 // matches no pattern
    };
    std::vector<int> locks;
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, "PK");
        ageBy(path, c.age);
        if (c.locked) {
            locks.push_back(::open(QFile::encodeName(path).constData(), O_RDONLY));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
        }
    }
    files::RemoveStaleFiles(dir.path(), {QStringLiteral(".*.tmp")}, files::kStaleFileAge);
    for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), c.kept) << c.name;
    for (const int fd : locks) ::close(fd);
}
