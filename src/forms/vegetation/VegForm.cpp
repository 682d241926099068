#include "forms/vegetation/VegForm.h"

#include "forms/vegetation/SynonymTool.h"
#include "forms/vegetation/VegLayers.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/SpeciesLists.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>

namespace kalto::veg {

namespace {

using ui::twipsToPixels;

// The form as drawn, in twips: the size of the other data forms, for which
// the main window opens with room. It is never shown smaller.
constexpr int kDesignWidth = 11700;
constexpr int kDesignHeight = 7620;
constexpr int kTopBand = 960;
constexpr int kBottomBand = 1065;
constexpr int kMargin = 120;

PlotFormDefinition vegDefinition()
{
    return PlotFormDefinition{
        .formName = kVegFormName,
        .formKey = QStringLiteral("Vegetation"),
        .firstField = QStringLiteral("txtTree"),
        .notesField = QStringLiteral("VegNotes"),
        .width = kDesignWidth,
        .height = kDesignHeight,
        .keyedFirst = {QStringLiteral("txtTree"), QStringLiteral("txtShrub"), QStringLiteral("txtHerb"), QStringLiteral("txtMoss"), QStringLiteral("txtSurveyor")},
    };
}

constexpr auto place = ui::placeInTwips;

struct StrataBox {
    const char* name;
    const char* field;
    const char* toolTip;
};
constexpr StrataBox kStrataBoxes[] = {
    {"txtTree", "StrataCoverTree", "Strata Cover Tree"},
    {"txtShrub", "StrataCoverShrub", "Strata Cover Shrub"},
    {"txtHerb", "StrataCoverHerb", "Strata Cover Herb"},
    {"txtMoss", "StrataCoverMoss", "Strata Cover Moss"},
};
constexpr int kStrataLimit = 3;
constexpr int kSurveyorLimit = 30;

const char* const kLabelCaptions[] = {"Strata Coverage ", "Tree", "Shrub", "Herb", "Moss", " Surveyor", " Plot Number"};

}  // namespace

VegForm::VegForm() : PlotForm(vegDefinition())
{
    setWindowTitle(QStringLiteral("Veg"));
    ui::setTag(this, QStringLiteral("The QM417 Vegetation Data Form."));
    // The frame's loading label is this form's Label1.
    lblLoading()->setObjectName(QStringLiteral("Label1"));

    buildTopBand();
    buildGrids();
    m_cmdLookup = addButton(QStringLiteral("cmdLookup"), QStringLiteral("Synonym &Lookup"));
    connect(m_cmdLookup, &QPushButton::clicked, this, [this] { ShowSynonymTool(kSynonymFromVegForm, this); });
    connect(Timer1(), &QTimer::timeout, this, [this] { bindSpeciesLists(); });

    // Only the captions, the tree cover and surveyor boxes and the grids
    // offer the Edit menu on a right click; the rest show nothing.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool offers = qobject_cast<QLabel*>(w) || qobject_cast<ui::DataGrid*>(w) || w == txtTree() || w == m_surveyor;
        if (!offers)
            w->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    placeControls();
}

VegForm::~VegForm() = default;

void VegForm::buildTopBand()
{
    for (int i = 0; i < 7; ++i) {
        m_labels[size_t(i)] = new QLabel(QString::fromLatin1(kLabelCaptions[i]), this);
        m_labels[size_t(i)]->setObjectName(ui::controlName(QStringLiteral("Label"), i));
        m_labels[size_t(i)]->setAutoFillBackground(false);
        QPalette palette = m_labels[size_t(i)]->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        m_labels[size_t(i)]->setPalette(palette);
    }
    for (size_t i = 0; i < m_strata.size(); ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(kStrataBoxes[i].name));
        ui::setTag(box, QString::fromLatin1(kStrataBoxes[i].field));
        box->setToolTip(QString::fromLatin1(kStrataBoxes[i].toolTip));
        // "Tree" over the box would name the "&Tree" button as well.
        box->setAccessibleName(QString::fromLatin1(kStrataBoxes[i].toolTip));
        m_strata[i] = box;
    }
    m_surveyor = new QLineEdit(this);
    m_surveyor->setObjectName(QStringLiteral("txtSurveyor"));
    ui::setTag(m_surveyor, QStringLiteral("VegSurveyor"));
    m_surveyor->setToolTip(QStringLiteral("Surveyor"));
    for (QLineEdit* box : {m_strata[0], m_strata[1], m_strata[2], m_strata[3], m_surveyor}) {
        addField(box);
        // The form's own length limit speaks before the field's type does.
        checkOwnRuleFirst(box);
        ui::selectAllOnFocus(box);
    }

