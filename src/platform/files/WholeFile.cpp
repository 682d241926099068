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

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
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
// What the writing thread may have on hand before the thread that makes the
// file waits for the disk (down to half of it): a slow disk holds no more
// of a large export in memory than this.
constexpr qint64 kHeldBack = qint64(8) << 20;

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

QString beingWritten(const QString& shown)
{
    return QStringLiteral("The file %1 is being written to the disk").arg(PathShown(shown));
}

QString beingSaved(const QString& shown)
{
    return QStringLiteral("The file %1 is being saved to the disk").arg(PathShown(shown));
}

bool onWindowsThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs `work` on a thread of its own while the windows' thread waits for
// it: on a slow disk (a USB stick) a file takes seconds to reach it, during
// which the windows repaint and the wait window says what `topic()` says
// (db::longWorkWaitWithoutCancel). What `work` throws is thrown here.
// Elsewhere than on the windows' thread the caller's thread runs it.
void besideTheWindows(const std::function<QString()>& topic, const std::function<void()>& work)
{
    if (!onWindowsThread()) {
        work();
        return;
    }
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread working(std::move(task));
    db::longWorkWaitWithoutCancel(
        topic, [&](int ms) { return done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready; });
    working.join();
    done.get();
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

// The thread that owns the file's descriptor: it writes the blocks handed
// to it, in order, and, once told the file is finishing, checks its size,
// syncs it and closes it. Its first failure stays; after it nothing more
// goes to the file.
struct WholeFile::Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> blocks;
    qint64 held = 0;  // bytes handed over and not yet written
    bool finishing = false;
    bool finished = false;
    bool stopped = false;  // given up: its name is gone already
    bool busy = false;     // at the disk: a block being written, the file finished
    bool byPath = false;
    std::atomic<bool> failed{false};
    int systemError = 0;

    // Set before the thread starts.
    int fd = -1;
    QString target;
    QString temporary;
    // The thread's own.
    qint64 written = 0;

    void fail(int error)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (failed) return;
        systemError = error;
        failed = true;
    }

    bool stillWriting()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return held > 0;
    }

    void writeOut(const char* data, qint64 size)
    {
        if (const int fault = stepFault(WholeFileStep::Write, target)) return fail(fault);
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size_t(std::min(size, kLargestWrite)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(errno);
            // Nothing taken and no reason given: the disk took no more.
            if (n == 0) return fail(0);
            data += n;
            size -= n;
            written += n;
        }
    }

    void finish()
    {
        // A write cut short without a word (a file-size limit may) shows here.
        struct stat st {};
        if (!failed && !byPath && (::fstat(fd, &st) != 0 || qint64(st.st_size) != written)) fail(0);
        if (!failed) {
            // A writer that wrote by the name may have made the file anew.
            const FileDescriptor reopened(
                byPath ? ::open(encoded(temporary).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1);
            const int opened = errno;
            const int synced = byPath ? reopened.fd() : fd;
            if (synced < 0) fail(opened);
            else if (const int fault = stepFault(WholeFileStep::Sync, target)) fail(fault);
            else if (::fsync(synced) != 0) fail(errno);
        }
        if (fd >= 0) {
            // A disk across the network may tell of a failed write only here.
            if (::close(fd) != 0 && errno != EINTR) fail(errno);
            fd = -1;
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopped || finishing || !blocks.empty(); });
            if (stopped) break;
            busy = true;
            if (blocks.empty()) {
                lock.unlock();
                finish();
                lock.lock();
                busy = false;
                finished = true;
                changed.notify_all();
                return;
            }
            QByteArray block = std::move(blocks.front());
            blocks.pop_front();
            lock.unlock();
            if (!failed) writeOut(block.constData(), block.size());
            lock.lock();
            busy = false;
            held -= block.size();
            changed.notify_all();
        }
        // Given up while at the disk: the descriptor is this thread's to close.
        const int given = std::exchange(fd, -1);
        lock.unlock();
        if (given >= 0) ::close(given);
    }
};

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
    if (m_writer || (!m_temporary.isEmpty() && m_placed == Placed::No)) cancel();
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

bool WholeFile::failed() const { return m_failed || (m_writer && m_writer->failed); }

bool WholeFile::writerFailed()
{
    if (m_writer && m_writer->failed) {
        const std::lock_guard<std::mutex> lock(m_writer->mutex);
        fail(m_writer->systemError);
    }
    return m_failed;
}

