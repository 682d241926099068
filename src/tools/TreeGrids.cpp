// The grids of the tree and woody-debris tables: the measured trees, the
// wildlife trees, the debris pieces and piles, each below the plot-level
// fields of its form.
#include "tools/DerivedColumns.h"
#include "tools/GridDefinitions.h"
#include "tools/TableChecks.h"

#include "forms/RowNumbering.h"
#include "forms/WoodyTally.h"
#include "forms/trees/TreeGrid.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

namespace kalto::tools {

namespace {

// Puts tblPlotData.PlotNumber in front of all the child table's own columns. The order argument
// goes through unchanged, so callers qualify its columns with their table.
GridSource childRows(const QString& table, const QString& key, const QString& order)
{
    return PlotChildSource(QStringLiteral("tblPlotData.PlotNumber, ") + table + QStringLiteral(".*"), table, key, order);
}

// Fills in what the four grids share: a bottom grid of child rows open to adding, changing and
// deleting, and a top grid of plot fields. Cell hooks and derived top columns stay unset here; the
// caller adds them to the returned definition before pushing it to the list.
GridDefinition childGrid(const QString& choice, const QString& formKey, const QString& caption, const QString& table,
                         const QString& key, const QString& order, const QString& topCaption, const QString& topColumns)
{
    GridDefinition def;
    def.choice = choice;
    def.kind = ChoiceKind::TwoGrid;
    def.formKey = formKey;
    def.caption = caption;
    def.source = childRows(table, key, order);
    def.allowAddNew = true;
    def.allowDelete = true;
    def.allowUpdate = true;
    // Hidden columns are still part of the grid: tallyVolume and numberedTrees read the row's
    // PlotID from its cell.
    def.hiddenColumns = {key, QStringLiteral("PlotID")};
    def.plotColumn = PlotColumn::Added;
    def.frozenColumns = 1;
    def.topCaption = topCaption;
    def.topSource = PlotLevelSource(topColumns);
    // The default check; the two tree grids replace it with numberedTrees, which runs PlotKeyFill
    // itself.
    def.rowCheck = PlotKeyFill;
    return def;
}

// A reading changed in a row works out the row's computed cells as the
// form does on the same edit; a computed cell typed over stays as typed.
void treeHeights(frmTable&, ui::DataGrid& grid, int col)
{
    // Only a bound column has a field name that ApplyHeights can go by, so an edit in an unbound
    // one changes nothing here.
    if (const ui::GridColumn* c = grid.column(col); c && c->isBound())
        trees::ApplyHeights(grid, c->dataField());
}

void treeLength(frmTable&, ui::DataGrid& grid, int col)
{
    if (const ui::GridColumn* c = grid.column(col); c && c->isBound())
        trees::ApplyTreeLength(grid, c->dataField());
}

// A tallied piece ("U") takes its volume from its diameter and its plot's
// observed line length, as the wildlife habitat form works it out.
void tallyVolume(frmTable&, ui::DataGrid& grid, int col)
{
    const ui::GridColumn* species = grid.column(QStringLiteral("TreeSpp"));
    const ui::GridColumn* plot = grid.column(QStringLiteral("PlotID"));
    // Species is compared as the cell's text, so a row with any other species keeps the volume it
    // has.
    if (!species || !plot || species->text() != kTallySpecies || !gUserDatabase)
        return;
    const ui::GridColumn* diameter = grid.column(QStringLiteral("Diameter"));
    // Only an edit of the diameter itself goes further; edits in other columns cost no database
    // read.
    if (!diameter || diameter->index() != col)
        return;
    QVariant length;
    // The length comes from the stored plot, not from the top grid, so a length still being typed
    // there does not count yet. When the read fails, the volume cell is left as it was.
    try {
        length = gUserDatabase->scalar(QStringLiteral("SELECT TotalLineLengthObserved FROM tblPlotData WHERE PlotID = ?"),
                                       {plot->value()});
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot's line length could not be read."));
        return;
    }
    // A plot without a recorded length is passed on as empty text, not as 0.
    ShowTallyVolume(grid, col, length.isNull() ? QString() : length.toString());
}

// The tree forms number a plot's trees themselves, each number once: a tree
// written here takes its plot, then the next number of that plot when it
// has none, and is refused when another tree of the plot has its number.
RowCheck numberedTrees(const PlotRowNumbers& rows)
{
    // The lambda keeps its own copy of rows, since the callers pass a temporary that is gone by
    // the time the check runs.
    return [rows](frmTable& tool, ui::DataGrid& grid) {
        // Has to come first: the plot ID read below is the key under which numbers are looked up
        // and given out.
        if (!PlotKeyFill(tool, grid))
            return false;
        ui::GridColumn* number = grid.column(rows.numberColumn);
        const ui::GridColumn* plot = grid.column(QStringLiteral("PlotID"));
        const ui::GridColumn* chosen = grid.column(kPlotNumberColumn);
        if (!number || !plot || !gUserDatabase)
            return true;
        const qint64 plotId = plot->value().toLongLong();
        // The row's own key, so that the lookup does not take the row for another holder of its
        // number; a row being added has none yet and passes 0.
        const qint64 own = grid.isAddRow() ? 0 : grid.rowKey(grid.row());
        bool numbered = false;
        const double typed = number->value().toDouble(&numbered);
        try {
            // An empty cell, text that is no number, and 0 all count as having no number.
            if (!numbered || typed == 0) {
                const qint64 next = NextRowNumber(*gUserDatabase, rows, plotId);
                const std::optional<db::FieldInfo> field = number->fieldInfo();
                const qint64 largest = field ? LargestWholeNumber(*field) : 0;
                // The largest number itself may still be given: with a limit of 255, 255 passes
                // and 256 is refused. A limit of 0, as when the column has no field information,
                // means no check.
                if (largest > 0 && next > largest) {
                    ui::MsgBox(NoFurtherNumberMessage(rows.rowKind, largest), ui::vbCritical, kInvalidEntryTitle);
                    return false;
                }
                // The number goes into the cell before the row is written. It was worked out from
                // the plot's numbers, so the lookup below is skipped.
                number->setValue(next);
                return true;
            }
            // A changed plot number counts as well: tree 4 moved to another plot keeps its number
            // but may meet a tree 4 there.
            const bool moved = number->dataChanged() || (chosen && chosen->dataChanged());
            if (!grid.isAddRow() && !moved)
                return true;  // a number the row already had stands
            if (RowHoldingNumber(*gUserDatabase, rows, plotId, typed, own)) {
                // The plot the row goes to, as its "Plot Number" names it now.
                const QString plotNumber = chosen && !chosen->text().isEmpty() ? chosen->text() : RowPlotNumber(grid);
                ui::MsgBox(NumberTakenMessage(rows.rowKind, plotNumber, number->text()), ui::vbCritical,
                           kInvalidEntryTitle);
                return false;
            }
        } catch (const db::DbError& e) {
            // A failed read refuses the row, so no number is stored unchecked.
            ui::ShowDbError(e, QStringLiteral("The %1 numbers of the plot could not be read.").arg(rows.rowKind));
            return false;
        }
        return true;
    };
}

// Shared by the pieces and the piles. TotalLineLengthObserved must stay in it, as both definitions
// name it as a derived top column.
const QString kDebrisTopColumns = QStringLiteral(
    "PlotNumber, CWDSurveyor, CWDDate, T1Azimuth, T2Azimuth, T1LineLengthObserved1, T1LineLengthObserved2, "
    "T2LineLengthObserved1, T2LineLengthObserved2, TotalLineLengthObserved");

}  // namespace

// Appends the four definitions to the list in the order built here, leaving entries already there
// alone.
void AddTreeAndDebrisGrids(std::vector<GridDefinition>& list)
{
    GridDefinition trees = childGrid(QStringLiteral("Mensuration"), QStringLiteral("Mensuration"),
                                     QStringLiteral("Mensuration - Sub"), QStringLiteral("tblMensuration"),
                                     QStringLiteral("MensurationID"), QStringLiteral("tblMensuration.TreeNUM"),
                                     QStringLiteral("Mensuration - Main"), QStringLiteral("PlotNumber, MensurationSurveyor"));
    trees.afterCell = treeHeights;
    // The order is table, key column, number column, and the word for a row used in messages. This
    // replaces the plain plot check set by childGrid.
    trees.rowCheck = numberedTrees({QStringLiteral("tblMensuration"), QStringLiteral("MensurationID"),
                                    QStringLiteral("TreeNUM"), QStringLiteral("tree")});
    list.push_back(trees);
    GridDefinition wildlifeTrees = childGrid(QStringLiteral("Tree Attributes for Wildlife"), QStringLiteral("TreeAttributesForWildlife"),
                             QStringLiteral("Tree Attributes for Wildlife - Sub"),
                             QStringLiteral("tblTreeAttributesWildlife"), QStringLiteral("TreeAttID"),
                             QStringLiteral("tblTreeAttributesWildlife.TreeNum"),
                             QStringLiteral("Tree Attributes for Wildlife - Main"),
                             QStringLiteral("PlotNumber, BasalAreaFactor, TreeAttributesWildlifeSurveyor"));
    wildlifeTrees.afterCell = treeLength;
    wildlifeTrees.rowCheck = numberedTrees({QStringLiteral("tblTreeAttributesWildlife"), QStringLiteral("TreeAttID"),
                                            QStringLiteral("TreeNum"), QStringLiteral("tree")});
    list.push_back(wildlifeTrees);
    GridDefinition pieces = childGrid(QStringLiteral("CWD"), QStringLiteral("CWD"), QStringLiteral("Coarse Woody Debris - Sub"),
                                      QStringLiteral("tblCWDList"), QStringLiteral("CwdListID"),
                                      QStringLiteral("tblCWDList.TransectNum, tblCWDList.TreeSpp"),
                                      QStringLiteral("Coarse Woody Debris - Main"), kDebrisTopColumns);
    // The pieces and the piles keep childGrid's plot check, so their rows get no number from here.
    pieces.afterCell = tallyVolume;
    pieces.topDerivedColumns = {QStringLiteral("TotalLineLengthObserved")};
    pieces.topAfterCell = DeriveObservedLineLength;
    list.push_back(pieces);
    // Has the same form key and top columns as the pieces, but no afterCell, as tallyVolume serves
    // only the pieces.
    GridDefinition piles = childGrid(QStringLiteral("CWD Pile"), QStringLiteral("CWD"), QStringLiteral("Coarse Woody Debris - Pile"),
                                     QStringLiteral("tblCWDPile"), QStringLiteral("PileID"), QStringLiteral("tblCWDPile.PileNumber"),
                                     QStringLiteral("Coarse Woody Debris - Main"), kDebrisTopColumns);
    // The list received a copy of pieces, so the local one can still be read here.
    piles.topDerivedColumns = pieces.topDerivedColumns;
    piles.topAfterCell = DeriveObservedLineLength;
    list.push_back(piles);
}

}  // namespace kalto::tools
