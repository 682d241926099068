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

#include "exchange/projects/UncarriedColumns.h"
#include "platform/db/Database.h"
#include "platform/files/WholeFile.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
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
// The table a column of a sheet comes from (ProjectName from
// tblProjectManager, PlotNumber from tblPlotData, Layer from tblVegLayer).
QString WorkbookColumnTable(const WorkbookSheet& sheet, int column);

// The most characters a cell holds.
inline constexpr int kLongestCellText = 32767;

// A text of the project longer than a cell holds.
struct OverlongText {
    QString plotNumber;
    QString table;
    QString column;
    qint64 length = 0;  // in characters
};

// What the workbook of a project has no place for, asked about before it
// is written: the columns it leaves out, with the rows holding values
// there, and the rows it leaves out or merges (notes say which).
std::vector<UncarriedColumn> ValuesTheWorkbookCannotHold(db::Database& db, qint64 projectId);
// The rows the workbook holds that its import cannot place as they stand
// in the project (notes say why): the rows below a long-form and a ground
// inspection plot that share a number, layers whose codes are one, species
// of layers without a code.
std::vector<UncarriedColumn> RowsTheImportCannotPlace(db::Database& db, qint64 projectId);

// Plots of one kind whose numbers are one key as the import reads them
// back (however they are written), in the order the forms show them.
struct SharedPlotNumber {
    QStringList numbers;  // as stored
    bool groundInspection = false;
    // By the index of a number in `numbers`: the plot's place on the forms
    // ("Plot 7 of 8"), for numbers that read alike another of the group.
    QHash<int, QString> places = {};
};
// The plots for which the import refuses the whole workbook: twins of one
// kind, group by group, and plots without a number.
struct PlotsImportRefuses {
    std::vector<SharedPlotNumber> shared;
    qint64 numberless = 0;
    // Each plot without a number by its kind and place on the forms
    // ("Long Form, Plot 3 of 7"), in the forms' order; one that no form
    // shows (its kind not set) is counted alone.
    QStringList numberlessPlaces = {};
    bool empty() const { return shared.empty() && numberless == 0; }
};
PlotsImportRefuses PlotsTheImportRefuses(db::Database& db, qint64 projectId);
// One line per group, "\"P1\" and \"p1\" (long-form plots)", a number that
// reads alike another followed by its place ("\"\u00C41\" (Plot 7 of 8)"),
// then a line for each plot without a number, by its place: "a plot
// without a plot number (Long Form, Plot 3 of 7)"; the first `shown` lines,
// then "... and N more".
QString RefusedPlotList(const PlotsImportRefuses& plots, int shown = 20);
// The texts of a project that a cell cannot hold whole.
std::vector<OverlongText> TextsLongerThanACell(db::Database& db, qint64 projectId);
// One line per text, "tblPlotData.SiteNotes of plot F1 (40,000 characters)";
// the first `shown`, then "... and N more".
QString OverlongList(const std::vector<OverlongText>& texts, int shown = 20);

// What the export asks before it writes a project's workbook to `target`:
// the columns, rows and texts the workbook cannot hold as they stand, the
// plots and rows its import refuses or cannot place, a project whose name
// shows nothing or reads as the lists' words for none. Empty `text` when
// there is nothing to ask.
struct WorkbookExportQuestion {
    QString text;            // the question, ending in what it asks
    bool cutsTexts = false;  // texts longer than a cell go out cut
};
// Throws db::DbError.
WorkbookExportQuestion AskBeforeWorkbookExport(db::Database& db, qint64 projectId, const QString& target);

using workbook::WorkbookNotWritten;

