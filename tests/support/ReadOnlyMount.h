#pragma once
// A folder shown read-only at another place, as a read-only disk shows its
// files: a bind mount remounted read-only, unmounted when the object goes.
// Only the superuser may mount; where the folder cannot be mounted so,
// held() is false and reason() says why.

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace kalto::test {

class ReadOnlyMount {
public:
    ReadOnlyMount(const QString& folder, const QString& at) : m_at(at)
    {
        QDir().mkpath(at);
        const QByteArray from = QFile::encodeName(folder);
        const QByteArray to = QFile::encodeName(at);
        if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0) {
            m_reason = QStringLiteral("no folder can be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
        if (::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            m_reason = QStringLiteral("a mount cannot be made read-only here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~ReadOnlyMount()
    {
        // Lazily: a connection the program keeps for a while may hold a file there.
        if (m_mounted) ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool held() const { return m_mounted && m_reason.isEmpty(); }
    const QString& reason() const { return m_reason; }
    // The file `name` of the folder as the mount shows it.
    QString path(const QString& name) const { return m_at + QLatin1Char('/') + name; }

private:
    QString m_at;
    QString m_reason;
    bool m_mounted = false;
};

}  // namespace kalto::test
