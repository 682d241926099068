// The three species grids of the vegetation form: the tree and shrub cover
// grid, and the herb and moss grids.
#include "forms/vegetation/VegForm.h"
#include "forms/vegetation/SpeciesAttributes.h"

#include "forms/vegetation/VegCover.h"
#include "forms/vegetation/VegLayers.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/SpeciesLists.h"

#include <QPointer>
#include <QTableView>

#include <utility>

namespace kalto::veg {

namespace {

const QString kVegFormTitle = QStringLiteral("Vegetation Form");
// The longest species code a cell accepts: 8 characters pass speciesCellPasses, 9 are refused.
// speciesListCheck uses the same limit to decide which codes it leaves to the cell.
constexpr int kSpeciesLimit = 8;

// Positions in the tree and shrub grid: the species, the seven covers in
// the order of kTreeShrubLayers, the attributes button.
constexpr int kTreeSpeciesColumn = 0;
// Layer i of the row sits in column 1 + i, so A1 (layer 0) is column 1 and B (layer 6) is column
// 7.
constexpr int kFirstCoverColumn = 1;
// Also the exclusive end of the cover columns: treeShrubColumnUpdate treats columns 1 to 7 as
// covers and lets this one through untouched.
constexpr int kAttrColumn = 8;
// Each entry is both name and caption of a column. The order has to stay that of the layers, since
// treeShrubRowUpdate hands the covers over by position and not by name. The totals A and B land in
// columns 4 and 7, the two that kSublayerColumns leaves out.
const char* const kCoverColumns[] = {"A1", "A2", "A3", "A", "B1", "B2", "B"};
// The sublayers the attributes dialog offers (not the totals A and B).
constexpr int kSublayerColumns[] = {1, 2, 3, 5, 6};

// Positions in the herb and moss grids.
constexpr int kLayerSpeciesColumn = 2;
// The two hidden id columns that buildGrids adds first take positions 0 and 1, which puts the
// species at 2 and the cover at 3. Adding or moving a column there means changing these constants
// too.
constexpr int kLayerCoverColumn = 3;

// The species of one layer row, and whether each has attributes.
const QString kLayerSpeciesSql = QStringLiteral(
    "SELECT VegLayerID, VegSpeciesID, Species, Cover,"
    " CASE WHEN EXISTS (SELECT 1 FROM tblVegExtraInfo e WHERE e.VegSpeciesID = tblVegSpecies.VegSpeciesID)"
    " THEN 'Y' ELSE '' END AS Attr"
    " FROM tblVegSpecies WHERE VegLayerID = ? ORDER BY Species");

const QString kFillSpeciesFirst = QStringLiteral(
    "Please fill in the Species before entering or modifying the rest of the record.\n\nOR\n\n"
    "If you wish to cancel the current editing, press the ESCape key once or twice until the pencil disappears.");

// The icon is combined with the OK button's flag, so passing 0 gives a plain message without an
// icon.
void tell(const QString& message, int icon = ui::vbCritical, const QString& title = kInvalidDataEntryTitle)
{
    ui::MsgBox(message, ui::vbOKOnly | icon, title);
}

// Reads the cell of the current row. A column the grid does not have reads as empty text, so
// callers handle it like an unfilled cell.
QString cellText(const ui::DataGrid* grid, int col)
{
    const ui::GridColumn* c = grid->column(col);
    return c ? c->text() : QString();
}

}  // namespace

// --- Building ----------------------------------------------------------------------------------

ui::DropDown* VegForm::makeSpeciesDropDown(const QString& name)
{
    auto* dropDown = new ui::DropDown(this);
    dropDown->setObjectName(name);
    dropDown->setColumns({QStringLiteral("Code"), QStringLiteral("LatinName"), QStringLiteral("CommonName")});
    dropDown->setValueColumn(0);
    dropDown->setListWidth(6000);
    return dropDown;
}

void VegForm::buildGrids()
{
    m_ddwnShrub = makeSpeciesDropDown(QStringLiteral("ddwnShrub"));
    m_ddwnHerb = makeSpeciesDropDown(QStringLiteral("ddwnHerb"));
    m_ddwnMoss = makeSpeciesDropDown(QStringLiteral("ddwnMoss"));
    // The lambdas read the global list when the signal fires and do not keep a copy, so a list
    // replaced later is the one searched.
    connect(m_ddwnShrub, &ui::DropDown::validateList, this,
            [this](const QString& text, bool& passed) { speciesListCheck(gTreeShrubSpecies, text, passed); });
    connect(m_ddwnHerb, &ui::DropDown::validateList, this,
            [this](const QString& text, bool& passed) { speciesListCheck(gHerbSpecies, text, passed); });
    connect(m_ddwnMoss, &ui::DropDown::validateList, this,
            [this](const QString& text, bool& passed) { speciesListCheck(gMossSpecies, text, passed); });

    // The tree and shrub grid: unbound, its rows written by the form.
    m_treeShrub = new ui::DataGrid(this);
    m_treeShrub->setObjectName(QStringLiteral("grdTreeShrub"));
    m_treeShrub->setCaption(QStringLiteral("Tree / Shrub Layer"));
    m_treeShrub->setFieldSeparator(QStringLiteral(":"));
    // Columns get their positions from the order they are added in, which must stay species, seven
    // covers, attributes button to agree with the position constants above.
    ui::GridColumn* species = m_treeShrub->addColumn(QStringLiteral("Species"), QStringLiteral("Species"));
    species->setDropDown(m_ddwnShrub);
    species->setWidth(1050);
    for (const char* name : kCoverColumns)
        m_treeShrub->addColumn(QString::fromLatin1(name), QString::fromLatin1(name))->setWidth(540);
    ui::GridColumn* attr = m_treeShrub->addColumn(QStringLiteral("Attr"), QStringLiteral("Attributes"));
    attr->setStyle(ui::ColumnStyle::Button);
    attr->setWidth(1020);
    // The answer goes back to the grid through the cancel reference, so these handlers have to run
    // inside the signal; a queued connection could not return it.
    connect(m_treeShrub, &ui::DataGrid::beforeColUpdate, this,
            [this](int col, const QVariant& old, bool& cancel) { treeShrubColumnUpdate(col, old, cancel); });
    connect(m_treeShrub, &ui::DataGrid::beforeUpdate, this, [this](bool& cancel) { treeShrubRowUpdate(cancel); });
    // A delete takes two steps: the codes are noted here while the rows can still be read, and
    // treeShrubDeleted removes them from the database once the grid has dropped the rows.
    connect(m_treeShrub, &ui::DataGrid::beforeDelete, this,
            [this](ui::DeleteEvent& event) { treeShrubDeleting(event.rows); });
    connect(m_treeShrub, &ui::DataGrid::afterDelete, this, [this] { treeShrubDeleted(); });
    connect(m_treeShrub, &ui::DataGrid::buttonClicked, this, [this](int col) {
        if (col == kAttrColumn)
            treeShrubAttributes();
    });

    // The herb and moss grids: bound to the species of their layer row.
    m_layers = {LayerGrid{1, kHerbLayer, QStringLiteral("C")}, LayerGrid{2, kMossLayer, QStringLiteral("Dh")}};
    // Assigning the array above left the grid and drop-down pointers null, so they can only be
    // filled in after it.
    m_layers[0].dropDown = m_ddwnHerb;
    m_layers[1].dropDown = m_ddwnMoss;
    for (LayerGrid& layer : m_layers) {
        auto* grid = new ui::DataGrid(this);
        layer.grid = grid;
        grid->setObjectName(ui::controlName(QStringLiteral("grdVeg"), layer.index));
        grid->setCaption(layer.index == 1 ? QStringLiteral("Herb Layer") : QStringLiteral("Moss/Lichen/Seedling Layer"));
        const int speciesGroup = grid->addGroup(QStringLiteral("Species"));
        const int coverGroup = grid->addGroup(layer.coverCaption);
        const int attrGroup = grid->addGroup(QStringLiteral("Attributes"));
        // VegLayerID is filled by layerRowUpdate when a row is saved, and VegSpeciesID is the key
        // the grid identifies its rows by. The user sees neither.
        for (const char* hidden : {"VegLayerID", "VegSpeciesID"}) {
            ui::GridColumn* c = grid->addColumn(QString::fromLatin1(hidden));
            c->setVisible(false);
            c->setGroup(speciesGroup);
        }
        ui::GridColumn* code = grid->addColumn(QStringLiteral("Species"), QStringLiteral("Species"));
        code->setDropDown(layer.dropDown);
        code->setWidth(1050);
        code->setGroup(speciesGroup);
        ui::GridColumn* cover = grid->addColumn(QStringLiteral("Cover"), layer.coverCaption);
        cover->setWidth(600);
        cover->setGroup(coverGroup);
        ui::GridColumn* flag = grid->addColumn(QStringLiteral("Attr"), QStringLiteral("Attr"));
        flag->setStyle(ui::ColumnStyle::Button);
        flag->setWidth(900);
        flag->setGroup(attrGroup);
        grid->setAllowAddNew(false);  // until it is bound to a layer
        // The handlers keep the number and look the layer up on each call. The number counts from
        // 1 and the array from 0, so the moss grid's 2 finds m_layers[1].
        const int index = layer.index;
        connect(grid, &ui::DataGrid::beforeColUpdate, this, [this, index](int col, const QVariant& old, bool& cancel) {
            layerColumnUpdate(m_layers[size_t(index - 1)], col, old, cancel);
        });
        connect(grid, &ui::DataGrid::beforeUpdate, this,
                [this, index](bool& cancel) { layerRowUpdate(m_layers[size_t(index - 1)], cancel); });
        // No delete statement is issued here, unlike in treeShrubDeleted, because this grid is
        // bound to its table; only the shared flag has to be reset.
        connect(grid, &ui::DataGrid::afterDelete, this, [this] { m_newRowPending = false; });
        connect(grid, &ui::DataGrid::buttonClicked, this, [this, index](int col) {
            LayerGrid& owner = m_layers[size_t(index - 1)];
            if (owner.grid->column(col) && owner.grid->column(col)->name() == u"Attr")
                layerAttributes(owner);
        });
    }

    // What the three grids share: the new-row flag and Esc.
    for (ui::DataGrid* grid : {m_treeShrub, m_layers[0].grid, m_layers[1].grid}) {
        // The flag is set when a new row is begun and cleared once a row is saved or deleted or
        // abandoned with Esc. commitForAttributes reads it to know whether the row it saves is a
        // new one.
        connect(grid, &ui::DataGrid::beforeInsert, this, [this](bool&) { m_newRowPending = true; });
        connect(grid, &ui::DataGrid::afterUpdate, this, [this] { m_newRowPending = false; });
        connect(grid, &ui::DataGrid::keyPressed, this,
                [this, grid](int key, Qt::KeyboardModifiers) { keyPressedIn(grid, key); });
    }
}

// --- Shared by the grids ----------------------------------------------------------------------

void VegForm::keyPressedIn(ui::DataGrid* grid, int key)
{
    // The Esc that abandons the whole row (no cell is being changed).
    if (key == Qt::Key_Escape && grid->dataChanged() && !grid->cellEditPending())
        m_newRowPending = false;
}

// Only deals with the focus. The caller must still set cancel, or the grid would go on with the
// row.
void VegForm::refuseRow(ui::DataGrid* grid)
{
    ui::refuseFocus(grid->view());
}

// Tells whether the code is in the list. A list that was never loaded gives the same answer as one
// without the code.
bool VegForm::speciesListHas(const db::RecordsetPtr& list, const QString& code)
{
    if (!list)
        return false;
    try {
        // Codes compare without regard to case, as the list is searched.
        return list->findFirst(QStringLiteral("Code = ?"), {code});
    } catch (const db::DbError&) {
        // A failed search counts as not found, so the code goes on to refuseNotInList and is not
        // silently accepted.
        return false;
    }
}

// The early return leaves passed as the drop-down set it. A listed code passes without a call to
// refuseNotInList; for an unlisted one that call decides, and its true means the entry is refused.
void VegForm::speciesListCheck(const db::RecordsetPtr& list, const QString& text, bool& passed)
{
    // A code too long for any list is the cell's to refuse, with its own words.
    if (!validationOn() || text.isEmpty() || text.size() > kSpeciesLimit)
        return;
    // Refused, the user hears why: the validation tool says so and may
    // switch the validation off.
    passed = speciesListHas(list, text) || !refuseNotInList(false, text);
}

bool VegForm::speciesCellPasses(ui::GridColumn* column, const QVariant& oldValue, const db::RecordsetPtr& list,
                                const std::function<bool(const QString&)>& duplicate, const QString& duplicateMessage)
{
    // The code is brought into its stored form and put back in the cell first, so the checks below
    // and the later save of the row all work on the same text.
    const QString code = SpeciesCodeAsStored(column->text());
    column->setValue(code);
    if (code.size() > kSpeciesLimit) {
        tell(QStringLiteral("Please limit your entry to %1 characters.").arg(kSpeciesLimit));
        return false;
    }
    // Empty is tested after the conversion, so a text that SpeciesCodeAsStored reduces to nothing
    // is caught as well.
    if (code.isEmpty()) {
        tell(kFillSpeciesFirst, 0);
        return false;
    }
    // The test is supplied by the caller because the grids differ in scope: the tree and shrub
    // grid looks through all its layers, a herb or moss grid through one. If the lookup fails the
    // entry is refused, since a duplicate could not be ruled out.
    bool stored = false;
    try {
        stored = duplicate(code);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The species could not be looked up."));
        return false;
    }
    // A duplicate does not hold the user in the cell: the old species is put back and the change
    // is let through, so the callers leave cancel false.
    if (stored) {
        tell(duplicateMessage.arg(code));
        // The species the row had stands again.
        column->setValue(oldValue);
        return true;
    }
    // refuseNotInList answers true for a refusal while this method answers true for a pass, hence
    // the negation.
    return !refuseNotInList(speciesListHas(list, code), code);
}

// --- The tree and shrub grid ----------------------------------------------------------------------

void VegForm::dropHalfFilledRows()
{
    // A half-filled row left in the moss or herb grid is not to be written.
    for (ui::DataGrid* grid : {m_layers[1].grid, m_layers[0].grid}) {
        // Only a row with unsaved edits is dropped, and only if its species or its cover is
        // missing. A row with both filled stays pending for its own save.
        if (grid->dataChanged() && (cellText(grid, kLayerCoverColumn).isEmpty() || cellText(grid, kLayerSpeciesColumn).isEmpty()))
            grid->cancelUpdate();
    }
}

void VegForm::treeShrubColumnUpdate(int col, const QVariant& oldValue, bool& cancel)
{
    // Runs for every column, before the new value is looked at, so an edit in this grid clears the
    // half-filled rows of the other two even if the edit itself is then refused.
    dropHalfFilledRows();
    ui::GridColumn* column = m_treeShrub->column(col);
    if (col == kTreeSpeciesColumn) {
        // The plot and the row's own code are captured by value, so the duplicate test does not
        // depend on the grid while it runs.
        const qint64 plot = plotIdShown();
        // The row's own stored code is no duplicate of itself.
        const QString own = m_treeShrub->isAddRow() ? QString() : column->cellText(m_treeShrub->row());
        // With "ABC" stored in the row, typing "abc" again is accepted without a query. On the add
        // row there is no own code, so each code is looked up.
        const auto duplicate = [plot, own](const QString& code) {
            if (!own.isEmpty() && own.compare(code, Qt::CaseInsensitive) == 0)
                return false;
            return gUserDatabase && SpeciesInTreeShrubLayers(*gUserDatabase, plot, code);
        };
        cancel = !speciesCellPasses(column, oldValue, gTreeShrubSpecies, duplicate,
                                    QStringLiteral("The species \"%1\" is already entered in the Tree/Shrub Layers.\n\n"
                                                   "Only one instance of a species is allowed per layer."));
        return;
    }
    if (col >= kFirstCoverColumn && col < kAttrColumn) {
        const QString text = column->text();
        // The number is tried first and blank text only afterwards, so what reaches the message at
        // the end is neither a number nor blank.
        if (const std::optional<double> cover = ui::readTypedNumber(text)) {
            // A cover is a percentage, checked as the strata covers above the grids are.
            cancel = RefuseImpossibleValue(kCoverField, *cover);
            return;
        }
        // The "0" matters: treeShrubRowUpdate skips an empty cell and leaves that layer as stored,
        // so a cleared cover left empty would keep its old value in the database.
        if (text.trimmed().isEmpty()) {
            // A cleared cover is 0, which the row's save turns into a delete.
            column->setValue(QStringLiteral("0"));
            return;
        }
        tell(QStringLiteral("Please limit your entry to numeric characters."));
        cancel = true;
    }
}

// Checks the species, gathers the covers, asks for at least one above 0, saves the row and then
// refreshes its cells. Each refusal sets cancel and returns the focus to the grid, and the entries
// stay in the row.
void VegForm::treeShrubRowUpdate(bool& cancel)
{
    const QString species = cellText(m_treeShrub, kTreeSpeciesColumn);
    if (species.isEmpty()) {
        tell(QStringLiteral("Please enter a Species first."), 0, kVegFormTitle);
        refuseRow(m_treeShrub);
        cancel = true;
        return;
    }
    TreeShrubEntry entry;
    // On an existing row the code it held before the edit goes along as oldSpecies, so that a
    // changed species can be told from a new one. On the add row oldSpecies keeps its default.
    entry.species = species;
    if (!m_treeShrub->isAddRow())
        entry.oldSpecies = m_treeShrub->column(kTreeSpeciesColumn)->cellText(m_treeShrub->row());
    // Serves only to see whether a cover is above 0. With A1 "5", B1 "0" and the rest empty,
    // covers[0] is 5, covers[4] is 0, the other five stay unset and the sum is 5, so the row is
    // saved.
    float sum = 0;
    for (int i = 0; i < kTreeShrubLayerCount; ++i) {
        const QString text = cellText(m_treeShrub, kFirstCoverColumn + i);
        if (text.isEmpty())
            continue;  // the layer is left as it is
        const std::optional<double> cover = ui::readTypedNumber(text);
        // Text that is not a number is entered as 0 and adds nothing to the sum. A set 0 differs
        // from an unset cover, which leaves the layer alone.
        entry.covers[size_t(i)] = cover ? *cover : 0.0;
        if (cover)
            sum += float(*cover);
    }
    // Written as a negation so that a sum that is not a number is refused too. A stored row whose
    // covers are all cleared also stops here; a species is removed by deleting its row.
    if (!(sum > 0)) {
        tell(QStringLiteral("Please enter a value for at least one layer."), 0, kVegFormTitle);
        refuseRow(m_treeShrub);
        cancel = true;
        return;
    }
    const qint64 plot = plotIdShown();
    bool hasAttributes = false;
    {
        ui::BusyCursor busy;
        try {
            // Thrown inside the try so that a missing database or plot ends like a failed write:
            // message, focus back in the grid, row kept unsaved.
            if (!gUserDatabase || plot == 0)
                throw db::DbError(db::errGeneric, QStringLiteral("No plot is shown."));
            SaveTreeShrubRow(*gUserDatabase, plot, entry);
            hasAttributes = TreeShrubSpeciesHasAttributes(*gUserDatabase, plot, species);
        } catch (const db::DbError& e) {
            // Nothing of the row was written; its entries stay to be put right.
            ui::ShowDbError(e, QStringLiteral("The species %1 was not saved.").arg(species));
            refuseRow(m_treeShrub);
            cancel = true;
            return;
        }
    }
    // The row shows what a reload would: a cleared cover as empty, covers
    // as stored, the attributes the species has now.
    for (int i = 0; i < kTreeShrubLayerCount; ++i) {
        // Compared in single precision, so a value too small for a float also shows as empty.
        // Layers that were not set in the entry keep the cell they have.
        if (const std::optional<double>& cover = entry.covers[size_t(i)])
            m_treeShrub->column(kFirstCoverColumn + i)->setValue(float(*cover) == 0.0f ? QString() : CoverText(*cover));
    }
    // The same "Y" or empty text that the query of the herb and moss grids yields for its Attr
    // column.
    m_treeShrub->column(kAttrColumn)->setValue(hasAttributes ? QStringLiteral("Y") : QString());
}

// Clearing first drops codes left from a delete that did not go through; otherwise the next delete
// would take those species as well. Rows without a species have nothing stored under a code and
// are passed over.
void VegForm::treeShrubDeleting(const QList<int>& rows)
{
    m_deletedSpecies.clear();
    for (int row : rows) {
        const QString species = m_treeShrub->column(kTreeSpeciesColumn)->cellText(row);
        if (!species.isEmpty())
            m_deletedSpecies << species;
    }
}

void VegForm::treeShrubDeleted()
{
    m_newRowPending = false;
    // The member is emptied before the database is touched, so the same codes cannot be deleted a
    // second time, even after an error.
    const QStringList species = std::exchange(m_deletedSpecies, {});
    if (species.isEmpty())
        return;
    try {
        if (!gUserDatabase)
            return;
        DeleteTreeShrubSpecies(*gUserDatabase, plotIdShown(), species);
    } catch (const db::DbError& e) {
        // The grid has already dropped the rows by now, so after a failed delete it no longer
        // matches the database until it is loaded again.
        ui::ShowDbError(e, QStringLiteral("The species were not deleted."));
        // The grid shows again what is stored.
        LoadTreeShrub();
    }
}

// Returns true when the current row has nothing left to save, whether it was unchanged or has just
// been written, and false when its save was refused.
bool VegForm::commitForAttributes(ui::DataGrid* grid)
{
    // Read before updateRow, because the grid's afterUpdate handler clears the flag during the
    // save.
    const bool wasNew = m_newRowPending;
    if (!grid->dataChanged())
        return true;
    // A refused row stops the button; a new row saved is the last one.
    if (!grid->updateRow())
        return false;
    // Makes the new row the current one, since the callers go on to read the species, covers and
    // key from the current row.
    if (wasNew)
        grid->moveLast();
    return true;
}

void VegForm::treeShrubAttributes()
{
    if (!commitForAttributes(m_treeShrub))
        return;
    // Still needed after the commit: an untouched add row has no changes, so commitForAttributes
    // lets it pass without a species.
    if (cellText(m_treeShrub, kTreeSpeciesColumn).isEmpty()) {
        tell(QStringLiteral("Please enter a Species first."), 0, kVegFormTitle);
        return;
    }
    // The totals do not count here. A row with only A at 30 can be saved, but it has no sublayer
    // to attach attributes to and gets the message.
    bool sublayer = false;
    for (int col : kSublayerColumns)
        if (const std::optional<double> cover = ui::readTypedNumber(cellText(m_treeShrub, col)); cover && float(*cover) > 0)
            sublayer = true;
    if (!sublayer) {
        tell(QStringLiteral("Please enter a value for at least one layer (A1, A2, A3, B1, or B2)."), 0, kVegFormTitle);
        return;
    }
    // Entry i stands for kSublayerColumns[i], so entry 3 is B1, read from column 5.
    // kAttributeSublayers must not exceed the five positions listed there, or the loop would read
    // past the end.
    std::array<bool, kAttributeSublayers> layersWithCover{};
    for (size_t i = 0; i < layersWithCover.size(); ++i) {
        const std::optional<double> cover = ui::readTypedNumber(cellText(m_treeShrub, kSublayerColumns[i]));
        layersWithCover[i] = cover && float(*cover) > 0;
    }
    // The row is remembered by its number, as the reload refills the grid and loses the position.
    // The callback holds the form through a QPointer, which turns null if the form is destroyed
    // before the dialog is done.
    const int row = m_treeShrub->row();
    ShowAttributesForTreeShrubRow(this, plotIdShown(), cellText(m_treeShrub, kTreeSpeciesColumn), layersWithCover,
                                  [form = QPointer<VegForm>(this), row](bool) {
                                      // The row shows its flag as stored, over all its layers.
                                      if (!form)
                                          return;
                                      // Nothing refreshes an unbound grid by itself, so the flag
                                      // changes only through a reload. The row is set after it,
                                      // when the rows exist again.
                                      form->LoadTreeShrub();
                                      form->m_treeShrub->setRow(row);
                                  });
}

// --- The herb and moss grids -----------------------------------------------------------------------

void VegForm::loadLayerGrid(LayerGrid& layer)
{
    // A reference into m_layerIds, so the result is also what layerRowUpdate writes into its rows.
    // Set to 0 first, it cannot keep the layer of the previous plot if anything below fails.
    qint64& layerId = m_layerIds[size_t(layer.index - 1)];
    layerId = 0;
    const qint64 plot = plotIdShown();
    if (plot != 0 && gUserDatabase) {
        try {
            // Every plot shown gets its herb and moss layer rows; a database
            // that cannot be written shows what it has.
            layerId = gUserDatabase->isReadOnly() ? FindLayer(*gUserDatabase, plot, layer.layer)
                                                  : EnsureLayer(*gUserDatabase, plot, layer.layer);
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, layer.index == 1 ? QStringLiteral("The herb layer of the plot could not be read.")
                                                : QStringLiteral("The moss layer of the plot could not be read."));
        }
    }
    // Reached without a plot, without a database or after the error above. Adding rows is turned
    // off because a new species would have no layer to belong to.
    if (layerId == 0) {
        layer.grid->clearRecordSource();
        layer.grid->setAllowAddNew(false);
        return;
    }
    ui::RecordSource source;
    source.database = gUserDatabase;
    source.sql = kLayerSpeciesSql;
    source.params = {layerId};
    source.baseTable = QStringLiteral("tblVegSpecies");
    source.keyColumn = QStringLiteral("VegSpeciesID");
    // Attr is left out because the query computes it, and VegSpeciesID because it is the key.
    // VegLayerID must be listed, or the layer that layerRowUpdate sets would not be saved with a
    // new row.
    source.writableColumns = {QStringLiteral("VegLayerID"), QStringLiteral("Species"), QStringLiteral("Cover")};
    try {
        // Adding is allowed only once the binding has succeeded; if it throws, the handler puts
        // the grid back in its unbound state.
        layer.grid->setRecordSource(source);
        layer.grid->setAllowAddNew(true);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The species of the layer could not be read."));
        layer.grid->clearRecordSource();
        layer.grid->setAllowAddNew(false);
    }
}

