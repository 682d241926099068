#pragma once
// Why a file could not be written, in the user's words: told by the
// system's error number where the failing step gave one, else by what the
// disk and the program's own limits show now.

#include "platform/workbook/WorkbookWriter.h"

#include <QString>

namespace kalto {

// A clause such as "there is not enough space left on the disk", for a file
// to be written in `folder`; `systemError` 0 when the step gave none.
QString FileWriteFailure(int systemError, const QString& folder);
// The same for a workbook: the writer's own reason where it gave one.
QString WorkbookWriteFailure(const workbook::WorkbookNotWritten& failure, const QString& folder);

}  // namespace kalto
