#include "platform/files/UserFiles.h"

#include "platform/text/CharactersShown.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace kalto::files {

namespace {

// A working folder untouched this long, with no lock held, belongs to a
// copy of the program that is gone.
constexpr std::chrono::seconds kStaleFolderAge{10 * 60};

QString refusalFor(const QString& path, mode_t mode)
{
    QString kind;
    if (S_ISFIFO(mode)) kind = QStringLiteral("a named pipe");
    else if (S_ISDIR(mode)) kind = QStringLiteral("a folder");
    else if (S_ISCHR(mode) || S_ISBLK(mode)) kind = QStringLiteral("a device");
    else if (S_ISSOCK(mode)) kind = QStringLiteral("a socket");
    else if (S_ISLNK(mode)) kind = QStringLiteral("a link");
    else kind = QStringLiteral("something else");
    return QStringLiteral("The file %1 cannot be read: it is %2, not an ordinary file.").arg(path, kind);
}

// Opens without waiting: a named pipe put in the file's place after it was
// looked at opens at once, and is then seen for what it is.
int openWithoutWaiting(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool olderThan(const struct stat& st, std::chrono::seconds age)
{
    return qint64(st.st_mtime) < QDateTime::currentSecsSinceEpoch() - qint64(age.count());
}

// Less free space than this is a full disk to anyone writing a file.
constexpr qint64 kNearlyFull = 1 << 20;

QString diskFull(const QString& named)
{
    return QStringLiteral("there is not enough space left on the disk that holds its folder %1").arg(named);
}

}  // namespace

QString TooLargeReason() { return QStringLiteral("it would be larger than the largest file the program may write"); }

namespace {

enum class Cause { DiskFull, TooLarge, Unknown };

// What the disk and the limits show now, for a failed step that gave no
// system error number.
Cause causeNow(const QString& folder)
{
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < kNearlyFull) return Cause::DiskFull;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return Cause::TooLarge;
    return Cause::Unknown;
}

}  // namespace

QString WriteFailureReason(int systemError, const QString& folder)
{
    const QString named = FolderShown(folder);
    switch (systemError) {
    case ENOSPC: return diskFull(named);
    case EDQUOT: return QStringLiteral("this account may store no more on the disk that holds its folder %1").arg(named);
    case EFBIG: return TooLargeReason();
    case EACCES:
    case EPERM: return QStringLiteral("you do not have permission to write in its folder %1").arg(named);
    case EROFS: return QStringLiteral("its folder %1 is on a disk that can only be read").arg(named);
    case EIO: return QStringLiteral("the disk that holds its folder %1 reported a fault while it was written").arg(named);
    case ENOENT:
    case ENOTDIR: return QStringLiteral("its folder %1 does not exist").arg(named);
    case 0: break;
    default: return QString::fromLocal8Bit(std::strerror(systemError)).toLower();
    }
    switch (causeNow(folder)) {
    case Cause::DiskFull: return diskFull(named);
    case Cause::TooLarge: return TooLargeReason();
    case Cause::Unknown: break;
    }
    return QStringLiteral("the disk that holds its folder %1 did not take all of it").arg(named);
}

bool DiskFullNow(const QString& folder) { return causeNow(folder) == Cause::DiskFull; }

