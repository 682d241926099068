#include "platform/files/WholeFile.h"

#include "platform/db/LongWork.h"
#include "platform/files/UserFiles.h"
#include "platform/text/CharactersShown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kalto::files {

namespace {

// Complete blocks go to the disk: a system call per line costs more than the line.
constexpr qsizetype kBlock = qsizetype(1) << 16;
// The most one system call is asked to write.
constexpr qint64 kLargestWrite = qint64(1) << 30;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

int stepFault(WholeFileStep step, const QString& target)
{
    return gWholeFileStepHook ? gWholeFileStepHook(step, target) : 0;
}

// The file a write to `target` reaches: a link is followed to its file.
QString reachedFile(const QString& target)
{
    const QFileInfo info(target);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Runs `sync` (0 when done, else the system's error number) on a thread of
// its own, while the windows' thread waits for it: on a slow disk (a USB
// stick) a large file takes seconds to reach it, during which the windows
// repaint and the wait window says that `shown` is being saved to the disk
// (db::longWorkWaitWithoutCancel). The disk's answer is the sync's answer.
int syncedWhileTheWindowsAnswer(const QString& shown, std::function<int()> sync)
{
    std::packaged_task<int()> task(std::move(sync));
    std::future<int> answer = task.get_future();
    std::thread syncing(std::move(task));
    db::longWorkWaitWithoutCancel(
        QStringLiteral("The file %1 is being saved to the disk").arg(PathShown(shown)),
        [&](int ms) { return answer.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready; });
    syncing.join();
    return answer.get();
}

struct Refusal {
    int systemError = 0;
    QString reason;
};

// Why the file at `target` (a link followed already) may not be written.
std::optional<Refusal> refusalOf(const QString& target)
{
    const QByteArray name = encoded(target);
    // A folder that takes no file: gone, on a disk that can only be read,
    // marked read-only by its owner (which holds for the superuser too), or
    // closed to this user.
    const QString folder = QFileInfo(target).absolutePath();
    if (const std::optional<QString> refusal = FolderRefusal(folder)) return Refusal{EACCES, *refusal};
    struct stat existing {};
    if (::stat(name.constData(), &existing) != 0) return std::nullopt;
    if (S_ISDIR(existing.st_mode)) return Refusal{EISDIR, QStringLiteral("a folder of that name is in its place")};
    if (!S_ISREG(existing.st_mode)) return Refusal{EINVAL, QStringLiteral("it is not an ordinary file")};
    // A file its owner marked read-only stays so, for the superuser too.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Refusal{EACCES, QStringLiteral("it is marked read-only")};
    if (::access(name.constData(), W_OK) != 0) {
        const int error = errno;
        if (error == EROFS) return Refusal{error, WriteFailureReason(error, folder)};
        return Refusal{error, QStringLiteral("you do not have permission to write it")};
    }
    return std::nullopt;
}

}  // namespace

void RemoveWriteLeftovers(const QString& target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString own = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    // The digits open() names its temporaries with, and only those.
    static const QRegularExpression written(QStringLiteral("\\A[0-9a-f]{8}\\.tmp\\z"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        if (name.startsWith(own) && written.match(QStringView(name).mid(own.size())).hasMatch())
            RemoveStaleFile(folder.filePath(name), kStaleFileAge);
}

std::optional<QString> ReplacementRefusal(const QString& target)
{
    const std::optional<Refusal> refusal = refusalOf(reachedFile(target));
    if (!refusal) return std::nullopt;
    return refusal->reason;
}

WholeFile::WholeFile(const QString& target) : m_shown(target), m_target(reachedFile(target)) {}

WholeFile::~WholeFile()
{
    if (m_fd >= 0 || (!m_temporary.isEmpty() && m_placed == Placed::No)) cancel();
}

bool WholeFile::fail(int systemError, const QString& reason)
{
    if (!m_failed) {
        m_failed = true;
        m_systemError = systemError;
        m_reason = reason;
    }
    return false;
}

bool WholeFile::open(OpenMode mode)
{
    if (isOpen() || !m_temporary.isEmpty() || !(mode & QIODevice::WriteOnly) || (mode & QIODevice::ReadOnly))
        return fail(EINVAL);
    const QFileInfo info(m_target);
    const QString folder = info.absolutePath();
    if (const std::optional<Refusal> refusal = refusalOf(m_target)) return fail(refusal->systemError, refusal->reason);
    RemoveWriteLeftovers(m_target);
    struct stat existing {};
    const bool replacing = ::stat(encoded(m_target).constData(), &existing) == 0;
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(folder, info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd >= 0) m_temporary = name;
        else if (errno != EEXIST) return fail(errno);
    }
    if (m_fd < 0) return fail(EEXIST);
    // Held while it is written: no sweep of left-behind files takes it.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    if (replacing) {
        // The file keeps its owner where this user may give it, and its marks.
        [[maybe_unused]] const int owned = ::fchown(m_fd, existing.st_uid, existing.st_gid);
        ::fchmod(m_fd, existing.st_mode & 07777);
    }
    m_buffer.reserve(kBlock);
    return QIODevice::open(QIODevice::WriteOnly);
}

void WholeFile::close() { cancel(); }

QString WholeFile::pathForWriter()
{
    m_byPath = true;
    return m_temporary;
}

bool WholeFile::writeOut(const char* data, qint64 size)
{
    if (const int fault = stepFault(WholeFileStep::Write, m_target)) return fail(fault);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(std::min(size, kLargestWrite)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        // Nothing taken and no reason given: the disk took no more.
        if (n == 0) return fail(0);
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}

bool WholeFile::flushBuffer()
{
    const bool written = m_buffer.isEmpty() || writeOut(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return written;
}

qint64 WholeFile::writeData(const char* data, qint64 size)
{
    if (m_failed || m_fd < 0) return -1;
    if (m_buffer.size() + size > kBlock && !flushBuffer()) return -1;
    if (size >= kBlock) return writeOut(data, size) ? size : -1;
    m_buffer.append(data, qsizetype(size));
    return size;
}

bool WholeFile::finish()
{
    if (m_temporary.isEmpty()) return fail(m_systemError);
    if (!m_failed) flushBuffer();
    // A write cut short without a word (a file-size limit may) shows here.
    struct stat st {};
    if (!m_failed && !m_byPath && (::fstat(m_fd, &st) != 0 || qint64(st.st_size) != m_written)) fail(0);
    if (!m_failed) {
        // A writer that wrote by the name may have made the file anew.
        const FileDescriptor reopened(m_byPath ? ::open(encoded(m_temporary).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1);
        const int fd = m_byPath ? reopened.fd() : m_fd;
        if (fd < 0) fail(errno);
        else if (const int fault = stepFault(WholeFileStep::Sync, m_target)) fail(fault);
        else if (const int error = syncedWhileTheWindowsAnswer(m_shown, [fd] { return ::fsync(fd) == 0 ? 0 : errno; }))
            fail(error);
    }
    if (m_fd >= 0) {
        // A disk across the network may tell of a failed write only here.
        if (::close(m_fd) != 0 && errno != EINTR) fail(errno);
        m_fd = -1;
    }
    return !m_failed;
}

bool WholeFile::place()
{
    if (const int fault = stepFault(WholeFileStep::Place, m_target)) return fail(fault);
    const QByteArray from = encoded(m_temporary);
    const QByteArray to = encoded(m_target);
    struct stat st {};
    if (::lstat(to.constData(), &st) != 0) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            m_placed = Placed::New;
            return true;
        }
        if (errno != EEXIST && !unsupported(errno)) return fail(errno);
        if (errno != EEXIST) {
            if (std::rename(from.constData(), to.constData()) != 0) return fail(errno);
            m_placed = Placed::New;
            return true;
        }
    }
    // The file there is kept under the temporary name until every file of
    // the commit is in place.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        m_placed = Placed::Exchanged;
        return true;
    }
    if (!unsupported(errno)) return fail(errno);
    if (std::rename(from.constData(), to.constData()) != 0) return fail(errno);
    m_placed = Placed::Replaced;
    return true;
}

void WholeFile::settle()
{
    // The temporary name now holds the file replaced, or nothing.
    if (m_placed == Placed::Exchanged) RemoveFileFreeingLater(m_temporary);
    m_temporary.clear();
    m_buffer = QByteArray();
    QIODevice::close();
}

void WholeFile::putBack()
{
    const QByteArray temporary = encoded(m_temporary);
    const QByteArray target = encoded(m_target);
    switch (m_placed) {
    case Placed::Exchanged:
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0)
            ::unlink(temporary.constData());
        break;
    case Placed::New: ::unlink(target.constData()); break;
    case Placed::Replaced:
        // A file system that cannot exchange names kept nothing of the
        // earlier file: the new one, whole, stays.
        m_temporary.clear();
        return;
    case Placed::No: break;
    }
    m_placed = Placed::No;
    m_temporary.clear();
}

void WholeFile::removeTemporary()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty() && m_placed == Placed::No) ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
}

