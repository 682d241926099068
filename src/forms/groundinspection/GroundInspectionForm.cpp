#include "forms/groundinspection/GroundInspectionForm.h"

#include "forms/FormControls.h"
#include "forms/site/MapUnitBuilder.h"
#include "forms/site/MultiSiteDialog.h"
#include "forms/site/TerrainBuilder.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/ScreenReaderGate.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/PlotNumberDialog.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace kalto::gif {

namespace {

const QColor kSheetGrey(192, 192, 192);
const QColor kHeadingGreen(192, 255, 192);
const QColor kProjectYellow(255, 255, 0);
const QColor kTerrainYellow(255, 255, 192);
const QColor kClassificationCyan(0, 255, 255);

const QString kLeaveRecord =
    QStringLiteral("Please choose the option G or V in the top left corner of the form before leaving record.");
const QString kBeforeAdding =
    QStringLiteral("Please choose the option G or V in the top left corner of form before adding a new Plot.");
const QString kBeforePage2 =
    QStringLiteral("Please choose the option G or V in the top left corner of form before leaving form.");
const QString kBeforeLeaving =
    QStringLiteral("Please choose the option G or V in the top left corner of the form before leaving.");

// Option sets whose Delete (or Esc) clears them, and the humus form set,
// whose column takes the empty text rather than Null.
constexpr int kLastClearableSet = 9;
constexpr int kHumusFormSet = 7;
constexpr int kGroundVisualSet = 0;
// The sheet moves by this much for F2 and F3.
constexpr int kScrollKeyStep = 200;  // twips

PlotFormDefinition page1Definition()
{
    return PlotFormDefinition{
        .formName = kPage1Name,
        .formKey = kGroundInspectionKey,
        .kind = PlotKind::GroundInspection,
        .firstField = QStringLiteral("Text1(0)"),
        .notesField = QStringLiteral("SiteNotes"),
        .disablesUtilities = false,
        .switchButtons = false,
        .navigatorCountsOne = true,
        .width = kPage1Width,
        .height = kPage1Height,
        .keyedFirst = {QStringLiteral("SSDBOptSet1(0)"), QStringLiteral("MaskEdBox1"), QStringLiteral("Text1(7)")},
    };
}

QRect twips(int left, int top, int width, int height)
{
    return {ui::twipsToPixels(left), ui::twipsToPixels(top), ui::twipsToPixels(width), ui::twipsToPixels(height)};
}

QString textOf(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

}  // namespace

GroundInspectionTargets& groundInspectionTargets()
{
    static GroundInspectionTargets targets;
    return targets;
}

// --- Building ------------------------------------------------------------------------------

GroundInspectionForm::GroundInspectionForm() : PlotForm(page1Definition())
{
    setWindowTitle(kPage1Caption);
    lblLoading()->setObjectName(QStringLiteral("Label2"));
    buildSheet();
    buildRightSide();
    buildGrid();
    placeOnForm();

    // The hint goes for good five seconds after the page is made.
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setSingleShot(true);
    m_timer2->setInterval(5000);
    track(connect(m_timer2, &QTimer::timeout, this, [this] { m_hint->hide(); }));
    m_timer2->start();
}

GroundInspectionForm::~GroundInspectionForm() = default;

void GroundInspectionForm::buildSheet()
{
    m_sheetArea = new QScrollArea(this);
    m_sheetArea->setObjectName(QStringLiteral("sheetArea"));
    m_sheetArea->setFrameShape(QFrame::NoFrame);
    m_sheetArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheetArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheetArea->setFocusPolicy(Qt::NoFocus);
    // The sheet's fields are read together, before what stands beside it.
    ui::setTabBlock(m_sheetArea);

    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("Frame1"));
    m_sheet->setAutoFillBackground(true);
    setColour(m_sheet, QPalette::Window, kSheetGrey);
    m_sheet->setFixedSize(ui::twipsToPixels(kSheetWidth), ui::twipsToPixels(sheetHeight()));
    m_sheetArea->setWidget(m_sheet);

    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("VScroll1"));
    m_scroll->setAccessibleName(QStringLiteral("Scroll the page"));
    m_scroll->setSingleStep(ui::twipsToPixels(100));
    m_scroll->setPageStep(ui::twipsToPixels(2000));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll bar moves the sheet, and the sheet brought to a field by
    // Tab moves the scroll bar.
    QScrollBar* inner = m_sheetArea->verticalScrollBar();
    track(connect(m_scroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue));
    track(connect(inner, &QScrollBar::valueChanged, m_scroll, &QScrollBar::setValue));
    track(connect(inner, &QScrollBar::rangeChanged, m_scroll, &QScrollBar::setRange));

    for (const SheetControl& item : sheetControls()) {
        QWidget* w = nullptr;
        switch (item.kind) {
        case SheetKind::Caption:
        case SheetKind::Heading: {
            auto* label = new QLabel(item.text, m_sheet);
            if (item.kind == SheetKind::Heading) {
                label->setAutoFillBackground(true);
                setColour(label, QPalette::Window, kHeadingGreen);
            }
            w = label;
            break;
        }
        case SheetKind::TextBox: {
            auto* box = new QLineEdit(m_sheet);
            if (const auto index = arrayIndex(item.name, QStringLiteral("Text1")))
                m_text1[*index] = box;
            else if (const auto terrain = arrayIndex(item.name, QStringLiteral("txtTerrain")))
                m_terrain[size_t(*terrain)] = box;
            switch (item.look) {
            case BoxLook::Plain:
                break;
            case BoxLook::Project:
                setColour(box, QPalette::Base, kProjectYellow);
                // Shown, never typed (a key says "Read Only").
                box->setReadOnly(true);
                break;
            case BoxLook::PlotNumber: {
                setColour(box, QPalette::Base, kProjectYellow);
                QFont bold = box->font();
                bold.setBold(true);
                box->setFont(bold);
                break;
            }
            case BoxLook::Classification:
                setColour(box, QPalette::Base, kClassificationCyan);
                break;
            case BoxLook::Terrain:
                setColour(box, QPalette::Base, kTerrainYellow);
                break;
            }
            box->setReadOnly(item.look != BoxLook::Plain);
            if (item.look != BoxLook::Plain)
                box->installEventFilter(this);
            w = box;
            break;
        }
        case SheetKind::DateBox:
            m_date = new ui::DateBox(m_sheet);
            w = m_date;
            break;
        case SheetKind::Combo: {
            auto* combo = new ui::DataCombo(m_sheet);
            m_combos[arrayIndex(item.name, QStringLiteral("SSDBCombo1")).value_or(-1)] = combo;
            w = combo;
            break;
        }
        case SheetKind::Options: {
            auto* set = new ui::OptionSet(m_sheet);
            const int index = arrayIndex(item.name, QStringLiteral("SSDBOptSet1")).value_or(-1);
            m_sets[index] = set;
            w = set;
            break;
        }
        case SheetKind::CheckBox:
            m_siteSeriesFlag = new QCheckBox(m_sheet);
            m_siteSeriesFlag->setAccessibleName(QStringLiteral("Multiple site series"));
            w = m_siteSeriesFlag;
            break;
        case SheetKind::Button: {
            QPushButton* button = addButton(item.name, item.text);
            button->setParent(m_sheet);
            if (item.name == u"cmdBuildTerrain")
                m_cmdBuildTerrain = button;
            else if (item.name == u"cmdMapUnitBuilder")
                m_cmdMapUnit = button;
            else
                m_cmdMore = button;
            w = button;
            break;
        }
        }
        w->setObjectName(item.name);
        w->setGeometry(twips(item.left, item.top, item.width, item.height));
        if (!item.tag.isEmpty())
            ui::setTag(w, item.tag);
        if (!item.accessibleName.isEmpty())
            w->setAccessibleName(item.accessibleName);
    }

    // The boxes the map unit builder writes that the page does not show.
    for (int index : {25, 51, 52}) {
        auto* hidden = new QLineEdit(m_sheet);
        hidden->setObjectName(ui::controlName(QStringLiteral("Text1"), index));
        hidden->setReadOnly(true);
        hidden->hide();
        m_text1[index] = hidden;
    }

    // The option sets and their codes.
    for (const OptionSetLayout& layout : optionSets()) {
        const auto found = m_sets.find(layout.index);
        if (found == m_sets.end())
            continue;  // the species listing stands beside the sheet
        ui::OptionSet* set = found->second;
        for (const Option& option : layout.options)
            set->addOption(option.code, option.caption);
        if (layout.blankButton)
            set->addOption(QString(), QString());
        set->setRows(layout.rows);
        const int index = layout.index;
        track(connect(set, &ui::OptionSet::keyPressed, this, [this, index](int key, Qt::KeyboardModifiers) {
            optionKey(index, key);
        }));
    }
    SSDBOptSet1(kGroundVisualSet)->setAccessibleName(QStringLiteral("G or V"));
    track(connect(SSDBOptSet1(kGroundVisualSet), &ui::OptionSet::clicked, this, [this] { writeGroundVisual(); }));

    // The fields the frame refills and saves: every tagged control but the
    // G/V set, whose codes are not what the column holds.
    for (const SheetControl& item : sheetControls()) {
        if (item.tag.isEmpty() || item.name == u"SSDBOptSet1(0)")
            continue;
        QWidget* w = m_sheet->findChild<QWidget*>(item.name);
        if (auto* combo = qobject_cast<ui::DataCombo*>(w)) {
            // Ahead of the frame's save: the codes of SNR and ECOSECTION are
            // upper case before they are tested and written.
            const int index = arrayIndex(item.name, QStringLiteral("SSDBCombo1")).value_or(-1);
            if (index == 0 || index == 2)
                track(connect(combo, &ui::DataCombo::lostFocus, this, [combo] { combo->setText(combo->text().toUpper()); }));
        }
        addField(w);
        if (auto* box = qobject_cast<QLineEdit*>(w))
            ui::selectAllOnFocus(box);
    }
    // Cleared numbers store Null, not a text the column refuses.
    for (auto& [index, box] : m_text1)
        if (!ui::tag(box).isEmpty())
            storeEmptyAsNull(box);

    // The code lists, filled after each activation.
    const auto codeCombo = [this](int index, const QStringList& columns, int valueColumn) {
        ui::DataCombo* combo = SSDBCombo1(index);
        combo->setColumns(columns);
        combo->setValueColumn(valueColumn);
        return combo;
    };
    const QStringList codeDescription{QStringLiteral("Code"), QStringLiteral("Description")};
    fillFromList(codeCombo(1, codeDescription, 0), gListMoisture);
    fillFromList(codeCombo(2, codeDescription, 0), gListNutrient);
    fillFromList(codeCombo(0, {QStringLiteral("Ecosection"), QStringLiteral("Code"), QStringLiteral("Description")}, 1),
                 gListEcosection, QStringLiteral("(blank)\t\t(blank)"));
    fillFromList(codeCombo(27, codeDescription, 0), gListRootRestrictingLayer);

    // "M&ore" follows the box, whoever changes it.
    m_cmdMore->setEnabled(false);
    track(connect(m_siteSeriesFlag, &QCheckBox::toggled, m_cmdMore, &QPushButton::setEnabled));

    connectAction(m_cmdBuildTerrain, [this] { buildTerrain(); });
    connectAction(m_cmdMapUnit, [this] { buildMapUnit(); });
    connectAction(m_cmdMore, [this] { moreSiteSeries(); });
}

