#pragma once
// .xls workbooks are read by the reader program (platform/reader): the
// library that reads them ends the process that holds it on some damaged
// files. The reader writes every sheet into a SQLite file of cells, which
// OpenXls (Workbook.h) then reads here; a reader that dies, breaks a limit
// or writes nonsense makes the workbook "damaged".

#include <QString>

namespace kalto::workbook {

// In the reader program: reads the workbook at `file` with the library and
// writes its sheets and cells into a new SQLite file at `target`. Throws
// WorkbookError for a workbook the library refuses as a whole; a sheet it
// cannot read is written with its reason, for the sheet's reader to throw.
void ConvertXls(const QString& file, const QString& target);

}  // namespace kalto::workbook