    m_sppFrame = new QGroupBox(QStringLiteral("SPP. List"), this);
    m_sppFrame->setObjectName(ui::controlName(QStringLiteral("Frame1"), 2));
    m_sppListing = new ui::OptionSet(m_sppFrame);
    m_sppListing->setObjectName(QStringLiteral("optSpp"));
    m_sppListing->addOption(QStringLiteral("0"), QStringLiteral("Comp."));
    m_sppListing->addOption(QStringLiteral("-1"), QStringLiteral("Part."));
    m_sppListing->setRows(2);
    for (int i = 0; i < 2; ++i)
        m_sppListing->button(i)->setObjectName(ui::controlName(QStringLiteral("optSpp"), i));
    m_sppListing->setSelectedIndex(1);
    connect(m_sppListing, &ui::OptionSet::lostFocus, this, [this] { writeSppListing(); });

    m_plotNumber = addPlotNumberBox(QStringLiteral("txtPlotNumber"));
}

ui::DataGrid* VegForm::grdVeg(int index) const
{
    return index == 1 || index == 2 ? m_layers[size_t(index - 1)].grid : nullptr;
}

QLabel* VegForm::Label(int index) const
{
    return index >= 0 && index < int(m_labels.size()) ? m_labels[size_t(index)] : nullptr;
}

void VegForm::placeControls()
{
    // Top band: the strata covers under their heading, the surveyor, the
    // species listing and the plot number.
    const int captionTop = 60;
    const int boxTop = 420;
    const int boxHeight = 315;
    place(m_labels[0], kMargin, captionTop, 1500, 255);
    int left = kMargin;
    for (size_t i = 0; i < m_strata.size(); ++i) {
        const int captionWidth = i == 1 ? 510 : 450;
        place(m_labels[i + 1], left, boxTop + 30, captionWidth, 255);
        left += captionWidth + 30;
        place(m_strata[i], left, boxTop, 540, boxHeight);
        left += 540 + 150;
    }
    place(m_labels[5], left, boxTop + 30, 840, 255);
    left += 870;
    place(m_surveyor, left, boxTop, 1900, boxHeight);
    left += 1900 + 180;
    place(m_sppFrame, left, 0, 1140, 900);
    m_sppListing->setGeometry(twipsToPixels(90), twipsToPixels(240), twipsToPixels(960), twipsToPixels(630));
    left += 1140 + 180;
    place(m_labels[6], left, boxTop + 30, 1020, 255);
    left += 1050;
    place(m_plotNumber, left, boxTop - 30, kDesignWidth - kMargin - left, 375);

    // Middle band: the tree and shrub grid over the moss grid on the left,
    // the herb grid on the right over the whole band, the copy buttons
    // beside the moss grid.
    const int formWidth = std::max(kDesignWidth, width() * ui::kTwipsPerPixel);
    const int formHeight = std::max(kDesignHeight, height() * ui::kTwipsPerPixel);
    const int middleTop = kTopBand;
    const int middleHeight = formHeight - kTopBand - kBottomBand;
    const int leftWidth = 6900;
    const int treeHeight = middleHeight / 2;
    place(m_treeShrub, kMargin, middleTop, leftWidth, treeHeight);
    const int mossTop = middleTop + treeHeight + 60;
    place(m_layers[1].grid, kMargin, mossTop, 3600, middleHeight - treeHeight - 60);
    const int herbLeft = kMargin + leftWidth + 120;
    place(m_layers[0].grid, herbLeft, middleTop, formWidth - herbLeft - kMargin, middleHeight - 50);
    const int copyLeft = kMargin + 3600 + 240;
    place(cmdCopy(), copyLeft, mossTop + 120, 1200, 375);
    place(cmdPaste(), copyLeft, mossTop + 120 + 375 + 25, 1200, 375);
    place(lblCopy(), copyLeft, mossTop + 120 + 2 * (375 + 25), 1500, 375);

    // Bottom band: the frame's buttons in two rows.
    const int row1 = formHeight - kBottomBand + 120;
    const int row2 = row1 + 480;
    placeNavigationRow(this, row1);
    place(Command1(), 6720, row1, 1100, 375);
    place(lblValidation(), 7860, row1, 600, 375);
    place(m_cmdLookup, 8520, row1, 1620, 375);
    place(cmdMainMenu(), 10260, row1, 1200, 375);
    int switchLeft = 120;
    for (const SwitchTarget& entry : switchTargets()) {
        if (QPushButton* b = switchButton(QString::fromLatin1(entry.target)))
            place(b, switchLeft, row2, 900, 375);
        switchLeft += 960;
    }
    place(Label1(), switchLeft + 120, row2, 2400, 375);
}

void VegForm::resizeEvent(QResizeEvent* event)
{
    PlotForm::resizeEvent(event);
    if (m_treeShrub)
        placeControls();
}

// --- The plot's boxes ------------------------------------------------------------------

bool VegForm::checkEntry(QWidget* control)
{
    const auto* box = qobject_cast<QLineEdit*>(control);
    if (!box)
        return true;
    int limit = 0;
    if (box == m_surveyor)
        limit = kSurveyorLimit;
    else if (std::find(m_strata.begin(), m_strata.end(), box) != m_strata.end())
        limit = kStrataLimit;
    if (limit > 0 && box->text().size() > limit) {
        ui::MsgBox(QStringLiteral("Please limit your entry to %1 characters.").arg(limit), ui::vbOKOnly | ui::vbCritical,
                   kInvalidDataEntryTitle);
        return false;
    }
    return true;
}