void GroundInspectionForm::buildRightSide()
{
    m_cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("A&dd New Plot"));
    m_cmdPage2 = addButton(QStringLiteral("Command2"), QStringLiteral("Page &2..."));
    m_cmdLookup = addButton(QStringLiteral("cmdLookup"), QStringLiteral("Synonym &Lookup"));
    movesToOtherPlot(m_cmdAddNew);
    connectAction(m_cmdAddNew, [this] { addNewPlot(); });
    connectAction(m_cmdPage2, [this] { showPage2(); });
    connectAction(m_cmdLookup, [this] { synonymLookup(); });

    m_hint = new QLabel(QStringLiteral("To scroll F2 page Up and F3 page Down"), this);
    m_hint->setObjectName(QStringLiteral("Label3"));
    setColour(m_hint, QPalette::WindowText, Qt::red);
    m_hint->setAutoFillBackground(true);
    setColour(m_hint, QPalette::Window, kSheetGrey);

    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        setColour(l, QPalette::WindowText, Qt::white);
        m_rightLabels.push_back(l);
        return l;
    };
    label(QStringLiteral("lblSpecies"), QStringLiteral("DOMINANT / INDICATOR PLANT SPECIES"));
    label(QStringLiteral("lblTotal"), QStringLiteral("TOTAL %"));
    const char* const strata[4][3] = {{"A:", "47", "StrataCoverTree"},
                                      {"B:", "45", "StrataCoverShrub"},
                                      {"C:", "48", "StrataCoverHerb"},
                                      {"D:", "46", "StrataCoverMoss"}};
    for (size_t i = 0; i < 4; ++i) {
        label(QStringLiteral("lblStrata(%1)").arg(i), QString::fromLatin1(strata[i][0]));
        auto* box = new QLineEdit(this);
        const int index = QString::fromLatin1(strata[i][1]).toInt();
        box->setObjectName(ui::controlName(QStringLiteral("Text1"), index));
        ui::setTag(box, QString::fromLatin1(strata[i][2]));
        m_text1[index] = box;
        m_strata[i] = box;
        addField(box);
        storeEmptyAsNull(box);
        ui::selectAllOnFocus(box);
    }

    auto* listing = new ui::OptionSet(this);
    listing->setObjectName(QStringLiteral("SSDBOptSet1(11)"));
    ui::setTag(listing, QStringLiteral("SppListing"));
    listing->setAccessibleName(QStringLiteral("Species listing"));
    for (const Option& option : optionSets().back().options)
        listing->addOption(option.code, option.caption);
    m_sets[11] = listing;
    addField(listing);
}

