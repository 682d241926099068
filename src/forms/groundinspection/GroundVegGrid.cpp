// The dominant species grid of page 1: one row per species and layer of the
// plot with its cover. The grid is filled by the page and each committed
// row is written by it, the layer row made when the plot has none yet.
#include "forms/groundinspection/GroundInspectionForm.h"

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

#include <QTableView>

#include <array>

namespace kalto::gif {

namespace {

// The grid's columns.
constexpr int kLayerIdColumn = 0;
// These positions follow the order of the addColumn calls in buildGrid and of the fields joined in
// LoadGrids; moving one means moving all three.
constexpr int kSpeciesIdColumn = 1;
constexpr int kLayerColumn = 2;
// The row carries its layer twice: the column before this one is hidden and holds the stored code,
// this one holds the label the user sees and types.
constexpr int kLabelColumn = 3;
constexpr int kSpeciesColumn = 4;
constexpr int kCoverColumn = 5;
constexpr int kSpeciesLimit = 8;

// The values index m_ddwn, so they must keep the order in which buildGrid makes the drop-downs and
// binds the species recordsets.
enum SpeciesList { kShrubList = 0, kHerbList = 1, kMossList = 2 };

// One layer in its two spellings, with the species list its rows pick from.
struct LayerLabel {
    const char* label;  // shown and typed
    const char* code;   // stored in tblVegLayer.Layer
    SpeciesList list;
};
// Labels and codes are each unique, so a lookup in either direction finds at most one entry. B1,
// for example, is stored as 4 and C as 6, while plain A and B are stored as they are.
constexpr std::array<LayerLabel, 9> kLayers = {{{"A", "A", kShrubList},
                                                {"A1", "1", kShrubList},
                                                {"A2", "2", kShrubList},
                                                {"A3", "3", kShrubList},
                                                {"B", "B", kShrubList},
                                                {"B1", "4", kShrubList},
                                                {"B2", "5", kShrubList},
                                                {"C", "6", kHerbList},
                                                {"D", "7", kMossList}}};

// The match is exact and case-sensitive, so typed text has to be trimmed and upper-cased first, as
// layerCellPasses does. The pointer leads into the constant table and stays valid; an unknown
// label gives null.
const LayerLabel* layerByLabel(const QString& label)
{
    for (const LayerLabel& layer : kLayers)
        if (label == QLatin1String(layer.label))
            return &layer;
    return nullptr;
}

// A code outside the table gives null, and gridRowLoaded then leaves the label cell as it was.
const LayerLabel* layerByCode(const QString& code)
{
    for (const LayerLabel& layer : kLayers)
        if (code == QLatin1String(layer.code))
            return &layer;
    return nullptr;
}

// The layer kind CheckSpeciesCode tests a label's species against.
int layerKind(const QString& label)
{
    if (label == u"C")
        return kHerbLayer;
    if (label == u"D")
        return kMossLayer;
    // Whatever is not C or D lands here, an empty label included.
    return kTreeShrubLayer;
}

const QString kVegTable = QStringLiteral("Vegetation Table");
const QString kSpeciesListTitle = QStringLiteral("Provincial Species List");

void tell(const QString& message, int icon, const QString& title)
{
    ui::MsgBox(message, ui::vbOKOnly | icon, title);
}

// Takes the number that follows the colon in the result of CheckSpeciesCode. It is compared as
// text, so 12 is found among the herbs and 13 among the mosses, and a value in none of the lists
// gets the closing sentence.
QString lifeformSentence(const QString& n)
{
    const QString start = QStringLiteral("It has a Lifeform of ");
    if (n == u"0")
        return start + QStringLiteral("0 (zero) which normally occurs in the Tree/Shrub, Herb, or Moss Layer.");
    static const QStringList treeShrub{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    static const QStringList herb{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                  QStringLiteral("12")};
    static const QStringList moss{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("13")};
    if (treeShrub.contains(n))
        return start + n + QStringLiteral(" which normally occurs in the Tree/Shrub or Moss Layer.");
    if (herb.contains(n))
        return start + n + QStringLiteral(" which normally occurs in the Herb Layer.");
    if (moss.contains(n))
        return start + n + QStringLiteral(" which normally occurs in the Moss Layer.");
    return start + n + QStringLiteral(" which normally occurs in the grid titled \"Additional Species\".");
}

}  // namespace

// --- Building ------------------------------------------------------------------------------

void GroundInspectionForm::buildGrid()
{
    // Same order as SpeciesList: shrub, herb, moss.
    const char* const names[] = {"ddwnShrub", "ddwnHerb", "ddwnMoss"};
    for (int i = 0; i < 3; ++i) {
        auto* dropDown = new ui::DropDown(this);
        dropDown->setObjectName(QString::fromLatin1(names[i]));
        dropDown->setColumns({QStringLiteral("Code"), QStringLiteral("LatinName"), QStringLiteral("CommonName")});
        // The code, not a name, is what a pick puts in the cell.
        dropDown->setValueColumn(0);
        dropDown->setListWidth(6000);
        // A species missing from the row's list is put to the user by the
        // cell's species check, which may switch validation off; the list's
        // own refusal would come first and say less.
        dropDown->setListAutoValidate(false);
        m_ddwn[size_t(i)] = dropDown;
    }
    // The species lists, bound once the page is shown.
    track(connect(Timer1(), &QTimer::timeout, this, [this] {
        // Holding the addresses of the globals means each timer tick sees their present value, so
        // a list opened after the page was built is still picked up. A list that is null is
        // skipped until a later tick, and one that already has rows is not bound again.
        const db::RecordsetPtr* lists[] = {&gTreeShrubSpecies, &gHerbSpecies, &gMossSpecies};
        for (int i = 0; i < 3; ++i)
            if (*lists[i] && m_ddwn[size_t(i)]->rows() == 0)
                m_ddwn[size_t(i)]->setRecordset(*lists[i]);
    }));

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grdVeg"));
    m_grid->setAccessibleName(QStringLiteral("DOMINANT / INDICATOR PLANT SPECIES"));
    // The two keys and the stored layer code travel with the row unseen, so that gridRowUpdate can
    // tell a new row from a stored one.
    for (const char* hidden : {"VegLayerID", "VegSpeciesID", "Layer"})
        m_grid->addColumn(QString::fromLatin1(hidden))->setVisible(false);
    m_grid->addColumn(QStringLiteral("LayerCode"), QStringLiteral("L"))->setWidth(600);
    m_grid->addColumn(QStringLiteral("Species"), QStringLiteral("SPECIES"))->setWidth(1500);
    m_grid->addColumn(QStringLiteral("Cover"), QStringLiteral("%"))->setWidth(700);
    m_grid->setRecordSelectors(true);
    track(connect(m_grid, &ui::DataGrid::rowLoaded, this, [this](int row) { gridRowLoaded(row); }));
    // The handlers answer through the cancel reference, so they have to run directly within the
    // signal.
    track(connect(m_grid, &ui::DataGrid::beforeColUpdate, this,
                  [this](int col, const QVariant& old, bool& cancel) { gridColumnUpdated(col, old, cancel); }));
    track(connect(m_grid, &ui::DataGrid::beforeUpdate, this, [this](bool& cancel) { gridRowUpdate(cancel); }));
    // Deleting takes two steps: the keys are collected here while the rows can still be read, and
    // the records go once the grid reports the rows gone.
    track(connect(m_grid, &ui::DataGrid::beforeDelete, this, [this](ui::DeleteEvent& event) { gridDeleting(event.rows); }));
    track(connect(m_grid, &ui::DataGrid::afterDelete, this, [this] { gridDeleted(); }));
    // Each row offers the species of its own layer.
    track(connect(m_grid, &ui::DataGrid::rowColChanged, this, [this](int, int) {
        const LayerLabel* layer = layerByLabel(m_grid->column(kLabelColumn)->text());
        // A row without a known label gets no list, so a new row offers species only after its
        // layer is entered.
        m_grid->column(kSpeciesColumn)->setDropDown(layer ? m_ddwn[size_t(layer->list)] : nullptr);
    }));
}

// --- Loading --------------------------------------------------------------------------------

void GroundInspectionForm::loadChildGrids(qint64)
{
    // The id passed in is not used; LoadGrids takes the plot from shownPlotId.
    LoadGrids();
}

void GroundInspectionForm::LoadGrids()
{
    // With no plot shown, the grid is left exactly as it stands.
    if (txtPlotID()->text().isEmpty())
        return;
    ui::BusyCursor busy;
    // A row being typed goes in first, so that it is read back with the rest.
    m_grid->setRedraw(false);
    m_grid->removeAll();
    // Declared outside the try so that a failed read runs on with no rows, and redrawing is still
    // switched back on at the end.
    std::vector<db::Row> rows;
    if (gUserDatabase) {
        try {
            // The inner join yields species rows only; a layer that has no species does not
            // appear. Sorting goes by the stored code, so A3 (3) comes before B1 (4) and C (6).
            rows = gUserDatabase->query(
                QStringLiteral("SELECT l.VegLayerID, s.VegSpeciesID, l.Layer, s.Species, s.Cover"
                               " FROM tblVegLayer l INNER JOIN tblVegSpecies s ON l.VegLayerID = s.VegLayerID"
                               " WHERE l.PlotID = ? ORDER BY l.Layer, s.Species"),
                {shownPlotId()});
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The species of the plot could not be read."));
        }
    }
    if (!m_grid->dataChanged())
        m_pendingLayer.clear();  // else the refused new row still has its layer
    for (const db::Row& r : rows) {
        // The fields stand in column order. The empty fourth one is the label, which gridRowLoaded
        // fills from the code beside it.
        m_grid->addItem(QStringList{r[0].toString(), r[1].toString(), r[2].toString(), QString(), r[3].toString(),
                                    veg::CoverText(r[4])}
                            .join(m_grid->fieldSeparator()));
    }
    m_grid->setRedraw(true);
}

void GroundInspectionForm::gridRowLoaded(int)
{
    if (const LayerLabel* layer = layerByCode(m_grid->column(kLayerColumn)->text()))
        m_grid->column(kLabelColumn)->setValue(QString::fromLatin1(layer->label));
}

// --- Checking a cell --------------------------------------------------------------------------

void GroundInspectionForm::gridColumnUpdated(int col, const QVariant& oldValue, bool& cancel)
{
    // speciesCheckPasses may itself open the validation tool from within a cell check; a cell
    // update arriving while the tool is active is let through without another question.
    if (ValidationToolActive())
        return;
    if (m_grid->column(col)->text().isEmpty())
        return;  // the row's check refuses empty cells
    // An untouched label means the row stays in its stored layer, so a code left from an earlier
    // edit must not steer the species check below.
    if (!m_grid->column(kLabelColumn)->dataChanged())
        m_pendingLayer.clear();
    switch (col) {
    case kLabelColumn:
        // The returned values are not needed here: a refusal shows itself either in cancel or in
        // the old value put back in the cell.
        layerCellPasses(oldValue, cancel);
        break;
    case kSpeciesColumn:
        speciesCellPasses(oldValue, cancel);
        break;
    case kCoverColumn:
        coverCellPasses(cancel);
        break;
    default:
        break;
    }
}

// Refuses in two ways. A blank or duplicate entry gets the old value back and the update goes on;
// an unknown layer or a refused species sets cancel. Only a changed, accepted label leaves a code
// in m_pendingLayer for gridRowUpdate to write.
bool GroundInspectionForm::layerCellPasses(const QVariant& oldValue, bool& cancel)
{
    ui::GridColumn* cell = m_grid->column(kLabelColumn);
    const QString label = cell->text().trimmed().toUpper();
    // Reached by an entry of blanks alone, since gridColumnUpdated returns early on a truly empty
    // cell.
    if (label.isEmpty()) {
        tell(QStringLiteral("Layer cannot be blank.\n\nIn order to remove this record, you must select the row by "
                            "clicking the record selector on the left, then press the delete key."),
             ui::vbInformation, kVegTable);
        cell->setValue(oldValue);
        m_pendingLayer.clear();
        return false;
    }
    cell->setValue(label);
    // Typing b1 over B1 is no change. Going on would find the row's own stored species and report
    // it as a duplicate.
    if (label == oldValue.toString().toUpper()) {
        m_pendingLayer.clear();
        return true;
    }
    const LayerLabel* layer = layerByLabel(label);
    // Plain A and B are in the table and pass too.
    if (!layer) {
        tell(QStringLiteral("Please choose from one of the following layers:\n\nA1, A2, A3, B1, B2, C, or D."), 0, kVegTable);
        cancel = true;
        return false;
    }
    m_pendingLayer = QString::fromLatin1(layer->code);
    // The list is switched at once, because the rowColChanged handler does so only when the
    // current cell moves.
    m_grid->column(kSpeciesColumn)->setDropDown(m_ddwn[size_t(layer->list)]);
    const QString species = m_grid->column(kSpeciesColumn)->text();
    // The species moves along with the row, so it must be free in the new layer. Changing A1 to B1
    // looks for it under code 4.
    if (!species.isEmpty()) {
        bool failed = false;
        // A failed lookup counts as a refusal, as nothing is then known about duplicates.
        // speciesStoredInLayer has already shown that error, so no second message follows.
        if (speciesStoredInLayer(m_pendingLayer, species, failed) || failed) {
            if (!failed)
                tell(QStringLiteral("The species \"") + species + QStringLiteral("\" is already entered for layer ") +
                         label + QStringLiteral(".\n\nOnly one instance of a species is allowed per layer."),
                     ui::vbCritical, kInvalidDataEntryTitle);
            cell->setValue(oldValue);
            m_pendingLayer.clear();
            return false;
        }
    }
    if (!speciesCheckPasses()) {
        cancel = true;
        return false;
    }
    return true;
}

// Needs the layer first, since both the duplicate test and the species check depend on it. Of the
// refusals, a too long entry and a failed species check set cancel; the others put the old value
// back.
bool GroundInspectionForm::speciesCellPasses(const QVariant& oldValue, bool& cancel)
{
    ui::GridColumn* cell = m_grid->column(kSpeciesColumn);
    const QString label = m_grid->column(kLabelColumn)->text().trimmed();
    if (label.isEmpty()) {
        tell(QStringLiteral("Please enter a layer first."), 0, kVegTable);
        cell->setValue(oldValue);
        return false;
    }
    const QString typed = cell->text();
    if (typed.trimmed().isEmpty()) {
        tell(QStringLiteral("Species cannot be blank.\n\nIn order to remove this species, you must delete the entire "
                            "species record.  To do this, select the row by clicking the record selector on the left, "
                            "then press the delete key."),
             0, kVegTable);
        cell->setValue(oldValue);
        return false;
    }
    // The length is taken before trimming, so seven letters followed by two blanks make nine and
    // are refused.
    if (typed.size() > kSpeciesLimit) {
        tell(QStringLiteral("Please limit your entry to %1 characters.").arg(kSpeciesLimit), ui::vbCritical,
             kInvalidDataEntryTitle);
        cancel = true;
        return false;
    }
    const QString species = typed.trimmed().toUpper();
    cell->setValue(species);
    // An unchanged species skips the duplicate test, which would otherwise meet the row's own
    // record.
    if (species == oldValue.toString().toUpper())
        return true;
    // A layer just chosen is not yet in the hidden column, which is set only after the row is
    // written, so the pending code goes first.
    const QString layer = m_pendingLayer.isEmpty() ? m_grid->column(kLayerColumn)->text() : m_pendingLayer;
    bool failed = false;
    if (speciesStoredInLayer(layer, species, failed) || failed) {
        if (!failed)
            tell(QStringLiteral("The species \"") + species + QStringLiteral("\" is already entered for layer ") + label +
                     QStringLiteral(".\n\nOnly one instance of a species is allowed per layer."),
                 ui::vbCritical, kInvalidDataEntryTitle);
        cell->setValue(oldValue);
        return false;
    }
    if (!speciesCheckPasses()) {
        cancel = true;
        return false;
    }
    return true;
}

// Accepts a number above zero and rewrites the cell in storable form; either refusal sets cancel.
bool GroundInspectionForm::coverCellPasses(bool& cancel)
{
    ui::GridColumn* cell = m_grid->column(kCoverColumn);
    const std::optional<double> cover = ui::readTypedNumber(cell->text());
    if (!cover) {
        tell(QStringLiteral("Please limit your entry to numeric characters."), ui::vbCritical, kInvalidDataEntryTitle);
        cancel = true;
        return false;
    }
    if (*cover <= 0) {
        tell(QStringLiteral("Please limit your entry to a number greater than zero."), ui::vbCritical,
             kInvalidDataEntryTitle);
        cancel = true;
        return false;
    }
    cell->setValue(ui::storableNumberText(cell->text()));
    return true;
}

// False means free only while failed is false as well; callers must look at both. Without a
// database or a layer there is nothing to compare with, and the species counts as free.
bool GroundInspectionForm::speciesStoredInLayer(const QString& layer, const QString& species, bool& failed)
{
    failed = false;
    if (!gUserDatabase || layer.isEmpty())
        return false;
    try {
        return veg::SpeciesInLayer(*gUserDatabase, shownPlotId(), layer, species);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The species could not be looked up."));
        failed = true;
        return false;
    }
}

// Called from both the layer and the species check, since changing either can make the pair
// invalid. It reads the cells, so callers must have written the tidied text back first. A database
// error counts as not passed.
bool GroundInspectionForm::speciesCheckPasses()
{
    const QString species = m_grid->column(kSpeciesColumn)->text();
    // In a new row the layer is entered before the species, and must pass on its own.
    if (species.isEmpty())
        return true;
    const QString label = m_grid->column(kLabelColumn)->text();
    QString result;
    try {
        result = CheckSpeciesCode(species, layerKind(label));
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The species could not be looked up."));
        return false;
    }
    // The head keeps its colon: WrongLifeform:5 splits into "WrongLifeform:" and "5". A result
    // without a colon is the head as a whole.
    const int colon = result.indexOf(u':');
    const QString head = colon >= 0 ? result.left(colon + 1) : result;
    const QString lifeform = colon >= 0 ? result.mid(colon + 1) : QString();
    const bool on = validationOn();

    const QString notFound = QStringLiteral("The species \"") + species +
                             QStringLiteral("\" was not found in Provincial Species List.\n\n");
    const QString notValid = QStringLiteral("The species \"") + species + QStringLiteral("\" is not valid for this layer.  ");
    const QString userAdded = QStringLiteral("This is a \"User Added\" species");
    const QString turnOff = QStringLiteral(
        "To use this species, you are required to turn the Validation Off.  Do you wish to turn the Validation Off?");
    const QString sure = QStringLiteral("  Are you sure you want to use this species in layer ") + label + u'?';

    QString question;
    bool needsValidationOff = false;
    // With validation off, an unlisted or user-added species falls through to the last branch and
    // passes unasked. A wrong lifeform is still put to the user, but then as a plain confirmation.
    if (head == u"NotInList" && on) {
        question = notFound + turnOff;
        needsValidationOff = true;
    } else if (head == u"UserAdded" && on) {
        question = notFound + userAdded + QStringLiteral(".  ") + turnOff;
        needsValidationOff = true;
    } else if (head == u"WrongLifeform:") {
        needsValidationOff = on;
        question = notValid + lifeformSentence(lifeform) +
                   (on ? QStringLiteral("  To use this species in this layer, you are required to turn the Validation "
                                        "Off.  Do you wish to turn the Validation Off?")
                       : sure);
    } else if (head == u"UserAddedWrongLifeform:") {
        needsValidationOff = on;
        question = notFound + userAdded + QStringLiteral(", but is not valid for this layer.  ") +
                   lifeformSentence(lifeform) + (on ? QStringLiteral("  ") + turnOff : sure);
    } else {
        return true;
    }
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, kSpeciesListTitle) != ui::vbYes)
        return false;
    // Validation was off already, so the Yes is enough.
    if (!needsValidationOff)
        return true;
    // The species stands only once the switch reads OFF when the tool closes.
    if (const ValidationToolTargets& tool = validationToolTargets(); tool.showModal)
        tool.showModal();
    return !validationOn();
}

