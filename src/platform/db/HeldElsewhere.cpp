#include "platform/db/HeldElsewhere.h"

#include "platform/db/JournalBeside.h"
#include "platform/files/UserFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalto::db {

namespace {

// The engine's locks on a log's index: those of its writer, its
// checkpointer, its recovery and its readers, and the one every program
// that has the log open holds.
constexpr off_t kLogIndexLocksFirst = 120;
constexpr off_t kLogIndexLocksSize = 9;

// Whether any lock lies on the bytes of the file `path` from `first`, of
// whichever owner: a lock probed for through a description of its own sees
// those of this process's other descriptors as well.
bool locked(const QString& path, off_t first, off_t size)
{
    // Only an ordinary file is opened: a device may act on its opening.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const files::FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = first;
    probe.l_len = size;
    return ::fcntl(file.fd(), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

bool HeldByAnotherProgram(const QString& path)
{
    return locked(path, off_t(kEnginePendingByte), off_t(kEngineSharedFirst + kEngineSharedSize - kEnginePendingByte)) ||
           locked(path + QStringLiteral("-shm"), kLogIndexLocksFirst, kLogIndexLocksSize);
}

}  // namespace kalto::db