void GroundInspectionForm::placeOnForm()
{
    const auto place = [](QWidget* w, int left, int top, int width, int height = 375) {
        w->setGeometry(twips(left, top, width, height));
    };
    const int x = kRightColumn;
    place(m_sheetArea, 0, 0, kSheetWidth, kPage1Height);
    place(m_scroll, kSheetWidth, 0, kScrollBarWidth, kPage1Height);

    place(cmdMoveFirst(), x, 60, 420);
    place(cmdMovePrevious(), x + 450, 60, 420);
    place(lblDataNavigator(), x + 900, 60, 1650);
    place(cmdMoveNext(), x + 2580, 60, 420);
    place(cmdMoveLast(), x + 3030, 60, 420);

    place(cmdFind(), x, 480, 780);
    place(m_cmdAddNew, x + 825, 480, 1380);
    place(cmdNotes(), x + 2250, 480, 780);
    place(lblNotes(), x + 3075, 480, 375);

    place(m_rightLabels[0], x, 930, 3450, 225);
    place(m_grid, x, 1170, 3450, 3090);

    place(m_rightLabels[1], x, 4365, 780, 225);
    int left = x + 780;
    for (size_t i = 0; i < 4; ++i) {
        place(m_rightLabels[2 + i], left, 4365, 240, 225);
        place(m_strata[i], left + 255, 4320, 390, 315);
        left += 675;
    }
    place(SSDBOptSet1(11), x, 4710, 3450, 285);

    place(m_cmdLookup, x, 5100, 1500);
    place(cmdCopy(), x + 1545, 5100, 930);
    place(cmdPaste(), x + 2520, 5100, 930);
    place(Command1(), x, 5520, 1100);
    place(lblValidation(), x + 1140, 5520, 480);
    place(m_cmdPage2, x + 1665, 5520, 1050);
    place(cmdMainMenu(), x, 5940, 1200);
    place(lblCopy(), x + 1245, 5940, 1500);
    place(m_hint, x, 6390, 3450, 225);
    place(lblLoading(), x, 6660, 2400, 300);
}