void VegForm::layerColumnUpdate(LayerGrid& layer, int col, const QVariant& oldValue, bool& cancel)
{
    ui::DataGrid* grid = layer.grid;
    if (col == kLayerSpeciesColumn) {
        const qint64 plot = plotIdShown();
        // Here a row is known by its key and not by its code as in the tree and shrub grid. The
        // key goes along so that the row is not taken for its own duplicate; 0 stands for the add
        // row.
        const qint64 ownRow = grid->isAddRow() ? 0 : grid->rowKey(grid->row());
        const QString code = layer.layer;
        const auto duplicate = [plot, code, ownRow](const QString& species) {
            return gUserDatabase && SpeciesInLayer(*gUserDatabase, plot, code, species, ownRow);
        };
        const db::RecordsetPtr& list = layer.index == 1 ? gHerbSpecies : gMossSpecies;
        // The layer code is joined into the text, as in "for layer 6.", while %1 stays open for
        // speciesCellPasses to fill with the species.
        cancel = !speciesCellPasses(grid->column(col), oldValue, list, duplicate,
                                    QStringLiteral("The species \"%1\" is already entered for layer ") + code +
                                        QStringLiteral(".\n\nOnly one instance of a species is allowed per layer."));
        return;
    }
    if (col == kLayerCoverColumn) {
        // TakeCoverCell gives back the text the cell is to hold, which replaces what was typed, or
        // nothing if the entry is refused.
        if (const std::optional<QString> cover = TakeCoverCell(cellText(grid, col)))
            grid->column(col)->setValue(*cover);
        else
            cancel = true;
    }
}

