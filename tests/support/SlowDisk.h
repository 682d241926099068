#pragma once
// A disk slow to take a file and slow to sync it, as a cheap USB stick is,
// for a test's child process: a library preloaded into it (SlowDiskShim.c)
// makes each write into a file whose path holds a given text (a folder's
// path, or a part such as "/stick") as slow as the stick's rate, and each
// sync of such a file or folder take longer, and writes down which thread
// made each call (and each rename onto such a path): the windows' thread
// (the process's first) or another.
//
//   if (!test::RunInChildProcess(QStringLiteral("on a slow disk"), 600000,
//                                test::SlowDisk("/stick/", log, {.bytesPerSecond = 1 << 20, .syncMs = 300})))
//       return;
//   ... in the child: act, then read test::SlowDiskCalls(test::SlowDiskLog()) ...

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <vector>

namespace kalto::test {

// How slow the disk is: the rate its writes go at (0: no wait), and how
// much longer each sync takes.
struct SlowDiskPace {
    int bytesPerSecond = 0;
    int syncMs = 0;
};

// The child's variables: paths that hold `pathPart` are on the slow disk,
// which goes at `pace`; its calls are written down into the file `log`.
inline QHash<QString, QString> SlowDisk(const QString& pathPart, const QString& log, SlowDiskPace pace)
{
    return {{QStringLiteral("LD_PRELOAD"), QStringLiteral(KALTO5_SLOW_DISK_SHIM)},
            {QStringLiteral("KALTO5_SLOW_DISK"), pathPart},
            {QStringLiteral("KALTO5_SLOW_DISK_LOG"), log},
            {QStringLiteral("KALTO5_SLOW_DISK_BPS"), QString::number(pace.bytesPerSecond)},
            {QStringLiteral("KALTO5_SLOW_DISK_SYNC_MS"), QString::number(pace.syncMs)}};
}

// In the child: the text its slow disk's paths hold, and the log its calls
// are written down into.
inline QString SlowDiskPath() { return qEnvironmentVariable("KALTO5_SLOW_DISK"); }
inline QString SlowDiskLog() { return qEnvironmentVariable("KALTO5_SLOW_DISK_LOG"); }

// One call of this process to the slow disk.
struct SlowDiskCall {
    QString kind;  // "write", "sync" or "rename"
    bool onWindowsThread = false;
    QString path;
};

// The calls this process made so far, in their order (not those of
// programs it ran).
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
