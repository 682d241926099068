#pragma once
// The main window's grid commands: "Export G&rid to File", "Export Grid to
// &Excel" and "P&rint" > "Print &Grid". They act on the grids of the window
// that offers them while it shows them: that window makes its grids the
// target of the commands when it shows them and gives the target up when it
// hides them (a window that goes away gives it up by itself).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kalto {

namespace ui {
class DataGrid;
}

// How "Export Grid to &Excel" formats the sheet, chosen by the window that
// offers the grids as the command runs.
enum class SheetLayout {
    Plain,            // no formatting
    Report,           // captions "A1:CC1" with filter arrows, upright
    WildlifeRatings,  // captions "A1:AS1" turned up, columns A and L shaded
    Wildlife,         // captions "A1:U1" turned up, column A shaded
};

// The grids of `owner` (in the order they are exported) become the target of
// the grid commands, in place of any other; `layout` tells at each export
// how its sheet is formatted (none: plain).
void SetGridCommandTarget(QObject* owner, const std::vector<ui::DataGrid*>& grids,
                          std::function<SheetLayout()> layout = {});
// Gives the target up, when `owner` holds it.
void ClearGridCommandTarget(QObject* owner);
// The grids the commands act on now; empty when no window offers any.
std::vector<ui::DataGrid*> GridCommandGrids();

// Asks for a text file and writes the target's grids into it: per grid with
// rows, a line of column captions and a line per row, every value followed
// by a comma, lines ending in CR LF.
void ExportGridToFile();
// Asks for a workbook file and writes the target's grids into its sheet
// "Sheet1": per grid with rows, a row of captions and a row per grid row,
// each grid's block directly below the one before.
void ExportGridToExcel();
// Prints each of the target's grids that has rows, after the print dialog.
void PrintGrid();

// The file text of ExportGridToFile for these grids. A value (or caption)
// holding a comma, a TAB, a quotation mark or a line break is put between
// quotation marks, its own ones doubled, so that it stays one column.
QByteArray GridExportText(const std::vector<ui::DataGrid*>& grids);
// The same text handed to `write` a stretch at a time as the grids are
// read, for a file written as it goes; false once a write fails.
bool WriteGridExportText(const std::vector<ui::DataGrid*>& grids, const std::function<bool(const QByteArray&)>& write);
// Writes the grids that have rows into the sheet "Sheet1" of a new workbook
// at `path`, formatted by `layout`; the file takes the name only once it is
// complete and read back whole, so a failure leaves a file already there
// as it was and nothing beside it. The reason in plain words when it fails.
std::optional<QString> WriteGridWorkbook(const QString& path, const std::vector<ui::DataGrid*>& grids,
                                         SheetLayout layout);
// Prints each grid that has rows through the print dialog, captions in
// "Times New Roman" and cells in "Arial"; stops at a cancelled dialog, and
// at a print that fails, saying why.
void PrintGrids(const std::vector<ui::DataGrid*>& grids);

}  // namespace kalto