void WholeFile::cancel()
{
    m_buffer = QByteArray();
    removeTemporary();
    QIODevice::close();
}

bool WholeFile::commit() { return CommitTogether({this}); }

QString WholeFile::reason() const
{
    return m_reason.isEmpty() ? WriteFailureReason(m_systemError, QFileInfo(m_target).absolutePath()) : m_reason;
}

QString WholeFile::failure() const
{
    return QStringLiteral("The file %1 could not be written: %2.")
        .arg(PathShown(m_shown), reason());
}

bool PlaceFile(const QString& temporary, const QString& target, QString* reason)
{
    // Taken as a file written by its name: synced and placed as any other,
    // and never over what it may not replace, whatever the writer looked at.
    WholeFile file(target);
    file.m_temporary = temporary;
    file.m_byPath = true;
    if (const std::optional<Refusal> refusal = refusalOf(file.m_target)) file.fail(refusal->systemError, refusal->reason);
    if (file.commit()) return true;
    if (reason) *reason = file.reason();
    return false;
}

bool CommitTogether(const std::vector<WholeFile*>& files)
{
    const auto giveUp = [&] {
        for (WholeFile* file : files) file->cancel();
        return false;
    };
    bool whole = true;
    for (WholeFile* file : files) whole = file->finish() && whole;
    if (!whole) return giveUp();
    std::vector<WholeFile*> placed;
    const auto putBack = [&] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) (*it)->putBack();
        return giveUp();
    };
    for (WholeFile* file : files) {
        if (!file->place()) return putBack();
        placed.push_back(file);
    }
    QSet<QString> folders;
    for (WholeFile* file : files) {
        const QString folder = QFileInfo(file->m_target).absolutePath();
        if (folders.contains(folder)) continue;
        folders.insert(folder);
        const QString target = file->m_target;
        if (const int error = syncedWhileTheWindowsAnswer(file->m_shown, [target] { return SyncFolderOf(target); })) {
            file->fail(error);
            return putBack();
        }
    }
    for (WholeFile* file : files) file->settle();
    return true;
}

}  // namespace kalto::files
