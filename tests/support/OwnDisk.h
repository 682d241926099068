#pragma once
// A small disk of the test's own (a tmpfs), seen by this process alone: the
// process takes a mount namespace of its own at the first one, so run the
// test in a child process (RunInChildProcess) and nothing is left mounted
// when it ends. Needs the superuser.
//
//   if (::geteuid() != 0) GTEST_SKIP() << "mounting a disk needs the superuser";
//   if (!RunInChildProcess(QStringLiteral("with a disk of its own"), 300000)) return;
//   ASSERT_TRUE(MountOwnDisk(folder, 1 << 20));
//   ... fill it ...; ASSERT_TRUE(MakeDiskReadOnly(folder));

#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

namespace kalto::test {

// Mounts a disk of `bytes` at the existing, empty folder `path`.
inline bool MountOwnDisk(const QString& path, qint64 bytes)
{
    static const bool own = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const QByteArray size = "size=" + QByteArray::number(bytes);
    return own && ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, size.constData()) == 0;
}

// The disk mounted at `path` can only be read from now on.
inline bool MakeDiskReadOnly(const QString& path)
{
    return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace kalto::test