QString FolderShown(const QString& folder)
{
    return PathShown(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

std::optional<QString> FolderRefusal(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return WriteFailureReason(ENOENT, folder);
    struct statvfs disk {};
    if (::statvfs(name.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0)
        return WriteFailureReason(EROFS, folder);
    // Its owner's mark holds for the superuser too, whom permissions do not keep out.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return QStringLiteral("its folder %1 is marked read-only").arg(FolderShown(folder));
    if (::access(name.constData(), W_OK | X_OK) != 0) return WriteFailureReason(errno == EROFS ? EROFS : EACCES, folder);
    return std::nullopt;
}

bool TooLargeToWrite(int systemError, const QString& folder)
{
    if (systemError != 0) return systemError == EFBIG;
    return causeNow(folder) == Cause::TooLarge;
}

std::optional<QString> NotOrdinaryFile(const QString& path)
{
    struct stat st {};
    // A device is not even opened: opening some of them acts on them.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) return refusalFor(path, st.st_mode);
    const int fd = openWithoutWaiting(path, O_RDONLY);
    if (fd < 0) return std::nullopt;
    std::optional<QString> refusal;
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) refusal = refusalFor(path, st.st_mode);
    ::close(fd);
    return refusal;
}

std::optional<QString> NotOrdinaryDatabaseFile(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    QStringList looked{path};
    for (const char* suffix : kEngineCompanions) looked << (real.isEmpty() ? path : real) + QLatin1String(suffix);
    for (const QString& file : looked) {
        struct stat st {};
        // Only looked at: the engine opens them itself, and a file opened
        // here and closed would let go of the engine's locks on it.
        if (::stat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode)) return refusalFor(file, st.st_mode);
        // What a link beside the file leads to is said above; one to an
        // ordinary file (or to nothing) the engine will not open.
        if (file != path && ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refusalFor(file, st.st_mode);
    }
    return std::nullopt;
}

int CopyFileRange(int from, int to, qint64 at, qint64 length, const std::function<bool()>& cancelled)
{
    constexpr qint64 kStep = qint64(64) << 20;
    std::vector<char> buffer;
    off_t in = off_t(at);
    off_t out = off_t(at);
    const off_t end = off_t(at + length);
    while (in < end) {
        if (cancelled && cancelled()) return ECANCELED;
        const size_t step = size_t(std::min<qint64>(kStep, end - in));
        ssize_t n = -1;
        if (buffer.empty()) {
            n = ::copy_file_range(from, &in, to, &out, step, 0);
            // Between file systems, or where the system cannot, the bytes
            // pass through here.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                buffer.resize(size_t(1) << 20);
                continue;
            }
        } else {
            n = ::pread(from, buffer.data(), std::min(step, buffer.size()), in);
            if (n > 0) {
                // A write that takes less than all has met a full disk.
                const ssize_t written = ::pwrite(to, buffer.data(), size_t(n), out);
                if (written != n) return written < 0 ? errno : ENOSPC;
                in += n;
                out += n;
            }
        }
        if (n < 0) return errno;
        if (n == 0) break;
    }
    return 0;
}

int CopyFileData(int from, int to, const std::function<bool()>& cancelled, bool sync)
{
    // A file system that keeps copies as shared blocks makes one at once;
    // else in steps, so that a Cancel is heard.
    if (::ioctl(to, FICLONE, from) != 0) {
        struct stat st {};
        if (::fstat(from, &st) != 0) return errno;
        if (const int error = CopyFileRange(from, to, 0, qint64(st.st_size), cancelled); error != 0) return error;
    }
    if (cancelled && cancelled()) return ECANCELED;
    return sync ? SyncFileData(to, cancelled) : 0;
}

int SyncFileData(int fd, const std::function<bool()>& cancelled)
{
    const auto stopped = [&] { return cancelled && cancelled(); };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    constexpr off_t kStep = off_t(32) << 20;
    for (off_t at = 0; at < st.st_size; at += kStep) {
        if (stopped()) return ECANCELED;
        // Written and waited for one step at a time; the sync below then
        // finds little left but the file's own record.
        if (::sync_file_range(fd, at, kStep,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
            if (errno == ESPIPE || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
            return errno;
        }
    }
    if (stopped()) return ECANCELED;
    return ::fsync(fd) == 0 ? 0 : errno;
}

namespace {

bool writableByItsMarks(const QByteArray& path)
{
    struct stat st {};
    return ::access(path.constData(), W_OK) == 0 && ::stat(path.constData(), &st) == 0 &&
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

bool WritableHere(const QString& path)
{
    return writableByItsMarks(QFile::encodeName(path)) && WritableFolder(QFileInfo(path).absolutePath());
}

bool WritableFolder(const QString& folder) { return writableByItsMarks(QFile::encodeName(folder)); }

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0) ::close(m_fd);
}

void CloseRemovedFileLater(FileDescriptor file)
{
    if (!file.valid()) return;
    std::thread([held = std::move(file), told = gFreeingLaterHook]() mutable {
        if (told) told();
        held = FileDescriptor();
    }).detach();
}

bool RemoveFileFreeingLater(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Held open while its name goes, the file is freed when this closes.
    FileDescriptor held(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (::unlink(name.constData()) != 0) return false;
    CloseRemovedFileLater(std::move(held));
    return true;
}

bool OpenOrdinaryFile(QFile& file, const QString& path, QString* refusal)
{
    if (refusal) refusal->clear();
    if (const auto notOrdinary = NotOrdinaryFile(path)) {
        if (refusal) *refusal = *notOrdinary;
        return false;
    }
    const auto unopened = [&] {
        if (refusal)
            *refusal = QStringLiteral("The file %1 could not be read: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    const int fd = openWithoutWaiting(path, O_RDONLY);
    if (fd < 0) return unopened();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (refusal) *refusal = refusalFor(path, st.st_mode);
        ::close(fd);
        return false;
    }
    // An ordinary file is read as any other once it is known to be one.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unopened();
    }
    return true;
}

void RemoveStaleFiles(const QString& folder, const QStringList& patterns, std::chrono::seconds age)
{
    if (folder.isEmpty()) return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        RemoveStaleFile(dir.filePath(name), age);
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether what lies at `path` may be swept: never from a folder the program
// would refuse to write in (one its owner marked read-only, for the
// superuser too, or on a disk that can only be read).
bool sweepable(const QString& path) { return WritableFolder(QFileInfo(path).absolutePath()); }

// An ordinary file of this user's under the name: one of the program's own
// where the name is.
bool ownFile(const QByteArray& name, struct stat& st)
{
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

bool RemoveStaleFile(const QString& path, std::chrono::seconds age)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    if (!ownFile(name, named) || !olderThan(named, age) || !sweepable(path)) return false;
    const FileDescriptor file(openWithoutWaiting(path, O_RDONLY | O_NOFOLLOW));
    struct stat opened {};
    // A writer that still holds its file keeps it; so does one put under the
    // name since it was looked at.
    if (!file.valid() || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0 || ::fstat(file.fd(), &opened) != 0 ||
        !ownFile(name, named) || !sameFile(opened, named))
        return false;
    return ::unlink(name.constData()) == 0;
}

FileDescriptor MakeHeldFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // A clearing that opened the file before its lock was taken here
    // removes it: it is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        FileDescriptor file(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.valid()) return {};
        int locked = -1;
        while ((locked = ::flock(file.fd(), LOCK_EX)) != 0 && errno == EINTR) {}
        struct stat mine {};
        struct stat named {};
        if (locked == 0 && ::fstat(file.fd(), &mine) == 0 && ::lstat(name.constData(), &named) == 0 &&
            sameFile(mine, named))
            return file;
        if (locked != 0) return {};
    }
    errno = EEXIST;
    return {};
}

bool RemoveLeftOverUnlessHeld(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    FileDescriptor held;
    if (!sweepable(path)) return ::lstat(name.constData(), &named) != 0;
    if (::lstat(name.constData(), &named) == 0) {
        if (!ownFile(name, named)) return false;
        held = FileDescriptor(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        // A run at work holds it; one that went since may have left another under the name.
        if (!held.valid() || ::flock(held.fd(), LOCK_EX | LOCK_NB) != 0 || ::fstat(held.fd(), &opened) != 0 ||
            !ownFile(name, named) || !sameFile(opened, named))
            return false;
    }
    // What the engine kept beside it first, the file last: a run stopped in
    // between leaves the file, which the next clearing finds.
    for (const char* suffix : kEngineCompanions) {
        const QByteArray companion = name + suffix;
        struct stat st {};
        if (ownFile(companion, st)) ::unlink(companion.constData());
    }
    if (!held.valid()) return true;
    if (::unlink(name.constData()) != 0) return false;
    CloseRemovedFileLater(std::move(held));
    return true;
}

bool HeldByARunAtWork(const QString& path)
{
    const FileDescriptor file(openWithoutWaiting(path, O_RDONLY | O_NOFOLLOW));
    if (!file.valid()) return false;
    if (::flock(file.fd(), LOCK_SH | LOCK_NB) == 0) {
        ::flock(file.fd(), LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

bool HeldByThisProgram(const QString& path)
{
    struct stat file {};
    struct stat self {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 || ::stat("/proc/self/exe", &self) != 0) return false;
    // The system's list of the locks held now: "1: FLOCK  ADVISORY  WRITE
    // PID MAJOR:MINOR:INODE 0 EOF", the device's numbers in hexadecimal; a
    // process waiting for a lock is listed after "->".
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    const QByteArray where = QByteArray::number(major(file.st_dev), 16).rightJustified(2, '0') + ':' +
                             QByteArray::number(minor(file.st_dev), 16).rightJustified(2, '0') + ':' +
                             QByteArray::number(quint64(file.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[5] != where) continue;
        bool number = false;
        const qint64 pid = fields[4].toLongLong(&number);
        struct stat runs {};
        // The holder's program file, where this user may see it.
        if (number && pid > 0 && ::stat(QByteArray("/proc/" + QByteArray::number(pid) + "/exe").constData(), &runs) == 0 &&
            runs.st_dev == self.st_dev && runs.st_ino == self.st_ino)
            return true;
    }
    return false;
}

std::optional<QString> WhatLiesInTheWayOf(const QString& path, bool engineOpensIt)
{
    RemoveLeftOverUnlessHeld(path);
    QStringList names{path};
    if (engineOpensIt)
        for (const char* suffix : kEngineCompanions) names << path + QLatin1String(suffix);
    for (const QString& name : names) {
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) == 0) return name;
    }
    return std::nullopt;
}

int SyncFolderOf(const QString& path)
{
    const FileDescriptor folder(
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return errno;
    if (::fsync(folder.fd()) == 0) return 0;
    // A file system that keeps no record of a folder to sync has nothing to lose.
    return errno == EINVAL || errno == EROFS || errno == ENOSYS || errno == EOPNOTSUPP ? 0 : errno;
}

TemporaryFolder::TemporaryFolder()
{
    RemoveStaleTemporaryFolders();
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/Kalto5-XXXXXX"));
    if (!::mkdtemp(name.data())) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const QString made = QFile::decodeName(name);
    m_lock = ::open(QFile::encodeName(made + QLatin1Char('/') + QLatin1String(kTemporaryFolderLock)).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (m_lock >= 0) ::close(m_lock);
        m_lock = -1;
        QDir(made).removeRecursively();
        return;
    }
    m_path = made;
}

TemporaryFolder::~TemporaryFolder()
{
    if (!m_path.isEmpty()) QDir(m_path).removeRecursively();
    if (m_lock >= 0) ::close(m_lock);
}

QString TemporaryFolder::filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

void RemoveStaleTemporaryFolders()
{
    const QDir temp(QDir::tempPath());
    if (!WritableFolder(temp.path())) return;
    const QStringList found = temp.entryList({QLatin1String(kTemporaryFolderPattern)},
                                             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : found) {
        const QString path = temp.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            !olderThan(st, kStaleFolderAge))
            continue;
        const QString lockPath = path + QLatin1Char('/') + QLatin1String(kTemporaryFolderLock);
        // Only a folder the program locked is its own: one without the lock
        // file is someone else's, whatever its name.
        const int fd = openWithoutWaiting(lockPath, O_RDONLY | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) QDir(path).removeRecursively();
        ::close(fd);
    }
}

}  // namespace kalto::files