void GroundInspectionForm::resizeEvent(QResizeEvent* event)
{
    PlotForm::resizeEvent(event);
    // The sheet and its scroll bar take the window's height.
    if (m_sheetArea) {
        m_sheetArea->resize(m_sheetArea->width(), height());
        m_scroll->resize(m_scroll->width(), height());
    }
}

// --- Controls ------------------------------------------------------------------------------

QLineEdit* GroundInspectionForm::Text1(int index) const
{
    const auto it = m_text1.find(index);
    return it == m_text1.end() ? nullptr : it->second;
}

QLineEdit* GroundInspectionForm::txtTerrain(int index) const
{
    return index >= 0 && index < 3 ? m_terrain[size_t(index)] : nullptr;
}

ui::DataCombo* GroundInspectionForm::SSDBCombo1(int index) const
{
    const auto it = m_combos.find(index);
    return it == m_combos.end() ? nullptr : it->second;
}

ui::OptionSet* GroundInspectionForm::SSDBOptSet1(int index) const
{
    const auto it = m_sets.find(index);
    return it == m_sets.end() ? nullptr : it->second;
}

qint64 GroundInspectionForm::shownPlotId() const
{
    bool ok = false;
    const qint64 id = txtPlotID()->text().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// --- Showing a plot -------------------------------------------------------------------------

void GroundInspectionForm::readOwnFields(bool hasRow)
{
    // Without a plot there is nothing to write into: the sheet and the grid
    // take no entry until a plot is added or found. A control off by its own
    // rule (as "M&ore") stays off when the sheet comes back.
    m_sheet->setEnabled(hasRow);
    if (m_grid)
        m_grid->setEnabled(hasRow);
    db::Recordset* rs = plots();
    // The displays: every box shows its column, or nothing.
    for (const ShownColumn& shown : shownColumns()) {
        QLineEdit* box = m_sheet->findChild<QLineEdit*>(shown.box);
        if (!box)
            continue;
        QString text;
        if (hasRow) {
            try {
                text = textOf(rs->value(shown.field));
            } catch (const db::DbError&) {
            }
        }
        box->setText(text);
    }

    // G or V: any stored number but 0 is V; Null chooses neither.
    ui::OptionSet* gv = SSDBOptSet1(kGroundVisualSet);
    gv->clear();
    if (hasRow) {
        try {
            const QVariant v = rs->value(QStringLiteral("GroundVisual"));
            if (!v.isNull()) {
                bool number = false;
                const double stored = v.toString().trimmed().toDouble(&number);
                if (number)
                    gv->setValue(std::fabs(stored) > 0 ? QStringLiteral("-1") : QStringLiteral("0"));
            }
        } catch (const db::DbError&) {
        }
        normaliseSiteSeriesFlag();
    }
    m_cmdMore->setEnabled(m_siteSeriesFlag->isChecked());
}

void GroundInspectionForm::normaliseSiteSeriesFlag()
{
    // A flag stored as 255 is 1 and a missing one 0, as soon as the plot shows.
    db::Recordset* rs = plots();
    QVariant flag;
    try {
        flag = rs->value(QStringLiteral("SiteSeriesFlag"));
    } catch (const db::DbError&) {
        return;
    }
    QVariant fixed;
    if (flag.isNull())
        fixed = 0;
    else if (flag.toInt() == 255)
        fixed = 1;
    else
        return;
    try {
        rs->writeField(QStringLiteral("SiteSeriesFlag"), fixed);
    } catch (const db::DbError&) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
    }
    const QSignalBlocker quiet(m_siteSeriesFlag);
    m_siteSeriesFlag->setChecked(fixed.toInt() != 0);
}

