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
// Why the program's own work file could not be made at `path`, where
// something it may not remove lies (a link, another user's file), or what a
// run at work holds (files::HeldByARunAtWork): `atWork` says what that run
// does ("another copy of Kalto is compacting it"), where the holder is shown
// to be a copy of Kalto (files::HeldByThisProgram); any other holder is
// called another program, naming the file it holds.
QString InTheWayReason(const QString& path, const QString& atWork);
// The same for a workbook: the writer's own reason where it gave one.
QString WorkbookWriteFailure(const workbook::WorkbookNotWritten& failure, const QString& folder);

}  // namespace kalto
