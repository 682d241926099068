#pragma once
// A file another program holds locked (flock(1) holding its lock on it
// while it runs), as a run of the program holds its work files, until the
// object ends. held() is false where the lock was not taken in time.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kalto::test {

class LockedByAnotherProgram {
public:
    explicit LockedByAnotherProgram(const QString& path)
    {
        // The lock stays with flock alone ("-o"), which holds it until cat
        // ends with its input.
        m_process.start(QStringLiteral("/usr/bin/flock"), {QStringLiteral("-x"), QStringLiteral("-o"), path,
                                                            QStringLiteral("/bin/cat")});
        if (!m_process.waitForStarted(kLockBoundMs)) return;
        QElapsedTimer waited;
        waited.start();
        while (!(m_held = lockedElsewhere(path)) && waited.elapsed() < kLockBoundMs) QThread::msleep(10);
    }
    ~LockedByAnotherProgram()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kLockBoundMs)) {
            m_process.kill();
            m_process.waitForFinished(kLockBoundMs);
        }
    }
    LockedByAnotherProgram(const LockedByAnotherProgram&) = delete;
    LockedByAnotherProgram& operator=(const LockedByAnotherProgram&) = delete;

    bool held() const { return m_held; }

private:
    static constexpr int kLockBoundMs = 10000;

    static bool lockedElsewhere(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::close(fd);
        return locked;
    }

    QProcess m_process;
    bool m_held = false;
};

}  // namespace kalto::test