// Writes the project to a new .xlsx file at `path` (replacing one there),
// sheet by sheet, calling `onSheet` before each, then reads the file back
// to make sure every cell is in it. Rows are streamed, so a large project
// is never held whole; the writing's own scratch files go to the system's
// temporary folder.
// With `cutLongTexts` a text longer than a cell holds goes out cut to
// kLongestCellText characters; without, it stops the writing. Throws
// WorkbookNotWritten or db::DbError; the file may then be partial.
void WriteProjectWorkbook(db::Database& db, qint64 projectId, const QString& path,
                          const std::function<void(const QString& sheet)>& onSheet = {}, bool cutLongTexts = false);

// Writes the project's workbook into `file` (opened, not yet committed) and
// puts it in place; the failure in words when it could not ("the workbook X
// could not be written: ..."), and `file` then given up.
std::optional<QString> ExportProjectWorkbook(db::Database& db, qint64 projectId, files::WholeFile& file,
                                             const std::function<void(const QString& sheet)>& onSheet = {},
                                             bool cutLongTexts = false);

// What the import reports to its window as it goes.
struct WorkbookImportHooks {
    std::function<void(const QString& caption)> caption;  // set, repainted, events yielded
    // Asks for another project name; nullopt for Cancel.
    std::function<std::optional<QString>(const QString& prompt)> askName;
    std::function<void(const QString& message)> fail;  // a message to the user
};

// Drops the staging tables of an earlier import ("Deleting tmp tables").
void ClearExcelTables(db::Database& db, const WorkbookImportHooks& hooks);

// What an import that went through did not take as the workbook has it.
struct WorkbookImportNotes {
    // Rows of the sheets below the plots that name no plot of the workbook
    // (or, in LayerSpecies, no layer), and the first few of them as
    // "sheet tblMensuration, row 7, plot number "P9"".
    qint64 rowsLeftOut = 0;
    QStringList firstLeftOut;
    // A workbook holds one project, the one its first plot row names. Rows
    // naming another (in tblPlotData and LayerSpecies) and rows of another's
    // plots are left out: "sheet tblPlotData, row 4, project "Beta"".
    QString project;
    qint64 otherProjectRows = 0;
    QStringList firstOtherProject;
    // Rows below the plots whose plot number a long-form plot and a ground
    // inspection plot of the workbook share: nothing in such a row tells
    // which of the two it belongs to, so it goes to neither. Counted by
    // sheet and number: "sheet tblMensuration, plot number "S1": 2 rows".
    qint64 twoKindRows = 0;
    qint64 twoKindNumbers = 0;
    QStringList firstTwoKind;
    // Rows below the plots that name no project but a plot number that
    // plots of both hold: they go to the workbook's project's plot, and are
    // named so that the crew can check them.
    qint64 sharedPlotRows = 0;
    QStringList firstSharedPlot;
    // Merged ranges that show one value over several rows, which the file
    // holds in their first row alone: "sheet tblPlotData, cells L2:L3
    // (Zone): "CWH" is held in row 2 alone".
    qint64 mergedRanges = 0;
    QStringList firstMerged;
    // Flags the workbook does not carry, set off on plots that hold the
    // values behind them: "SiteSeriesFlag (multiple site series): 1 plot".
    QStringList flagsSetOff;
    // The user stopped the import at the wait window: nothing was added, and
    // there is no fault in the workbook to point at.
    bool cancelled = false;
};

// Reads the workbook at `path` into the database as a new project, all or
// nothing: the project row, its eight validation rows, its plots and the
// rows below them in one transaction. False when it stopped: the reason has
// gone to hooks.fail as the one message the user needs (the file, and for a
// value the sheet, row, column and value refused; for plots of one kind
// sharing a number, their rows of the sheet), except when the user
// gave no new name. When it went through, `notes` (if given) says what it
// did not take as the workbook has it.
bool ReadInExcel(db::Database& db, const QString& path, const WorkbookImportHooks& hooks,
                 WorkbookImportNotes* notes = nullptr);

// The message that closes an import that went through: "Excel import
// successful." only when every row went in; what was left out or set is
// named.
QString WorkbookImportClosing(const WorkbookImportNotes& notes);

}  // namespace kalto::exchange
