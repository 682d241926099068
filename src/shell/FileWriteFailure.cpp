#include "shell/FileWriteFailure.h"

#include "platform/files/UserFiles.h"

namespace kalto {

QString FileWriteFailure(int systemError, const QString& folder)
{
    return files::WriteFailureReason(systemError, folder);
}

QString WorkbookWriteFailure(const workbook::WorkbookNotWritten& failure, const QString& folder)
{
    return failure.reason().isEmpty() ? FileWriteFailure(failure.systemError(), folder) : failure.reason();
}

}  // namespace kalto
