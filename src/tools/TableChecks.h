#pragma once
// The checks of the Table Entry Tool's grids: the cell checks of both grids
// (one handler), the row checks the grid definitions name, and the rules
// they share with the grids of other tables.

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kalto::ui {
class DataGrid;
class GridColumn;
struct DeleteEvent;
}

namespace kalto::tools {

class frmTable;

// --- Messages ---------------------------------------------------------------------
inline const QString kInvalidEntryTitle = QStringLiteral("Invalid Data Entry");
inline const QString kNotInList = QStringLiteral("Value was not found in the list!");
inline const QString kDuplicatePlotTitle = QStringLiteral("Duplicate Plot Number");
inline const QString kDuplicatePlot = QStringLiteral(
    "Duplicate Plot Numbers are not allowed.  Please enter a valid Plot Number or Press the Esc Key twice to "
    "cancel the current record.");
inline const QString kNumericOnly = QStringLiteral("Please limit your entry to numeric characters.");
QString NumericOnlyFor(const QString& caption);
QString SizeLimitFor(const QString& caption, int size);
QString MustContainValue(const QString& caption);

// Whether a text is a number as the forms' boxes read it (blanks around it
// allowed; empty or blanks only is no number).
bool IsNumericText(const QString& text);

// The forms' own check of a number typed into a cell of a number field,
// with their messages (the column's caption naming the field); the cell
// then holds the number with a point. Sets cancel when refused.
void CheckNumberAsTheFormsDo(ui::GridColumn& column, const db::FieldInfo& field, bool& cancel);

// --- Cell checks -------------------------------------------------------------------
// The before-column-update check of both grids (index 0 top, 1 bottom): the
// plot-number columns, the Site duplicate, the field rules by the field's
// type and size, the species codes of the wildlife grids.
void CheckCell(frmTable& tool, ui::DataGrid& grid, int index, int col, bool& cancel);

// The Site duplicate: another plot of the project, of either kind, with this
// number without regard to case or the blanks around it; the edited plot
// itself left out.
std::optional<qint64> DuplicatePlot(db::Database& database, qint64 projectId, const QString& plotNumber,
                                    qint64 ownPlotId);

// --- Row checks ---------------------------------------------------------------------
// Whether the stored row behind the grid's current row is still as the grid
// read it (a new row, or a grid without a statement of its own, counts as
// unchanged). Another window may have changed it since: the tool never
// writes over that. Throws db::DbError.
bool StoredRowAsRead(const ui::DataGrid& grid);
// The refusal of a row whose stored row changed since it was read, naming
// its plot and the grid by its caption.
QString ChangedSinceReadMessage(const QString& plotNumber, const QString& gridCaption);
// The plot of the grid's current row: the number it was read with, or for a
// new row the number typed; empty when none.
QString RowPlotNumber(const ui::DataGrid& grid);
// The entry of the grid's current row, for a report of what was not stored:
// its plot, the grid's caption and each cell typed.
QString PendingRowDescription(const ui::DataGrid& grid);
// "Site": the plot number is required; a new or renumbered plot gets the open
// project and the plot list is read again after the write.
bool PlotRowCheck(frmTable& tool, ui::DataGrid& grid);
// "Site": each plot selected for deletion is asked about as Utilities >
// Delete Plot asks; a plot answered No stays.
void AskBeforeDeletingPlots(frmTable& tool, ui::DataGrid& grid, ui::DeleteEvent& event);
// When a row's plot is settled: as its plot entry is made (the row picked
// from the plot list, or the one plot of the number typed), or as the row is
// written (the plot settled at entry stands while its number is the entry).
enum class PlotSettled { AtEntry, AtRow };
// Puts into the row's PlotID the plot its plot entry names (see
// frmTable::plotsNamed) and returns that plot's number as stored; nullopt,
// after saying why, when no plot has the number, or twins do and none of
// them is the row's.
std::optional<QString> SettleRowPlot(frmTable& tool, ui::DataGrid& grid, const ui::GridColumn& entry, PlotSettled when);
// Horizon and child grids: the row's PlotID is the plot named in its "Plot
// Number"; a new row needs one.
bool PlotKeyFill(frmTable& tool, ui::DataGrid& grid);

// The vegetation row check as a function of a row's values: the plot, layer
// and species it needs, and a species once per layer of a plot. (Its cover
// is the vegetation form's to judge, veg::CoverRowPasses.)
struct VegetationRowValues {
    QString plotNumber;
    QString layer;
    QString species;
    bool keyChanged = false;  // PlotNumber, Layer or Species entered or changed
};
// Whether the work table already holds this species for the plot and layer.
using VegetationLookup = std::function<bool(const QString& plotNumber, const QString& layer, const QString& species)>;
// The refusal's message, or nothing when the row may be written.
std::optional<QString> CheckVegetationRow(const VegetationRowValues& row, const VegetationLookup& exists);
QString VegetationDuplicateMessage(const QString& species, const QString& layer, const QString& plotNumber);

}  // namespace kalto::tools
