/*
 * Runs the dialog that edits a species' attribute rows in one layer, writing through a bound grid
 * to tblVegExtraInfo. An opener either loads the species row at once or offers layer buttons,
 * whose click looks up the row to load. A typed cell is checked in columnUpdate before the row is
 * written; the value list is rebuilt whenever it drops down, from the current row's type and the
 * layer. Closing passes through done, which saves or refuses the pending row, reports to the
 * opener and enables the vegetation form. The flag m_rowRefused ties the grid's update signals to
 * that closing step.
 */
#include "forms/vegetation/SpeciesAttributes.h"

#include "forms/PlotForm.h"
#include "forms/vegetation/VegLayers.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/ProjectChanges.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kalto::veg {

namespace {

constexpr int kWindowWidth = 7500;
constexpr int kWindowHeight = 3600;
// These are positions in the order buildControls adds the grid's columns: the two hidden id
// columns take 0 and 1. A column inserted before them shifts both numbers, and with them the
// checks in columnUpdate and the type read in fillValues.
constexpr int kTypeColumn = 2;
constexpr int kValueColumn = 3;

const QString kInvalidTitle = QStringLiteral("Invalid Data Entry");
const QString kDialogTitle = QStringLiteral("Vegetation Attributes");

// The value list of each attribute type: its code and description columns,
// and for the phenology lists the column naming their layer group.
struct ValueList {
    const char* type;
    const char* code;
    const char* description;
    // Null where the list is the same for every layer; otherwise fillValues adds a condition on
    // this column.
    const char* layerGroup;
};
// These names are put straight into the SQL text, since a column name cannot be a bound parameter.
// So an entry may also be an expression, as the description of SS is, but it must come from this
// fixed table and not from user input.
const ValueList kValueLists[] = {
    {"LL", "LichenLoadingCode", "LichenLoadingDescription", nullptr},
    {"DC", "DistributionCode", "DistributionDescription", nullptr},
    {"UT", "UtilizationRatings", "UtilizationDescription", nullptr},
    {"VI", "Coding4Vigour", "Coding4VigourDescription", nullptr},
    {"PV", "PhenologyCodesPV", "PhenologyCodesDescriptionPV", "PhenologyTypePV"},
    {"PG", "PhenologyCodesPG", "PhenologyCodesDescriptionPG", "PhenologyTypePG"},
    {"SS", "SubdominantNumberCode", "SubdominantCodes || ' - ' || SubdominantDescription", nullptr},
};

QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// The phenology codes differ between the tree and shrub layers and the herbs;
// the moss layer has none.
QString layerGroup(int layer)
{
    if (layer >= 1 && layer <= kAttributeSublayers)
        return QStringLiteral("TreeShrub");
    if (layer == kAttributeHerbLayer)
        return QStringLiteral("Herbs");
    // For the moss layer, and for layer 0 while no layer is chosen yet, the group is empty.
    return {};
}

}  // namespace

// The form is disabled only once the controls exist, and both done and the destructor enable it
// again. A null vegForm is allowed: the dialog then has no parent and there is nothing to disable.
frmVegAttributes::frmVegAttributes(QWidget* vegForm, qint64 plotId, AttributesReturned returned)
    : QDialog(vegForm ? vegForm->window() : nullptr), m_vegForm(vegForm), m_plotId(plotId), m_returned(std::move(returned))
{
    setObjectName(QStringLiteral("frmVegAttributes"));
    setWindowTitle(kDialogTitle);
    // With these hints the title bar carries no close button, so the user leaves by Return or Esc.
    // Both end in done, as does close().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The dialog frees itself on closing, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kWindowHeight));
    buildControls();
    ui::applyWindowRules(this);
    if (m_vegForm)
        m_vegForm->setEnabled(false);
    m_plotHold = std::make_unique<PlotHold>(PlotKind::Full);
    // The attributes are of a plot of the open project: a row the database
    // refuses goes with it.
    WhenOpenProjectChanges(this, [this] {
        // Set before close(), because close() runs done at once and done reads the flag to decide
        // whether a refused row may keep the dialog open.
        m_leavingProject = true;
        close();
    });
}

frmVegAttributes::~frmVegAttributes()
{
    // However the dialog went, the vegetation form is usable again.
    if (m_vegForm)
        m_vegForm->setEnabled(true);
}

