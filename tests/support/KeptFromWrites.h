#pragma once
// A file or folder no one may write while the object lives, whoever runs the
// test: for an ordinary user its write permissions are taken away, for the
// superuser, whom permissions do not keep out, its immutable flag is set (a
// folder so flagged takes no new file and loses none). Where neither can be
// done (a file system without the flag, no right to set it), held() is false
// and the test skips.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kalto::test {

class KeptFromWrites {
public:
    explicit KeptFromWrites(const QString& path) : m_path(path)
    {
        if (::geteuid() != 0) {
            m_permissions = QFile::permissions(path);
            m_held = QFile::setPermissions(path, m_permissions & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                                    QFileDevice::WriteGroup | QFileDevice::WriteOther));
            m_byPermissions = m_held;
            return;
        }
        m_held = setImmutable(true);
    }
    ~KeptFromWrites() { release(); }
    KeptFromWrites(const KeptFromWrites&) = delete;
    KeptFromWrites& operator=(const KeptFromWrites&) = delete;

    bool held() const { return m_held; }
    // Writes are allowed again (before the object ends).
    void release()
    {
        if (!m_held) return;
        if (m_byPermissions)
            QFile::setPermissions(m_path, m_permissions);
        else
            setImmutable(false);
        m_held = false;
    }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_held = false;
    bool m_byPermissions = false;
};

}  // namespace kalto::test