void GroundInspectionForm::activated()
{
    // The sheet comes back where the terrain builder found it (the top
    // until the builder was first opened from here).
    scrollSheetTo(gGroundInspectionFrameTop);
}

void GroundInspectionForm::scrollSheetTo(int top)
{
    m_sheetArea->verticalScrollBar()->setValue(-top);
    m_scroll->setValue(m_sheetArea->verticalScrollBar()->value());
}

void GroundInspectionForm::validationLabelChanged()
{
    // While validation is ON the combos take only entries of their lists.
    for (auto& [index, combo] : m_combos)
        combo->setListOnly(validationOn());
}

void GroundInspectionForm::ScrollUPandDown(int key)
{
    const int step = ui::twipsToPixels(kScrollKeyStep);
    int value = m_scroll->value();
    if (key == Qt::Key_F2)
        value -= step;
    else if (key == Qt::Key_F3)
        value += step;
    else
        return;
    // Near either end the key does nothing, rather than a part of a step.
    if (value < m_scroll->minimum() || value > m_scroll->maximum())
        return;
    m_scroll->setValue(value);
}

void GroundInspectionForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3) {
        ScrollUPandDown(event->key());
        event->accept();
        return;
    }
    PlotForm::keyPressEvent(event);
}

// --- Writing -------------------------------------------------------------------------------

