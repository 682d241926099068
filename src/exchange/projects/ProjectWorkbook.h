#pragma once
// The project workbook: one project of the user database as eleven sheets,
// one for the plots and one for each kind of row below them, each headed by
// its column names. Others read these files, so the sheets, their order,
// their headings and their columns stay as they are here.
//
// Cells: numbers as numbers, Yes/No as -1/0, dates as date cells shown
// "mm/dd/yyyy", text as text, Null as an empty cell. The file carries no
// database key: the project is named by ProjectName, a row belongs to the
// plot whose PlotNumber it carries, a species to its plot's layer by Layer.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kalto::exchange {

struct WorkbookSheet {
    QString name;         // the sheet ("tblPlotData", "LayerSpecies", ...)
    QString staging;      // its staging table on import
    QString table;        // the table its columns after PlotNumber come from
    QStringList columns;  // the heading row, in order
};

// The eleven sheets in the order of the workbook.
const std::vector<WorkbookSheet>& ProjectWorkbookSheets();
const WorkbookSheet& WorkbookSheetNamed(const QString& name);

// The statement that yields a sheet's rows, its one parameter the project.
QString WorkbookSheetSelect(const WorkbookSheet& sheet);

// Writes the project to a new .xlsx file at `path` (replacing one there),
// sheet by sheet, calling `onSheet` before each. Rows are streamed, so a
// large project is never held whole. Throws db::DbError or
// std::runtime_error with the reason; the file may then be partial.
void WriteProjectWorkbook(db::Database& db, qint64 projectId, const QString& path,
                          const std::function<void(const QString& sheet)>& onSheet = {});

// What the import reports to its window as it goes.
struct WorkbookImportHooks {
    std::function<void(const QString& caption)> caption;  // set, repainted, events yielded
    // Asks for another project name; nullopt for Cancel.
    std::function<std::optional<QString>(const QString& prompt)> askName;
    std::function<void(const QString& message)> fail;  // a message to the user
};

// Drops the staging tables of an earlier import ("Deleting tmp tables").
void ClearExcelTables(db::Database& db, const WorkbookImportHooks& hooks);

// Reads the workbook at `path` into the database as a new project, all or
// nothing: the project row, its eight validation rows, its plots and the
// rows below them in one transaction. False when it stopped (the reason has
// gone to hooks.fail, except when the user gave no new name); the caption
// then names the last step completed.
bool ReadInExcel(db::Database& db, const QString& path, const WorkbookImportHooks& hooks);

}  // namespace kalto::exchange