WholeFile::Writer& WholeFile::writer()
{
    if (!m_writer) {
        // A file placed by PlaceFile has no descriptor: the thread syncs it by its name.
        m_writer = std::make_shared<Writer>();
        m_writer->target = m_target;
        m_writer->temporary = m_temporary;
        std::thread([writer = m_writer] { writer->run(); }).detach();
    }
    return *m_writer;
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
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(folder, info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) m_temporary = name;
        else if (errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    // Held while it is written: no sweep of left-behind files takes it.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (replacing) {
        // The file keeps its owner where this user may give it, and its marks.
        [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
        ::fchmod(fd, existing.st_mode & 07777);
    }
    // From here on the writing thread owns the descriptor.
    m_writer = std::make_shared<Writer>();
    m_writer->fd = fd;
    m_writer->target = m_target;
    m_writer->temporary = m_temporary;
    std::thread([writer = m_writer] { writer->run(); }).detach();
    m_buffer.reserve(kBlock);
    return QIODevice::open(QIODevice::WriteOnly);
}

void WholeFile::close() { cancel(); }

QString WholeFile::pathForWriter()
{
    m_byPath = true;
    return m_temporary;
}

bool WholeFile::handOver(QByteArray block)
{
    Writer& w = writer();
    const qint64 size = block.size();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (w.held > 0 && w.held + size > kHeldBack) {
        // The disk is behind: the caller waits until it has caught up some.
        const auto caughtUp = [&w] { return w.held <= kHeldBack / 2; };
        lock.unlock();
        db::longWorkWaitWithoutCancel(beingWritten(m_shown), [&](int ms) {
            std::unique_lock<std::mutex> waiting(w.mutex);
            return w.changed.wait_for(waiting, std::chrono::milliseconds(ms), caughtUp);
        });
        lock.lock();
    }
    w.held += size;
    w.blocks.push_back(std::move(block));
    lock.unlock();
    w.changed.notify_all();
    return !writerFailed();
}

bool WholeFile::flushBuffer()
{
    if (m_buffer.isEmpty()) return true;
    QByteArray block = std::exchange(m_buffer, QByteArray());
    m_buffer.reserve(kBlock);
    return handOver(std::move(block));
}

qint64 WholeFile::writeData(const char* data, qint64 size)
{
    if (m_failed || !m_writer || writerFailed()) return -1;
    if (m_buffer.size() + size > kBlock && !flushBuffer()) return -1;
    if (size < kBlock) {
        m_buffer.append(data, qsizetype(size));
        return size;
    }
    // Copied for the writing thread in pieces, so that no more than
    // kHeldBack of it waits for the disk at a time.
    constexpr qint64 kPiece = qint64(1) << 20;
    for (qint64 at = 0; at < size; at += kPiece)
        if (!handOver(QByteArray(data + at, qsizetype(std::min(kPiece, size - at))))) return -1;
    return size;
}

void WholeFile::handOverRest()
{
    if (m_temporary.isEmpty()) return;
    if (!m_failed) flushBuffer();
    m_buffer = QByteArray();
    Writer& w = writer();
    {
        const std::lock_guard<std::mutex> lock(w.mutex);
        w.byPath = m_byPath;
        w.finishing = true;
        // A file that failed here is not synced: it is given up.
        if (m_failed && !w.failed) {
            w.systemError = m_systemError;
            w.failed = true;
        }
    }
    w.changed.notify_all();
}

bool WholeFile::finish()
{
    if (m_temporary.isEmpty() || !m_writer) return fail(m_systemError);
    Writer& w = *m_writer;
    {
        std::unique_lock<std::mutex> lock(w.mutex);
        w.changed.wait(lock, [&w] { return w.finished || w.stopped; });
    }
    return !writerFailed();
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
    m_writer.reset();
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
    if (m_writer) {
        // A write under way ends on its own thread, into a file without a
        // name, which that thread then closes: nothing waits for the disk.
        // Otherwise the file is closed here and now, before its name goes.
        int idle = -1;
        {
            const std::lock_guard<std::mutex> lock(m_writer->mutex);
            m_writer->stopped = true;
            m_writer->blocks.clear();
            if (!m_writer->busy) idle = std::exchange(m_writer->fd, -1);
        }
        m_writer->changed.notify_all();
        m_writer.reset();
        if (idle >= 0) ::close(idle);
    }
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

void WriteBesideTheWindows(const QString& shown, const std::function<void()>& work)
{
    besideTheWindows([&shown] { return beingWritten(shown); }, work);
}

bool CommitTogether(const std::vector<WholeFile*>& files)
{
    for (WholeFile* file : files) file->handOverRest();
    // Finished, placed and their folders synced beside the windows; what the
    // wait window says follows the work: a file whose last blocks are still
    // going to the disk, then the files being saved (named by the first,
    // which the others go with).
    const auto topic = [&files] {
        for (WholeFile* file : files)
            if (file->m_writer && file->m_writer->stillWriting()) return beingWritten(file->m_shown);
        return beingSaved(files.front()->m_shown);
    };
    bool placedAll = false;
    besideTheWindows(topic, [&] {
        bool whole = true;
        for (WholeFile* file : files) whole = file->finish() && whole;
        if (!whole) return;
        std::vector<WholeFile*> placed;
        const auto putBack = [&] {
            for (auto it = placed.rbegin(); it != placed.rend(); ++it) (*it)->putBack();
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
            if (const int error = SyncFolderOf(file->m_target)) {
                file->fail(error);
                return putBack();
            }
        }
        placedAll = true;
    });
    if (!placedAll) {
        for (WholeFile* file : files) file->cancel();
        return false;
    }
    for (WholeFile* file : files) file->settle();
    return true;
}

}  // namespace kalto::files