void VegForm::readOwnFields(bool hasRow)
{
    // True shows "Part.", False and Null "Comp."; a column that cannot be
    // read shows "Part.".
    bool part = true;
    if (hasRow) {
        try {
            const QVariant stored = plots()->value(QStringLiteral("SppListing"));
            part = !stored.isNull() && stored.toLongLong() != 0;
        } catch (const db::DbError&) {
        }
    }
    m_sppListing->setSelectedIndex(part ? 1 : 0);
    m_sppShownPart = part;
}

void VegForm::writeSppListing()
{
    db::Recordset* rs = plots();
    if (refilling() || !isVisible() || !rs || !hasCurrentPlot())
        return;
    const bool part = m_sppListing->selectedIndex() == 1;
    const QString field = QStringLiteral("SppListing");
    try {
        // Leaving the pair writes what it shows: a Null becomes False.
        const QVariant stored = rs->value(field);
        if (!stored.isNull() && (stored.toLongLong() != 0) == part)
            return;
        rs->writeField(field, part);
        m_sppShownPart = part;
    } catch (const db::DbError& e) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
        reportRefusedSave(field, e);
        RefillScope scope(this);
        m_sppListing->setSelectedIndex(m_sppShownPart ? 1 : 0);
    }
}

bool VegForm::commitOwnEntry()
{
    if (const QWidget* focus = QApplication::focusWidget(); focus && (focus == m_sppListing || m_sppListing->isAncestorOf(focus)))
        writeSppListing();
    for (ui::DataGrid* grid : {m_treeShrub, m_layers[0].grid, m_layers[1].grid})
        if (grid->dataChanged() && !grid->updateRow())
            return false;
    return true;
}

// --- Loading the grids -------------------------------------------------------------------

qint64 VegForm::plotIdShown() const
{
    // Before any plot was shown the box holds its own name.
    bool ok = false;
    const qint64 id = txtPlotID()->text().toLongLong(&ok);
    return ok ? id : 0;
}

void VegForm::loadChildGrids(qint64)
{
    if (gNoPlotsYet)
        return;
    ui::BusyCursor busy;
    for (const LayerGrid& layer : m_layers)
        layer.grid->setRedraw(false);
    LoadTreeShrub();
    LoadHerb();
    LoadMoss();
    for (const LayerGrid& layer : m_layers)
        layer.grid->setRedraw(true);
}

void VegForm::LoadTreeShrub()
{
    const qint64 plot = plotIdShown();
    // A row being typed goes in before the rows are read again; refused
    // (the user was told why), the grid stays as it is with the row typed.
    // A row typed for another plot is never written to this one.
    if (m_treeShrub->dataChanged()) {
        if (plot == m_treeShrubPlot && plot != 0) {
            if (!m_treeShrub->updateRow())
                return;
        } else {
            m_treeShrub->cancelUpdate();
        }
    }
    m_treeShrub->removeAll();
    m_treeShrubPlot = plot;
    if (plot == 0 || !gUserDatabase)
        return;
    std::vector<TreeShrubRow> rows;
    try {
        rows = ReadTreeShrubRows(*gUserDatabase, plot);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The tree and shrub species of the plot could not be read."));
        return;
    }
    const bool redraw = m_treeShrub->redraw();
    m_treeShrub->setRedraw(false);
    for (const TreeShrubRow& row : rows)
        m_treeShrub->addItem(TreeShrubRowText(row));
    m_treeShrub->setRedraw(redraw);
}

void VegForm::LoadHerb()
{
    loadLayerGrid(m_layers[0]);
}

void VegForm::LoadMoss()
{
    loadLayerGrid(m_layers[1]);
}

void VegForm::bindSpeciesLists()
{
    if (gTreeShrubSpecies)
        m_ddwnShrub->setRecordset(gTreeShrubSpecies);
    if (gHerbSpecies)
        m_ddwnHerb->setRecordset(gHerbSpecies);
    if (gMossSpecies)
        m_ddwnMoss->setRecordset(gMossSpecies);
}

void VegForm::SetSpeciesListValidation(bool on)
{
    for (ui::DropDown* dropDown : {m_ddwnShrub, m_ddwnHerb, m_ddwnMoss})
        dropDown->setListAutoValidate(on);
}

void VegForm::validationSwitched(bool on)
{
    PlotForm::validationSwitched(on);
    SetSpeciesListValidation(on);
}

// --- Registration ---------------------------------------------------------------------------

void RegisterVegForm()
{
    RegisterPlotForm(kVegFormName, [] { return new VegForm; });
}

VegForm* LoadedVegForm()
{
    return qobject_cast<VegForm*>(LoadedPlotForm(kVegFormName));
}

}  // namespace kalto::veg
