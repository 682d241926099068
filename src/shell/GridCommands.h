#pragma once
// The main window's grid commands: "Export G&rid to File", "Export Grid to
// &Excel" and "P&rint" > "Print &Grid". They act on the grids of the window
// that offers them while it shows them: that window makes its grids the
// target of the commands when it shows them and gives the target up when it
// hides them (a window that goes away gives it up by itself).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

namespace kalto {

namespace ui {
class DataGrid;
}

// The grids of `owner` (in the order they are exported) become the target of
// the grid commands, in place of any other.
void SetGridCommandTarget(QObject* owner, const std::vector<ui::DataGrid*>& grids);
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

// The file text of ExportGridToFile for these grids.
QByteArray GridExportText(const std::vector<ui::DataGrid*>& grids);
// Prints each grid that has rows through the print dialog, captions in
// "Times New Roman" and cells in "Arial"; stops at a cancelled dialog.
void PrintGrids(const std::vector<ui::DataGrid*>& grids);

}  // namespace kalto