bool GroundInspectionForm::writeColumn(const QString& field, const QVariant& value)
{
    // Keys that reach a hidden page, or a refill, write nothing.
    if (!isVisible() || refilling())
        return false;
    return writePlotField(field, value);
}

void GroundInspectionForm::writeGroundVisual()
{
    const QString code = SSDBOptSet1(kGroundVisualSet)->value();
    if (code.isEmpty())
        return;
    // "V" is stored as 1, "G" as 0.
    if (!writeColumn(QStringLiteral("GroundVisual"), int(std::abs(code.toInt()))))
        readOwnFields(hasCurrentPlot());
}

void GroundInspectionForm::optionKey(int index, int key)
{
    ScrollUPandDown(key);
    if (key != Qt::Key_Delete && key != Qt::Key_Escape)
        return;
    if (index < 1 || index > kLastClearableSet || !hasCurrentPlot())
        return;
    ui::OptionSet* set = SSDBOptSet1(index);
    set->clear();
    writeColumn(ui::tag(set), index == kHumusFormSet ? QVariant(QString()) : QVariant());
}

bool GroundInspectionForm::checkEntry(QWidget* control)
{
    if (control == SSDBCombo1(0) || control == SSDBCombo1(2)) {
        auto* combo = static_cast<ui::DataCombo*>(control);
        combo->setText(combo->text().toUpper());
    }
    return true;
}

bool GroundInspectionForm::commitOwnEntry()
{
    if (m_grid->dataChanged() && !m_grid->updateRow())
        return false;
    return true;
}

// --- Leaving the plot: G or V first --------------------------------------------------------

bool GroundInspectionForm::groundVisualChosen(const QString& message)
{
    if (!hasCurrentPlot() || !SSDBOptSet1(kGroundVisualSet)->value().isEmpty())
        return true;
    ui::MsgBox(message);
    SSDBOptSet1(kGroundVisualSet)->setFocus(Qt::OtherFocusReason);
    return false;
}

bool GroundInspectionForm::moveCheck()
{
    return groundVisualChosen(kLeaveRecord);
}

bool GroundInspectionForm::canAddPlot()
{
    return groundVisualChosen(kBeforeAdding);
}

void GroundInspectionForm::addNewPlot()
{
    if (!addPlot() && !isVisible())
        return;
    scrollSheetTo(0);
}

