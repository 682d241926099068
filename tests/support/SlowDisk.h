#pragma once
// A disk slow to take what is written to it and slow to sync it (a cheap USB
// stick), seen from outside the program: a library preloaded into a test's
// child process (SlowDiskShim.c) makes each write to a folder wait as long as
// its bytes take at a given rate and each sync wait a given time, and writes
// down which thread made each call, the windows' thread ("main") or another.
//
//   if (!test::RunInChildProcess(QStringLiteral("on a slow disk"), 300000,
//                                test::SlowDisk(folder, log, 65536, 2000)))
//       return;
//   ... in the child: act, then test::SlowDiskCalls(log) ...

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace kalto::test {

// The child's variables: every file or folder whose path starts with
// `folder` takes `bytesPerSecond` (0: no wait) and `syncMs` for each sync;
// the calls are written down in `log`.
inline QHash<QString, QString> SlowDisk(const QString& folder, const QString& log, int bytesPerSecond, int syncMs)
{
    return {{QStringLiteral("LD_PRELOAD"), QStringLiteral(KALTO5_SLOW_DISK_SHIM)},
            {QStringLiteral("KALTO5_SLOW_DISK"), folder},
            {QStringLiteral("KALTO5_SLOW_DISK_LOG"), log},
            {QStringLiteral("KALTO5_SLOW_DISK_BPS"), QString::number(bytesPerSecond)},
            {QStringLiteral("KALTO5_SLOW_DISK_SYNC_MS"), QString::number(syncMs)}};
}

// Whether this process runs on the slow disk (in the child).
inline bool OnSlowDisk() { return qEnvironmentVariableIsSet("KALTO5_SLOW_DISK"); }

// One call of this process to the slow disk.
struct SlowDiskCall {
    QString kind;  // "write" or "sync"
    bool onWindowsThread = false;
    QString path;
};

// The calls this process made so far (not those of programs it ran).
inline std::vector<SlowDiskCall> SlowDiskCalls(const QString& log)
{
    std::vector<SlowDiskCall> calls;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return calls;
    const QString own = QString::number(::getpid());
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() < 4 || parts[2] != own) continue;
        calls.push_back({parts[0], parts[1] == QStringLiteral("main"), parts.mid(3).join(u' ')});
    }
    return calls;
}

}  // namespace kalto::test
