// The "Vegetation" choice: every species row of the project's full plots in
// the bottom grid, edited in the tool's own work table and written back as
// differences (VegWorkTable), under the plot-level vegetation fields.
#include "tools/GridDefinitions.h"
#include "tools/TableChecks.h"
#include "tools/TableEntryTool.h"
#include "tools/VegWorkTable.h"

#include "forms/vegetation/VegCover.h"
#include "forms/vegetation/VegLayers.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/ListData.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

namespace kalto::tools {

namespace {

const QString kChoice = QStringLiteral("Vegetation");

void refuse(ui::DataGrid& grid, const QString& text)
{
    ui::MsgBox(text, ui::vbOKOnly | ui::vbCritical, kInvalidEntryTitle);
    grid.setFocus(Qt::OtherFocusReason);
}

qint64 ownRowKey(ui::DataGrid& grid) { return grid.isAddRow() ? 0 : grid.rowKey(grid.row()); }

// Rows of another project or database are let go: they were written back
// when the tool started afresh, or the user was told they could not be.
void letOtherRowsGo(frmTable& tool)
{
    VegWorkTable& work = ToolVegetationRows();
    if (work.loaded() && (work.database() != gUserDatabase || work.projectId() != tool.projectId()))
        work.forget();
}

// After the gate: edits of an earlier loading are stored, then the rows are
// read afresh, so that the grid shows what the forms stored meanwhile. Edits
// that could not be stored (the user was told why) are shown as they are,
// to be stored again or changed.
bool loadRows(frmTable& tool)
{
    letOtherRowsGo(tool);
    VegWorkTable& work = ToolVegetationRows();
    if (work.loaded() && !WriteBackVegetationRows(tool)) {
        tool.setVegetationWriteBackPending(true);
        return true;
    }
    try {
        work.fill(gUserDatabase, tool.projectId());
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The vegetation rows could not be read."));
        return false;
    }
    tool.setVegetationWriteBackPending(true);
    return true;
}

void columnSetup(frmTable& tool, ui::DataGrid& grid)
{
    if (ui::GridColumn* c = grid.column(QStringLiteral("PlotNumber")))
        c->setDropDown(tool.plotDropDown());
    if (ui::GridColumn* c = grid.column(QStringLiteral("Layer")))
        c->setDropDown(tool.SSDBDropDown2());
    for (const char* hidden : {"RowKey", "PlotID"})
        if (ui::GridColumn* c = grid.column(QString::fromLatin1(hidden)))
            c->setVisible(false);
}

// The species code as the vegetation form stores it.
void speciesCheck(ui::GridColumn& c)
{
    if (c.caption() != u"Species" || c.value().isNull())
        return;
    const QString code = veg::SpeciesCodeAsStored(c.text());
    if (code != c.text())
        c.setValue(code);
}

// A cover is taken as the vegetation form's grids take it, with their words.
void coverCheck(ui::GridColumn& c, bool& cancel)
{
    if (c.caption() != u"Cover")
        return;
    const std::optional<QString> cover = veg::TakeCoverCell(c.text());
    if (!cover)
        cancel = true;
    else if (*cover != c.text())
        c.setValue(*cover);
}

// A layer is one of the nine, written as the list writes it, or the code the
// row was loaded with; the write-back could store nothing else.
void layerCheck(frmTable&, ui::DataGrid& grid, int col, bool& cancel)
{
    ui::GridColumn* c = grid.column(col);
    if (c && !cancel) {
        speciesCheck(*c);
        coverCheck(*c, cancel);
    }
    if (!c || c->caption() != u"Layer" || cancel)
        return;
    const QString typed = c->text();
    if (typed.isEmpty())
        return;  // the row check asks for it
    if (!LayerAccepted(typed, ToolVegetationRows().loadedLayer(ownRowKey(grid)))) {
        ui::MsgBox(kNotInList, ui::vbOKOnly | ui::vbCritical, kInvalidEntryTitle);
        cancel = true;
        return;
    }
    const QString shown = ShownLayer(StoredLayer(typed));
    if (shown != typed && shown.compare(typed, Qt::CaseInsensitive) == 0)
        c->setValue(shown);
}

// The row's plot is the one its number names: the plot settled when the
// number was entered, while it still has that number, else the one plot of
// the number.
bool rowCheck(frmTable& tool, ui::DataGrid& grid)
{
    ui::GridColumn* number = grid.column(QStringLiteral("PlotNumber"));
    ui::GridColumn* plot = grid.column(QStringLiteral("PlotID"));
    ui::GridColumn* layer = grid.column(QStringLiteral("Layer"));
    ui::GridColumn* species = grid.column(QStringLiteral("Species"));
    ui::GridColumn* cover = grid.column(QStringLiteral("Cover"));
    if (!number || !plot || !layer || !species || !cover)
        return true;
    if (!number->text().isEmpty()) {
        const std::optional<QString> stored = SettleRowPlot(tool, grid, *number, PlotSettled::AtRow);
        if (!stored) {
            grid.setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (number->text() != *stored)
            number->setValue(*stored);
    }
    // The duplicate check meets the code as it is stored.
    if (!species->value().isNull()) {
        const QString code = veg::SpeciesCodeAsStored(species->text());
        if (code != species->text())
            species->setValue(code);
    }
    VegetationRowValues row;
    row.plotNumber = number->text();
    row.layer = layer->text();
    row.species = species->text();
    row.keyChanged = number->dataChanged() || layer->dataChanged() || species->dataChanged();
    const qint64 own = ownRowKey(grid);
    const qint64 plotId = plot->value().toLongLong();
    std::optional<QString> refusal;
    try {
        // A twin's species are its own.
        refusal = CheckVegetationRow(row, [own, plotId](const QString&, const QString& layerText, const QString& code) {
            return ToolVegetationRows().speciesEntered(plotId, layerText, code, own);
        });
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The vegetation rows could not be searched."));
        return false;
    }
    if (refusal) {
        refuse(grid, *refusal);
        return false;
    }
    // A row without a cover is refused as the vegetation form refuses it.
    if (!veg::CoverRowPasses(cover->text())) {
        grid.setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

}  // namespace

VegWorkTable& ToolVegetationRows()
{
    static VegWorkTable rows;
    return rows;
}

bool WriteBackVegetationRows(frmTable&)
{
    VegWorkTable& work = ToolVegetationRows();
    // Rows of a project no longer open are written now or never.
    const bool leaving = work.database() != gUserDatabase || work.projectId() != gCurrentProjectID;
    bool stored = true;
    try {
        work.writeBack();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, leaving ? QStringLiteral("The vegetation rows edited in the Table Entry Tool were not stored.")
                                   : QStringLiteral("The vegetation rows edited in the Table Entry Tool could not be "
                                                    "stored; they stay in the grid as edited."));
        stored = false;
    }
    if (leaving)
        work.forget();
    return stored;
}

void AddVegetationGrid(std::vector<GridDefinition>& list)
{
    GridDefinition def;
    def.choice = kChoice;
    def.kind = ChoiceKind::TwoGrid;
    def.formKey = QStringLiteral("Vegetation");
    def.caption = QStringLiteral("Vegetation - Sub");
    def.source.sql = VegWorkTable::GridSql();
    def.source.baseTable = VegWorkTable::kTable;
    def.source.keyColumn = QStringLiteral("RowKey");
    def.source.writableColumns = {QStringLiteral("PlotNumber"), QStringLiteral("PlotID"), QStringLiteral("Layer"),
                                  QStringLiteral("Species"), QStringLiteral("Cover")};
    def.source.projectParameter = false;
    // Rows are added, deleted and edited as in the other child grids.
    def.allowAddNew = true;
    def.allowDelete = true;
    def.allowUpdate = true;
    def.hiddenColumns = {QStringLiteral("RowKey"), QStringLiteral("PlotID")};
    def.columnSetup = columnSetup;
    def.topCaption = QStringLiteral("Vegetation - Main");
    def.topSource = PlotLevelSource(
        QStringLiteral("PlotNumber, StrataCoverTree, StrataCoverShrub, StrataCoverHerb, StrataCoverMoss, VegSurveyor"));
    def.passed = loadRows;
    def.cellCheck = layerCheck;
    def.rowCheck = rowCheck;
    list.push_back(def);
}

}  // namespace kalto::tools
