#pragma once
// A byte of a file that another process holds a read lock on, as a
// connection of another program holds its locks: a child process takes the
// lock and keeps it until the object ends, whatever becomes of the file
// meanwhile. held() is false where the lock could not be taken.

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kalto::test {

class ByteLockedElsewhere {
public:
    ByteLockedElsewhere(const QString& path, off_t byte)
    {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls that are safe in the child of a process with threads.
            ::close(ready[0]);
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = byte;
            lock.l_len = 1;
            const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char held = 'n';
        if (m_child > 0 && ::read(ready[0], &held, 1) == 1) m_held = held == 'y';
        ::close(ready[0]);
    }
    ~ByteLockedElsewhere()
    {
        if (m_child <= 0) return;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    ByteLockedElsewhere(const ByteLockedElsewhere&) = delete;
    ByteLockedElsewhere& operator=(const ByteLockedElsewhere&) = delete;

    bool held() const { return m_held; }

private:
    pid_t m_child = -1;
    bool m_held = false;
};

}  // namespace kalto::test
