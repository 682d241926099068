#include "shell/FileWriteFailure.h"

#include "platform/files/UserFiles.h"
#include "platform/text/CharactersShown.h"

#include <QDir>
#include <QFileInfo>

namespace kalto {

QString FileWriteFailure(int systemError, const QString& folder)
{
    return files::WriteFailureReason(systemError, folder);
}

QString InTheWayReason(const QString& path, const QString& atWork)
{
    if (files::HeldByARunAtWork(path)) {
        if (files::HeldByThisProgram(path)) return atWork;
        // Any process may lock a file: only a copy of Kalto is called one.
        return QStringLiteral("another program holds the file %1, which lies where Kalto writes it: close that "
                              "program, or move the file out of that folder, and try again")
            .arg(PathShown(path));
    }
    return QStringLiteral("the file %1 lies where Kalto writes it and is not one of Kalto's own files: move it out of "
                          "that folder and try again")
        .arg(PathShown(path));
}

QString WorkbookWriteFailure(const workbook::WorkbookNotWritten& failure, const QString& folder)
{
    return failure.reason().isEmpty() ? FileWriteFailure(failure.systemError(), folder) : failure.reason();
}

}  // namespace kalto
