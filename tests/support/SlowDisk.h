#pragma once
// A disk slow to take a file, as a cheap USB stick is, for a test's child
// process: a library preloaded into it (SlowDiskShim.c) makes each sync of
// a file or folder whose path holds a given text take longer, and each
// write into such a file as slow as the stick's rate, and writes down which
// thread waited on which path: "main" for the thread that draws the
// windows, "other" for any other.
//
//   if (!test::RunInChildProcess(QStringLiteral("on a slow disk"), 600000, test::SlowDisk("/stick/", log, 300, 1 << 20)))
//       return;
//   ... in the child: act, then read test::SlowDiskWaits(log) ...

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kalto::test {

// The child's variables: paths that hold `pathPart` are on the slow disk,
// each sync takes `syncMs` more, writes go at `bytesPerSecond`; the waits
// are written down into the file `log`.
inline QHash<QString, QString> SlowDisk(const QString& pathPart, const QString& log, int syncMs, int bytesPerSecond)
{
    return {{QStringLiteral("LD_PRELOAD"), QStringLiteral(KALTO5_SLOW_DISK_SHIM)},
            {QStringLiteral("KALTO5_SLOW_DISK"), pathPart},
            {QStringLiteral("KALTO5_SLOW_LOG"), log},
            {QStringLiteral("KALTO5_SLOW_SYNC_MS"), QString::number(syncMs)},
            {QStringLiteral("KALTO5_SLOW_BPS"), QString::number(bytesPerSecond)}};
}

// One wait the slow disk made: what ("write", "sync", "rename"), on which
// thread ("main", "other"), and the path.
struct SlowDiskWait {
    QString kind;
    QString thread;
    QString path;
};

// The waits written down so far, in their order.
inline std::vector<SlowDiskWait> SlowDiskWaits(const QString& log)
{
    std::vector<SlowDiskWait> waits;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return waits;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        waits.push_back({line.section(u' ', 0, 0), line.section(u' ', 1, 1), line.section(u' ', 2)});
    return waits;
}

}  // namespace kalto::test
