#include "shell/FileWriteFailure.h"

#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace kalto {

namespace {

// Less free space than this is a full disk to anyone writing a file.
constexpr qint64 kNearlyFull = 1 << 20;

const QString kDiskFull = QStringLiteral("there is not enough space left on the disk");
const QString kTooLarge = QStringLiteral("it would be larger than the largest file the program may write");

}  // namespace

QString FileWriteFailure(int systemError, const QString& folder)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EFBIG: return kTooLarge;
    case EACCES:
    case EPERM: return QStringLiteral("you do not have permission to write in its folder");
    case EROFS: return QStringLiteral("its disk can only be read");
    case EIO: return QStringLiteral("the disk reported a fault while it was written");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("its folder does not exist");
    case 0: break;
    default: return QString::fromLocal8Bit(std::strerror(systemError)).toLower();
    }
    // The step did not say why: what the disk and the limits show now.
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < kNearlyFull) return kDiskFull;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return kTooLarge;
    return QStringLiteral("the disk did not take all of it");
}

QString WorkbookWriteFailure(const workbook::WorkbookNotWritten& failure, const QString& folder)
{
    return failure.reason().isEmpty() ? FileWriteFailure(failure.systemError(), folder) : failure.reason();
}

}  // namespace kalto
