#pragma once
// The table choices of the Table Entry Tool as data: one grid definition per
// entry of the chooser, read by the one table-choice procedure of frmTable.
// Each group of tables adds its definitions in a function of its own source
// file (AddSiteAndSoilGrids, AddTreeAndDebrisGrids, ...), called once by
// TableChoices().

#include "platform/ui/KeySlice.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kalto::db {
class Database;
}
namespace kalto::ui {
class DataGrid;
struct DeleteEvent;
}

namespace kalto::tools {

class frmTable;

inline const QColor kLightGreen{0, 255, 0};
inline const QColor kLightYellow{255, 255, 0};
inline const QString kPlotNumberColumn = QStringLiteral("Plot Number");

// The 21 entries of the chooser, in order ("System tables" is a heading).
const QStringList& ChooserEntries();

enum class ChoiceKind {
    TopGrid,  // rows in the top grid alone
    TwoGrid,  // plot-level rows on top, the child table's rows below
};

// How the grid takes a row's plot (the column set-up and the row check).
enum class PlotColumn {
    None,
    // The "Plot Number" column in front, offering the plot list; PlotNumber
    // and PlotID hidden; the row's PlotID taken from the entry named.
    Added,
};

// What a grid is bound to. `sql` may hold one "?" for the open project's key.
struct GridSource {
    QString sql;                 // empty: every row of baseTable
    QString baseTable;           // the table written
    QString keyColumn;           // the base table's key as the SELECT names it
    QStringList writableColumns; // empty: every base-table column but the key
    bool projectParameter = true;  // bind the open project's key to "?"
    // The keys of the rows in their order, read the cheapest way (see
    // ui::RecordSource); empty: through the statement naming the key alone.
    ui::KeyReader readKeys = {};
};

// The row check of a grid, run before a changed row is written. Returns
// false to refuse the row (it keeps its entries).
using RowCheck = std::function<bool(frmTable& tool, ui::DataGrid& grid)>;
// A further cell check after the common ones (the cell's new value stands in
// its column); set cancel to refuse.
using CellCheck = std::function<void(frmTable& tool, ui::DataGrid& grid, int col, bool& cancel)>;
// Work done after a cell was accepted (the derived columns).
using AfterCell = std::function<void(frmTable& tool, ui::DataGrid& grid, int col)>;
// Asks before the selected rows go, in place of the grid's own question;
// takes rows out of the event, or cancels it.
using DeleteCheck = std::function<void(frmTable& tool, ui::DataGrid& grid, ui::DeleteEvent& event)>;

struct GridDefinition {
    QString choice;  // the chooser's text
    ChoiceKind kind = ChoiceKind::TopGrid;
    QString formKey;  // the validation gate's switch; empty: no gate
    // The caption of the grid that shows the table (the top grid for a
    // top-grid choice, the bottom grid for a two-grid choice); the top
    // grid's caption is also the reload test when reloadByCaption is set.
    QString caption;
    bool reloadByCaption = true;
    // A code list reads a few hundred rows: no wait window comes and goes
    // over it.
    bool waitWindow = true;
    GridSource source;
    // Permissions set when the grid is (re)loaded; unset ones stay.
    std::optional<bool> allowAddNew, allowDelete, allowUpdate;
    // Set at every choice, after the grid is shown.
    QStringList hiddenColumns;
    std::vector<std::pair<QString, QColor>> lockedColumns;
    // The column set-up of the freshly bound grid.
    PlotColumn plotColumn = PlotColumn::None;
    int frozenColumns = 0;
    QStringList checkBoxColumns;
    std::function<void(frmTable& tool, ui::DataGrid& grid)> columnSetup;  // more set-up
    // Two-grid choices: the plot-level top grid, its derived columns
    // (locked, light yellow) and their work after a cell was accepted.
    QString topCaption;
    GridSource topSource;
    QStringList topDerivedColumns;
    AfterCell topAfterCell;
    // After the gate let the choice through, before the grids are bound
    // (the vegetation work table is filled here). False stops the choice.
    std::function<bool(frmTable& tool)> passed;
    // While the user edits the grid of this table.
    CellCheck cellCheck;
    AfterCell afterCell;       // the grid of the table
    RowCheck rowCheck;         // the grid of the table
    DeleteCheck deleteCheck;   // the grid of the table; empty: the grid asks
};

// Every definition, in the order of the chooser.
const std::vector<GridDefinition>& TableChoices();
// The definition of a chooser text (compared exactly); nullptr for none.
const GridDefinition* FindTableChoice(const QString& choice);

// The plot rows of the open project's full plots with these columns and,
// hidden, their key (the plot-level top grids, "Site" and "Soil").
GridSource PlotLevelSource(const QString& columns);

// The rows of a plot child table under the open project's full plots: the
// columns `select` names (qualified), in the plots' order, then `order`
// (qualified columns; may be empty), then the table's key (its integer
// primary key).
GridSource PlotChildSource(const QString& select, const QString& table, const QString& key, const QString& order);

// --- The groups of definitions, each in its own source file ---------------
void AddSiteAndSoilGrids(std::vector<GridDefinition>& list);
void AddTreeAndDebrisGrids(std::vector<GridDefinition>& list);
void AddVegetationGrid(std::vector<GridDefinition>& list);
void AddWildlifeGrids(std::vector<GridDefinition>& list);
void AddSystemTableGrids(std::vector<GridDefinition>& list);

// The vegetation rows the tool edits, and their write-back ("&Main Menu",
// unloading, starting afresh): false when they could not be stored (the
// user was told).
class VegWorkTable;
VegWorkTable& ToolVegetationRows();
bool WriteBackVegetationRows(frmTable& tool);
// Groups that add no definition yet leave their entries selecting nothing.

}  // namespace kalto::tools
