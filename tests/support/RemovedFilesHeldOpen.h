#pragma once
// How many files of a folder this process holds open after they were
// removed: a writer's scratch files, when it leaves them open, keep their
// space taken until the program ends.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dirent.h>
#include <unistd.h>

namespace kalto::test {

inline int RemovedFilesHeldOpen(const QString& folder)
{
    const QByteArray prefix = QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/';
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (const dirent* entry = ::readdir(dir)) {
        char target[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        const QByteArray path(target, n > 0 ? qsizetype(n) : 0);
        if (path.startsWith(prefix) && path.endsWith(" (deleted)"))
            ++count;
    }
    ::closedir(dir);
    return count;
}

}  // namespace kalto::test
