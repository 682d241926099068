#pragma once
// What a test's child process asks of the disk, seen from outside the
// program: a library preloaded into the child (FolderSyncShim.c) writes down
// each rename and each sync it makes, in order, one line each ("rename FROM
// TO", "fsync PATH"), makes the sync of a chosen folder fail, or the sync of
// chosen files slow.
//
//   if (!test::RunInChildProcess(QStringLiteral("with its syncs written down"), 300000,
//                                test::FolderSyncsWrittenDown(log, failing)))
//       return;
//   ... in the child: act, then read test::FolderSyncLines(log) ...

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kalto::test {

// The child's variables: its syncs and renames written into the file `log`;
// the sync of the folder whose path the file `failing` holds, while it
// holds one, fails with EIO.
inline QHash<QString, QString> FolderSyncsWrittenDown(const QString& log, const QString& failing)
{
    return {{QStringLiteral("LD_PRELOAD"), QStringLiteral(KALTO5_FOLDER_SYNC_SHIM)},
            {QStringLiteral("KALTO5_SYNC_LOG"), log},
            {QStringLiteral("KALTO5_SYNC_FAIL"), failing}};
}

// The child's variables for a disk slow to take a file: the sync of each
// file whose path holds `pathPart` takes `ms` milliseconds more.
inline QHash<QString, QString> SlowSyncs(const QString& pathPart, int ms)
{
    return {{QStringLiteral("LD_PRELOAD"), QStringLiteral(KALTO5_FOLDER_SYNC_SHIM)},
            {QStringLiteral("KALTO5_SYNC_SLOW"), pathPart},
            {QStringLiteral("KALTO5_SYNC_SLOW_MS"), QString::number(ms)}};
}

// Whether this process runs with them written down (in the child).
inline bool FolderSyncsAreWrittenDown() { return qEnvironmentVariableIsSet("KALTO5_SYNC_LOG"); }

// The lines written so far.
inline QStringList FolderSyncLines(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace kalto::test
