#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kalto {

namespace detail {

int lockFile(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -2;
    // flock() locks belong to the open file description, so a second open of
    // the same file conflicts even within one process.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? -1 : -2;
    }
    return fd;
}

}  // namespace detail

std::unique_ptr<InstanceLock> InstanceLock::acquire(const QString& lockPath)
{
    const int fd = detail::lockFile(QFile::encodeName(lockPath).constData());
    if (fd == -1) return nullptr;
    if (fd < 0) qWarning("kalto5: cannot use the lock file %s; a second copy will not be detected", qPrintable(lockPath));
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor drops the lock
}

QString DefaultLockPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(QStringLiteral("kalto5.lock"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kalto5-%1.lock").arg(::getuid()));
}

}  // namespace kalto