void GroundInspectionForm::showPage2()
{
    if (!commitPendingEntry() || !groundVisualChosen(kBeforePage2))
        return;
    const GroundInspectionTargets& targets = groundInspectionTargets();
    if (!targets.showPage2)
        return;
    // Page 1 goes as page 2 comes up: one change for a reader.
    ui::WindowsChanging changing;
    hideForm();
    gCurrentFormName = kPage2Name;
    targets.showPage2();
}

void GroundInspectionForm::mainMenu()
{
    if (!commitPendingEntry() || !groundVisualChosen(kBeforeLeaving))
        return;
    SetUtilitiesMenuHeldByForm(false);
    MdiForm* main = frmMdiForm();
    if (main && main->Picture(1))
        main->Picture(1)->show();
    // The page goes, and the ground inspection plots with it: "&GIF"
    // reads them afresh.
    unloadForm();
    gGroundInspectionPlots.reset();
}

// --- The builders --------------------------------------------------------------------------

site::SiteDialogCaller GroundInspectionForm::dialogCallerForPage() const
{
    return site::dialogCaller(site::kGroundInspectionMarker, const_cast<GroundInspectionForm*>(this));
}

void GroundInspectionForm::buildTerrain()
{
    // The builder works on the plot shown; without one there is nothing to build.
    if (!hasCurrentPlot() || shownPlotId() == 0 || !commitPendingEntry())
        return;
    site::OpenTerrainBuilder(site::TerrainCaller::GroundInspection, shownPlotId());
}

void GroundInspectionForm::buildMapUnit()
{
    if (!hasCurrentPlot() || !commitPendingEntry())
        return;
    site::ShowMapUnitBuilder(dialogCallerForPage());
}

void GroundInspectionForm::moreSiteSeries()
{
    if (!hasCurrentPlot() || shownPlotId() == 0 || !m_siteSeriesFlag->isChecked() || !commitPendingEntry())
        return;
    site::ShowMultipleSiteSeries(dialogCallerForPage());
}

void GroundInspectionForm::editPlotNumber()
{
    if (!hasCurrentPlot() || !commitPendingEntry())
        return;
    // Always the current plot's number: an add cancelled before leaves no
    // add mode behind.
    gPlotDialogGroundInspection = true;
    gPlotDialogAddNew = false;
    {
        frmPlotNumber dialog(frmMdiForm());
        dialog.exec();
    }
    ReadGlobalRec();
}

void GroundInspectionForm::synonymLookup()
{
    if (!commitPendingEntry())
        return;
    if (const auto& lookup = groundInspectionTargets().synonymLookup)
        lookup();
}

bool GroundInspectionForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    const QEvent::Type type = event->type();
    if (box && (type == QEvent::KeyPress || type == QEvent::MouseButtonDblClick)) {
        const bool typed = type == QEvent::KeyPress && typesCharacter(static_cast<QKeyEvent*>(event));
        const bool doubleClick = type == QEvent::MouseButtonDblClick;
        if (typed || doubleClick) {
            if (box == Text1(4)) {
                ui::MsgBox(QStringLiteral("Read Only"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Project ID"));
                return true;
            }
            if (box == Text1(7)) {
                if (doubleClick)
                    editPlotNumber();
                return true;
            }
            for (int index : {20, 21, 22, 23, 24, 49}) {
                if (box == Text1(index)) {
                    buildMapUnit();
                    return true;
                }
            }
        }
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2 || key == Qt::Key_F3) {
            ScrollUPandDown(key);
            return true;
        }
    }
    return PlotForm::eventFilter(watched, event);
}

// --- Registration ----------------------------------------------------------------------------

void RegisterGroundInspectionForm()
{
    RegisterPlotForm(kPage1Name, [] { return new GroundInspectionForm; });
}

GroundInspectionForm* LoadedGroundInspectionForm()
{
    return qobject_cast<GroundInspectionForm*>(LoadedPlotForm(kPage1Name));
}

}  // namespace kalto::gif