// --- Writing a row ----------------------------------------------------------------------------

void GroundInspectionForm::gridRowUpdate(bool& cancel)
{
    // Gives the message, returns the focus to the grid and holds the row back. It returns nothing,
    // which lets the checks below leave with a single return statement.
    const auto refuse = [this, &cancel](const QString& message) {
        tell(message, ui::vbCritical, kInvalidDataEntryTitle);
        ui::refuseFocus(m_grid->view());
        cancel = true;
    };
    // The cell checks let empty cells pass and do not run for cells never edited, so the whole row
    // is checked again here.
    if (m_grid->column(kLabelColumn)->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Layer cannot be blank."));
    if (m_grid->column(kSpeciesColumn)->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Species cannot be blank."));
    const std::optional<double> cover = ui::readTypedNumber(m_grid->column(kCoverColumn)->text());
    if (!cover || *cover <= 0)
        return refuse(QStringLiteral("Cover must be a number greater than zero."));

    const qint64 plot = shownPlotId();
    // Without a database or a plot the row has nowhere to go; it is held back with no message.
    if (!gUserDatabase || plot == 0) {
        cancel = true;
        return;
    }
    ui::BusyCursor busy;
    // Empty text converts to 0, so a row never written has 0 for both keys.
    qint64 layerId = m_grid->column(kLayerIdColumn)->text().toLongLong();
    QString layer = m_grid->column(kLayerColumn)->text();
    qint64 speciesId = m_grid->column(kSpeciesIdColumn)->text().toLongLong();
    const QString species = m_grid->column(kSpeciesColumn)->text();
    // A row left without changes causes no write. A new one has key 0 and is always written.
    const bool changed = !m_pendingLayer.isEmpty() || m_grid->column(kSpeciesColumn)->dataChanged() ||
                         m_grid->column(kCoverColumn)->dataChanged() || speciesId == 0;
    try {
        // The layer row and the species row go in together or not at all.
        db::Transaction transaction(*gUserDatabase);
        if (!m_pendingLayer.isEmpty()) {
            // Without a pending layer the row keeps the layer key it was loaded with.
            layerId = veg::EnsureLayer(*gUserDatabase, plot, m_pendingLayer);
            layer = m_pendingLayer;
        }
        if (changed) {
            // Key 0 inserts, any other key updates. The update also sets VegLayerID, so a species
            // moved to another layer keeps its own record and key.
            if (speciesId == 0) {
                gUserDatabase->execute(
                    QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)"),
                    {layerId, species, *cover});
                // Must be read straight after the insert, before another one on this connection
                // replaces it.
                speciesId = gUserDatabase->lastInsertId();
            } else {
                gUserDatabase->execute(
                    QStringLiteral("UPDATE tblVegSpecies SET VegLayerID = ?, Species = ?, Cover = ? WHERE VegSpeciesID = ?"),
                    {layerId, species, *cover, speciesId});
            }
        }
        transaction.commit();
    } catch (const db::DbError& e) {
        // Nothing of the row was written; its entries stay to be put right.
        ui::ShowDbError(e, QStringLiteral("The species %1 was not saved.").arg(species));
        ui::refuseFocus(m_grid->view());
        cancel = true;
        return;
    }
    // Set only after the commit. With the new keys in its hidden cells, a later edit of this row
    // updates the record instead of inserting a second one.
    m_grid->column(kLayerIdColumn)->setValue(QString::number(layerId));
    m_grid->column(kLayerColumn)->setValue(layer);
    m_grid->column(kSpeciesIdColumn)->setValue(QString::number(speciesId));
    // Written: the next row starts from its own layer.
    m_pendingLayer.clear();
}

// --- Deleting rows ------------------------------------------------------------------------------

void GroundInspectionForm::gridDeleting(const QList<int>& rows)
{
    // Drops keys left from a deletion that was announced but did not reach gridDeleted.
    m_speciesToDelete.clear();
    for (int row : rows) {
        // A row never written has no species row to delete.
        const qint64 key = m_grid->cellText(row, kSpeciesIdColumn).toLongLong();
        if (key > 0)
            m_speciesToDelete << key;
    }
}

void GroundInspectionForm::gridDeleted()
{
    // Taking the keys out of the member first means a repeated call finds none and does nothing.
    const QList<qint64> keys = std::exchange(m_speciesToDelete, {});
    if (keys.isEmpty() || !gUserDatabase)
        return;
    ui::BusyCursor busy;
    try {
        // One transaction for all the keys: if one delete fails, none of them takes effect. Only
        // species records are removed; the layer rows stay.
        db::Transaction transaction(*gUserDatabase);
        for (qint64 key : keys)
            gUserDatabase->execute(QStringLiteral("DELETE FROM tblVegSpecies WHERE VegSpeciesID = ?"), {key});
        transaction.commit();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The species were not deleted."));
        // The grid shows again what is stored.
        LoadGrids();
    }
}

}  // namespace kalto::gif