// Shared by the row's save and the attributes button. The species is checked first, so a row
// missing both values gets one message, about the species.
bool VegForm::layerRowPasses(LayerGrid& layer)
{
    ui::DataGrid* grid = layer.grid;
    if (cellText(grid, kLayerSpeciesColumn).isEmpty()) {
        tell(QStringLiteral("Please enter a Species first."), 0, kVegFormTitle);
        return false;
    }
    return CoverRowPasses(cellText(grid, kLayerCoverColumn));
}

void VegForm::layerRowUpdate(LayerGrid& layer, bool& cancel)
{
    if (!isEnabled())
        return;
    if (!layerRowPasses(layer)) {
        refuseRow(layer.grid);
        cancel = true;
        return;
    }
    // New rows belong to the layer shown.
    layer.grid->column(QStringLiteral("VegLayerID"))->setValue(m_layerIds[size_t(layer.index - 1)]);
}

void VegForm::layerAttributes(LayerGrid& layer)
{
    // The order matters: the row is saved first, then checked again, because a row without changes
    // passes the commit unchecked.
    if (!commitForAttributes(layer.grid) || !layerRowPasses(layer))
        return;
    ui::DataGrid* grid = layer.grid;
    // Taken after the commit, which may have moved to the last row; read earlier, the number and
    // the key could belong to another row.
    const int row = grid->row();
    ShowAttributesForLayerRow(this, plotIdShown(), grid->rowKey(row), cellText(grid, kLayerSpeciesColumn),
                              layer.index == 1 ? kAttributeHerbLayer : kAttributeMossLayer,
                              [grid = QPointer<ui::DataGrid>(grid), row](bool) {
                                  // The Attr column is read with the rows.
                                  if (!grid || !grid->isBound())
                                      return;
                                  try {
                                      // Runs the query again so that Attr is worked out anew, then
                                      // returns to the remembered row number. The callback has
                                      // already checked that the grid still exists and is bound,
                                      // since the plot may have changed in the meantime.
                                      grid->refresh();
                                      grid->setRow(row);
                                  } catch (const db::DbError& e) {
                                      ui::ShowDbError(e, QStringLiteral("The species of the layer could not be read."));
                                  }
                              });
}

}  // namespace kalto::veg