void frmVegAttributes::buildControls()
{
    m_frame = new QGroupBox(QStringLiteral("Choose Layer"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    ui::placeInTwips(m_frame, 120, 60, 1500, 2460);
    const char* const kCaptions[] = {"0", "A1", "A2", "A3", "B1", "B2"};
    for (int i = 0; i <= kAttributeSublayers; ++i) {
        auto* option = new QRadioButton(QLatin1String(kCaptions[i]), m_frame);
        option->setObjectName(ui::controlName(QStringLiteral("Option1"), i));
        // Options 0 and 1 share the top place, 300, which works because option 0 is hidden. Each
        // further one is 420 lower: option 5 sits at 300 + 4 * 420 = 1980 and ends at 2310, inside
        // the frame's height of 2460.
        ui::placeInTwips(option, 240, 300 + std::max(0, i - 1) * 420, 1020, 330);
        m_options[size_t(i)] = option;
        connect(option, &QRadioButton::clicked, this, [this, i] { chooseLayer(i); });
    }
    // Kept, though hidden, so that an option's index equals its layer number.
    m_options[0]->hide();

    m_cmdReturn = new QPushButton(QStringLiteral("&Return"), this);
    m_cmdReturn->setObjectName(QStringLiteral("cmdReturn"));
    m_cmdReturn->setFont(ui::sansFont(ui::kProgramPointSize, true));
    // Otherwise QDialog could take this as the default button, and Enter pressed while typing
    // would close the dialog.
    m_cmdReturn->setAutoDefault(false);
    ui::placeInTwips(m_cmdReturn, 120, 2700, 1500, 480);
    connect(m_cmdReturn, &QPushButton::clicked, this, [this] { close(); });

    m_ddwnType = new ui::DropDown(this);
    m_ddwnType->setObjectName(QStringLiteral("ddwnType"));
    m_ddwnType->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    m_ddwnType->setColumnWidth(0, 700);
    m_ddwnType->setColumnWidth(1, 4200);
    m_ddwnValue = new ui::DropDown(this);
    m_ddwnValue->setObjectName(QStringLiteral("ddwnValue"));
    m_ddwnValue->setColumns({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("NumberCode")});
    m_ddwnValue->setColumnWidth(0, 700);
    m_ddwnValue->setColumnWidth(1, 4200);
    m_ddwnValue->setColumnWidth(2, 0);
    // Any two letters make a type and any number a value: the lists only help.
    m_ddwnType->setListAutoValidate(false);
    m_ddwnValue->setListAutoValidate(false);
    // Filled at each drop rather than once, because the right list depends on the type in the
    // current row and on the chosen layer.
    connect(m_ddwnValue, &ui::DropDown::droppedDown, this, [this] { fillValues(); });

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    ui::placeInTwips(m_grid, 1740, 60, kWindowWidth - 1740 - 120, kWindowHeight - 180);
    m_grid->addColumn(QStringLiteral("VegExtraInfoID"), QString(), QStringLiteral("VegExtraInfoID"))->setVisible(false);
    m_grid->addColumn(QStringLiteral("VegSpeciesID"), QString(), QStringLiteral("VegSpeciesID"))->setVisible(false);
    ui::GridColumn* type = m_grid->addColumn(QStringLiteral("ExtraVegCode"), QStringLiteral("Attribute Type"),
                                             QStringLiteral("VegExtraInfoCode"));
    type->setDropDown(m_ddwnType);
    type->setWidth(1700);
    ui::GridColumn* value = m_grid->addColumn(QStringLiteral("ValueCode"), QStringLiteral("Attribute Value"),
                                              QStringLiteral("ValueCode"));
    value->setDropDown(m_ddwnValue);
    value->setWidth(1700);
    // No new row can be started until LoadAttributes has bound the grid to a species row.
    m_grid->setAllowAddNew(false);
    connect(m_grid, &ui::DataGrid::beforeColUpdate, this,
            [this](int col, const QVariant& old, bool& cancel) { columnUpdate(col, old, cancel); });
    connect(m_grid, &ui::DataGrid::afterColUpdate, this, [this](int col) {
        // A changed cell lifts the refusal, so leaving the grid or closing the dialog tries the
        // write again.
        m_rowRefused = false;  // something new to write
        // Another type makes the value meaningless.
        if (col == kTypeColumn)
            m_grid->column(kValueColumn)->setValue(QVariant());
    });
    // A write that does not reach afterUpdate was refused, and said so: the
    // same row is not tried (and reported) again until it changes.
    connect(m_grid, &ui::DataGrid::beforeUpdate, this, [this](bool&) {
        // Set ahead of the outcome: only afterUpdate clears it, so it stays true if the write
        // fails at any point between.
        m_rowRefused = true;
        // The hidden link to the species is filled in here because the user cannot type it; a new
        // row would otherwise belong to no species.
        m_grid->column(QStringLiteral("VegSpeciesID"))->setValue(m_speciesRow);
    });
    connect(m_grid, &ui::DataGrid::afterUpdate, this, [this] { m_rowRefused = false; });
    connect(m_grid, &ui::DataGrid::lostFocus, this, [this] {
        if (m_grid->dataChanged() && !m_rowRefused)
            m_grid->updateRow();
    });
}

// Sets m_speciesRow as well as the grid's source. The duplicate check and the link written into
// each row both use it, so it must always match the rows shown.
void frmVegAttributes::LoadAttributes(qint64 speciesRow)
{
    m_speciesRow = speciesRow;
    ui::RecordSource source;
    source.database = gUserDatabase;
    source.sql = QStringLiteral("SELECT VegExtraInfoID, VegSpeciesID, VegExtraInfoCode, ValueCode FROM tblVegExtraInfo"
                                " WHERE VegSpeciesID = ? ORDER BY VegExtraInfoID");
    source.params = {speciesRow};
    source.baseTable = QStringLiteral("tblVegExtraInfo");
    source.keyColumn = QStringLiteral("VegExtraInfoID");
    // The key column is read but not listed as writable; the species link is listed because
    // beforeUpdate sets it.
    source.writableColumns = {QStringLiteral("VegSpeciesID"), QStringLiteral("VegExtraInfoCode"), QStringLiteral("ValueCode")};
    try {
        m_grid->setRecordSource(source);
        m_grid->setAllowAddNew(!gUserDatabase->isReadOnly());
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The attributes of the species could not be read."));
        // Unbinding keeps rows of a previously loaded layer from staying on view under the new
        // one. It also makes hasAttributes and done pass over the grid, as both ask isBound first.
        m_grid->clearRecordSource();
        m_grid->setAllowAddNew(false);
    }
}

// The layer is known here, so the rows are loaded and the layer frame stays hidden. m_layer must
// be set before the value list drops, since it selects the phenology codes.
void frmVegAttributes::openForLayerRow(qint64 speciesRow, const QString& species, int layer)
{
    m_species = species;
    m_layer = layer;
    m_choosingLayer = false;
    LoadAttributes(speciesRow);
    m_frame->hide();
    m_grid->show();
    m_grid->setCaption(QStringLiteral("Attributes for Species:  ") + species);
    fillTypes(layer == kAttributeMossLayer);
}

// Loads nothing yet: the grid stays hidden and m_layer unchanged until chooseLayer finds a row.
// With m_choosingLayer set, hasAttributes looks at all the layers when the dialog closes.
void frmVegAttributes::openForTreeShrubRow(const QString& species, const std::array<bool, kAttributeSublayers>& layersWithCover)
{
    m_species = species;
    m_choosingLayer = true;
    for (int i = 1; i <= kAttributeSublayers; ++i)
        m_options[size_t(i)]->setVisible(layersWithCover[size_t(i - 1)]);
    m_frame->show();
    m_grid->hide();
    m_grid->setCaption(QStringLiteral("Attributes for Species:  ") + species);
    fillTypes(false);
}

void frmVegAttributes::fillTypes(bool moss)
{
    m_ddwnType->removeAll();
    try {
        QString sql = QStringLiteral("SELECT AttributeTypeCode, AttributeType FROM USysTableOfListsVegAtt"
                                     " WHERE AttributeTypeCode IS NOT NULL");
        // Mosses have no phenology.
        if (moss)
            sql += QStringLiteral(" AND AttributeTypeCode NOT IN ('PV', 'PG')");
        // Each item is code and description joined by a tab, matching the two columns of the
        // drop-down.
        for (const db::Row& row : gSystemDatabase->query(sql + QStringLiteral(" ORDER BY ID")))
            m_ddwnType->addItem(text(row[0]) + u'\t' + text(row[1]));
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The attribute types could not be listed."));
    }
}

// Each sublayer has its own tblVegSpecies row for the species, so a choice becomes a search by
// plot, layer and species name. If several match, the lowest VegSpeciesID is taken. On a database
// error the grid and the layer stay as they were.
void frmVegAttributes::chooseLayer(int option)
{
    if (option < 1 || option > kAttributeSublayers)
        return;
    QVariant row;
    try {
        // The layer number is passed as text, "3" for A3, not as an integer.
        row = gUserDatabase->scalar(QStringLiteral("SELECT s.VegSpeciesID FROM tblVegLayer l"
                                                   " JOIN tblVegSpecies s ON l.VegLayerID = s.VegLayerID"
                                                   " WHERE l.PlotID = ? AND l.Layer = ? AND s.Species = ?"
                                                   " ORDER BY s.VegSpeciesID LIMIT 1"),
                                    {m_plotId, QString::number(option), m_species});
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The species row of the layer could not be read."));
        return;
    }
    if (row.isNull()) {
        m_grid->hide();
        ui::MsgBox(QStringLiteral("The Layer you have choosen has no corresponding record in the Tree/Shrub grid. Please "
                                  "choose a Layer that has a cover value that is not zero."),
                   ui::vbOKOnly, kDialogTitle);
        return;
    }
    // Changed only once a row is found, so a failed choice does not switch the phenology group.
    m_layer = option;
    m_grid->show();
    LoadAttributes(row.toLongLong());
}

// Runs before a cell's entry is accepted; setting cancel refuses it. Types are trimmed and
// upper-cased before the length and duplicate checks, so "vi" and "VI" count as the same type.
void frmVegAttributes::columnUpdate(int col, const QVariant& oldValue, bool& cancel)
{
    ui::GridColumn* column = m_grid->column(col);
    if (col == kTypeColumn) {
        const QString type = column->text().trimmed().toUpper();
        column->setValue(type);
        if (type.size() > 2) {
            ui::MsgBox(QStringLiteral("Please limit your entry to 2 characters."), ui::vbCritical, kInvalidTitle);
            cancel = true;
            return;
        }
        bool duplicate = false;
        try {
            // The row's own type may be typed again.
            const qint64 ownRow = m_grid->isAddRow() ? 0 : m_grid->rowKey(m_grid->row());
            duplicate = !gUserDatabase->scalar(QStringLiteral("SELECT 1 FROM tblVegExtraInfo WHERE VegSpeciesID = ?"
                                                              " AND VegExtraInfoCode = ? AND VegExtraInfoID <> ? LIMIT 1"),
                                               {m_speciesRow, type, ownRow})
                             .isNull();
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The attributes of the species could not be read."));
            cancel = true;
            return;
        }
        if (duplicate) {
            ui::MsgBox(QStringLiteral("The attribute \"") + type +
                           QStringLiteral("\" is already entered for this layer/species combination.\n\nOnly one instance "
                                          "of an attribute is allowed per species per layer."),
                       ui::vbCritical, kInvalidTitle);
            column->setValue(oldValue);
        }
        return;
    }
    if (col == kValueColumn) {
        const QString typed = column->text().trimmed();
        // Anything that does not read as a number is refused, whatever the type.
        if (!ui::readTypedNumber(typed)) {
            ui::MsgBox(QStringLiteral("Please limit your entry to numeric characters."), ui::vbCritical, kInvalidTitle);
            cancel = true;
            return;
        }
        // The converted text, not the raw typing, is what gets checked against the field, put in
        // the cell and looked up in the list.
        const QString stored = ui::storableNumberText(typed);
        // What the column cannot hold is refused here, with the column's own
        // message, and the cell keeps it.
        if (const std::optional<db::FieldInfo> field = column->fieldInfo()) {
            if (CheckGridCellEntry(*field, stored).rejected) {
                cancel = true;
                return;
            }
        }
        column->setValue(stored);
        // A number that is not among the listed codes is added to the list, where it stays until
        // fillValues next clears it.
        if (m_ddwnValue->find(stored) < 0)
            m_ddwnValue->addItem(stored);
    }
}

// Builds the list for the current row's type. Items that begin with a tab have an empty code and
// serve as hints in the description column.
void frmVegAttributes::fillValues()
{
    const QString type = m_grid->column(kTypeColumn)->text().trimmed().toUpper();
    m_ddwnValue->removeAll();
    if (type == u"AF") {
        m_ddwnValue->addItem(QStringLiteral("\t(enter the measurement of grams per metre squared)"));
        return;
    }
    for (const ValueList& list : kValueLists) {
        if (type != QLatin1String(list.type))
            continue;
        // Both %1 marks take the code column. For PV in the herb layer the query selects
        // PhenologyCodesPV and PhenologyCodesDescriptionPV where the code is not null and, with
        // the condition added below, PhenologyTypePV equals "Herbs".
        QString sql = QStringLiteral("SELECT DISTINCT %1, %2 FROM USysTableOfListsVegAtt WHERE %1 IS NOT NULL")
                          .arg(QLatin1String(list.code), QLatin1String(list.description));
        QVariantList params;
        if (list.layerGroup) {
            sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(list.layerGroup));
            params << layerGroup(m_layer);
        }
        std::vector<db::Row> rows;
        try {
            rows = gSystemDatabase->query(sql + QStringLiteral(" ORDER BY ID"), params);
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The values of the attribute could not be listed."));
        }
        // A failed query also arrives here with no rows, so after its error message the list shows
        // the same hint as an empty one.
        if (rows.empty())
            m_ddwnValue->addItem(QStringLiteral("\t(no codes available)"));
        for (const db::Row& row : rows)
            m_ddwnValue->addItem(text(row[0]) + u'\t' + text(row[1]));
        return;
    }
    // Reached when the type is blank and also when it is a type with no entry in kValueLists; such
    // a type can still be given a number by typing it.
    ui::MsgBox(QStringLiteral("First, a value must be picked from the Attribute Type drop down list, then, this drop down "
                              "list will contain the appropriate values."),
               ui::vbInformation, kDialogTitle);
    ui::MsgBox(QStringLiteral("Please choose an Attibute Type first."), ui::vbOKOnly, kDialogTitle);
}

bool frmVegAttributes::hasAttributes() const
{
    // Rows in the bound grid settle the answer without a query. With no rows, a herb or moss row
    // has no attributes, while a tree and shrub row may still have some in another layer.
    if (m_grid->isBound() && m_grid->rows() > 0)
        return true;
    // A tree and shrub row is flagged by any of its layers, not only the one shown last.
    if (!m_choosingLayer || !gUserDatabase)
        return false;
    try {
        return TreeShrubSpeciesHasAttributes(*gUserDatabase, m_plotId, m_species);
    } catch (const db::DbError&) {
        // A failed read counts as no attributes and shows no message, so closing goes on.
        return false;
    }
}

// QDialog sends close() and Esc here while the dialog is visible, so this one place can hold it
// open. Returning before QDialog::done leaves it showing.
void frmVegAttributes::done(int result)
{
    // The closing work runs once, even if done is entered again.
    if (!m_closed) {
        // A row still being typed is saved first; when the database refuses
        // it (the grid has said why) the dialog stays open with the row, to
        // be corrected or undone with Esc.
        if (m_grid->isBound() && m_grid->dataChanged() && (m_rowRefused || !m_grid->updateRow())) {
            if (!m_leavingProject)
                return;
            // When the project is changing the dialog cannot wait for a correction, so the refused
            // row is dropped.
            m_grid->cancelUpdate();
        }
        m_closed = true;
        if (m_returned) {
            try {
                // Asked after the pending row is saved or dropped, so the answer includes what was
                // just written. An exception from the opener is swallowed; otherwise the form
                // would not be enabled here and the dialog would not finish closing.
                m_returned(hasAttributes());
            } catch (const std::exception&) {
            }
        }
        if (m_vegForm)
            m_vegForm->setEnabled(true);
    }
    QDialog::done(result);
}

frmVegAttributes* ShowAttributesForLayerRow(QWidget* vegForm, qint64 plotId, qint64 speciesRow, const QString& species,
                                            int layer, AttributesReturned returned)
{
    auto* dialog = new frmVegAttributes(vegForm, plotId, std::move(returned));
    // Loaded before show, so the window first appears with its layer frame or grid already
    // settled. The returned pointer holds only until the dialog closes.
    dialog->openForLayerRow(speciesRow, species, layer);
    ui::centreOnScreen(dialog);
    dialog->show();
    return dialog;
}

frmVegAttributes* ShowAttributesForTreeShrubRow(QWidget* vegForm, qint64 plotId, const QString& species,
                                                const std::array<bool, kAttributeSublayers>& layersWithCover,
                                                AttributesReturned returned)
{
    auto* dialog = new frmVegAttributes(vegForm, plotId, std::move(returned));
    // The dialog appears with the layer buttons alone; the grid comes into view when the user
    // picks a layer that has a species row.
    dialog->openForTreeShrubRow(species, layersWithCover);
    ui::centreOnScreen(dialog);
    dialog->show();
    return dialog;
}

}  // namespace kalto::veg
