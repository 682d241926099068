#pragma once
// A disk of a few hundred kilobytes (a tmpfs) mounted on a folder of its
// own while the object lives, for writes that must fit in what is left of
// a nearly full disk. Mounting needs the right to mount (root, or a mount
// namespace of the test's own); where it is refused, mounted() is false
// and why() says so, for the test to skip with.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace kalto::test {

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (!m_mountPoint.isValid()) {
            m_why = QStringLiteral("no folder to mount on: %1").arg(m_mountPoint.errorString());
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("kalto5-small-disk", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            m_why = QStringLiteral("a tmpfs could not be mounted: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        // Lazily: a file some part of the program still holds open lets go later.
        if (m_mounted) ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString path() const { return m_mountPoint.path(); }
    QString filePath(const QString& name) const { return QDir(m_mountPoint.path()).filePath(name); }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_why;
};

}  // namespace kalto::test
