#include "forms/soil/SoilForm.h"

#include "forms/FormControls.h"
#include "forms/GridComments.h"
#include "forms/site/TerrainBuilder.h"
#include "forms/soil/SoilRules.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectEditing.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kalto::soil {

namespace {

const QColor kLockedYellow{255, 255, 192};
const QColor kWhite{255, 255, 255};
const QString kCoarseWoodyForm = QStringLiteral("frmCoarseWoody");
const QString kNotesColumn = QStringLiteral("NotesButton");
const QString kAbundance = QStringLiteral("RootsAbundance");
const QString kSize = QStringLiteral("RootsSize");
const QStringList kCoarseParts{QStringLiteral("PercentCoarseFragsGravel"), QStringLiteral("PercentCoarseFragsCobbles"),
                               QStringLiteral("PercentCoarseFragsStones")};
const QString kCoarseTotal = QStringLiteral("PercentCoarseFragsTotal");

// Heights (twips) of the band of header frames, of the line of the organic
// grid's sort order between the grids, and of the band of commands; the gap
// between the parts of the window and its margin.
constexpr int kTopBand = 2460;
constexpr int kSortLine = 300;
constexpr int kBottomBand = 885;
constexpr int kGap = 15;
constexpr int kMargin = 100;
// A grid is never made lower than this; a smaller window scrolls the form.
constexpr int kLeastGridHeight = 1200;

PlotFormDefinition soilDefinition()
{
    return PlotFormDefinition{
        .formName = kSoilFormName,
        .formKey = QStringLiteral("Soil"),
        .firstField = QStringLiteral("cbo1(0)"),
        .notesField = QStringLiteral("SoilNotes"),
        .width = kSoilFormWidth,
        .height = kSoilFormHeight,
        .keyedFirst = {QStringLiteral("cbo1(0)"), QStringLiteral("txtSurveyor")},
    };
}

QRect twips(const Place& at)
{
    return {ui::twipsToPixels(at.left), ui::twipsToPixels(at.top), ui::twipsToPixels(at.width),
            ui::twipsToPixels(at.height)};
}

PhHorizons phHorizons(Horizons which)
{
    return which == Horizons::Organic ? PhHorizons::Organic : PhHorizons::Mineral;
}

QString textOf(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

}  // namespace

// --- Building the window ---------------------------------------------------------------------

SoilForm::SoilForm() : PlotForm(soilDefinition())
{
    setWindowTitle(kSoilFormCaption);
    // The frame's loading label is this form's Label2.
    lblLoading()->setObjectName(QStringLiteral("Label2"));
    buildHeader();
    buildGrids();
    buildBottom();
    m_organicMethod = addNotesBox(QStringLiteral("txtOrganicMethod"), PhMethodField(PhHorizons::Organic));
    m_mineralMethod = addNotesBox(QStringLiteral("txtMineralMethod"), PhMethodField(PhHorizons::Mineral));
    layoutForm();
}

SoilForm::~SoilForm() = default;

void SoilForm::buildHeader()
{
    m_fraTop = new QWidget(this);
    m_fraTop->setObjectName(QStringLiteral("fraTop"));
    for (const SoilControl& item : soilHeaderControls()) {
        if (item.kind == SoilControlKind::Frame) {
            auto* frame = new QGroupBox(item.text, m_fraTop);
            frame->setObjectName(item.name);
            frame->setGeometry(twips(item.place));
            setColour(frame, QPalette::WindowText, kWhite);
            m_frames[size_t(arrayIndex(item.name, QStringLiteral("Frame2")).value_or(0))] = frame;
            continue;
        }
        QWidget* parent = m_frames[size_t(item.frame)];
        QWidget* w = nullptr;
        switch (item.kind) {
        case SoilControlKind::Caption: {
            auto* label = new QLabel(item.text, parent);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setColour(label, QPalette::WindowText, kWhite);
            w = label;
            break;
        }
        case SoilControlKind::Combo: {
            auto* combo = new ui::DataCombo(parent);
            const int index = arrayIndex(item.name, QStringLiteral("cbo1")).value_or(-1);
            m_combos[index] = combo;
            combo->setColumns(item.codeList->columns);
            combo->setValueColumn(item.codeList->valueColumn);
            w = combo;
            break;
        }
        case SoilControlKind::TextBox: {
            // The plot number is the frame's: shown, never edited, a click finds a plot.
            auto* box = item.name == u"Text1(7)" ? addPlotNumberBox(item.name) : new QLineEdit(parent);
            box->setParent(parent);
            if (const auto index = arrayIndex(item.name, QStringLiteral("Text1")))
                m_text1[*index] = box;
            else if (const auto terrain = arrayIndex(item.name, QStringLiteral("txtTerrain")))
                m_terrain[size_t(*terrain)] = box;
            else
                m_surveyor = box;
            box->setReadOnly(item.locked);
            w = box;
            break;
        }
        case SoilControlKind::CheckBox:
            m_check1 = new QCheckBox(item.text, parent);
            setColour(m_check1, QPalette::WindowText, kWhite);
            w = m_check1;
            break;
        case SoilControlKind::Button:
            m_cmdBuildTerrain = addButton(item.name, item.text);
            m_cmdBuildTerrain->setParent(parent);
            connectAction(m_cmdBuildTerrain, [this] { buildTerrain(); });
            w = m_cmdBuildTerrain;
            break;
        case SoilControlKind::Frame:
            break;
        }
        w->setObjectName(item.name);
        w->setGeometry(twips(item.place));
        if (!item.tag.isEmpty())
            ui::setTag(w, item.tag);
        if (!item.toolTip.isEmpty())
            w->setToolTip(item.toolTip);
        if (!item.accessibleName.isEmpty())
            w->setAccessibleName(item.accessibleName);
        // Captions, the check box and the button offer no Edit menu; the
        // boxes and combos pass a right click on to the form, which does.
        if (item.kind == SoilControlKind::Caption || item.kind == SoilControlKind::CheckBox ||
            item.kind == SoilControlKind::Button)
            w->setContextMenuPolicy(Qt::PreventContextMenu);
    }

    // The fields the frame refills and saves: every tagged control.
    for (const SoilControl& item : soilHeaderControls()) {
        if (item.tag.isEmpty())
            continue;
        QWidget* w = m_fraTop->findChild<QWidget*>(item.name);
        addField(w);
        if (auto* combo = qobject_cast<ui::DataCombo*>(w)) {
            if (item.codeList->list)
                fillFromList(combo, *item.codeList->list, item.codeList->blankRow);
            // Typing follows the validation label as it reads now.
            track(connect(combo, &ui::DataCombo::keyPressed, this, [this, combo] { combo->setListOnly(validationOn()); }));
        } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
            ui::selectAllOnFocus(box);
        }
    }
    // An emptied seepage is no seepage, not an empty text.
    storeEmptyAsNull(Text1(1));
    track(connect(cbo1(10), &ui::DataCombo::gotFocus, this, [this] { fillSubGroups(); }));
    track(connect(Text1(2), &QLineEdit::textChanged, this, [this] { floodingTextChanged(); }));
    track(connect(Text1(2), &QLineEdit::textEdited, this, [this](const QString& text) { floodingEdited(text); }));

    for (QLineEdit* box : m_terrain) {
        setColour(box, QPalette::Base, kLockedYellow);
        box->installEventFilter(this);
    }
}

void SoilForm::buildGrids()
{
    for (const HorizonDropDown& item : horizonDropDowns()) {
        auto* dropDown = new ui::DropDown(this);
        dropDown->setObjectName(item.name);
        dropDown->setColumns(item.columns);
        dropDown->setValueColumn(item.valueColumn);
        if (item.list) {
            fillFromList(dropDown, *item.list, item.blankRow);
        } else {
            for (const QString& row : item.fixedRows)
                dropDown->addItem(row);
        }
        m_dropDowns[item.name] = dropDown;
    }

    for (Horizons which : {Horizons::Organic, Horizons::Mineral}) {
        const HorizonGrid& layout = horizonGrid(which);
        auto* g = new ui::DataGrid(this);
        g->setObjectName(ui::controlName(QStringLiteral("grid"), int(which)));
        g->setAccessibleName(which == Horizons::Organic ? QStringLiteral("Organic Horizons")
                                                        : QStringLiteral("Mineral Horizons"));
        std::map<QString, int> groups;
        for (const HorizonGroup& group : layout.groups) {
            groups[group.caption] = g->addGroup(group.caption);
            g->setGroupVisible(groups[group.caption], group.shown);
        }
        for (const HorizonColumn& item : layout.columns) {
            ui::GridColumn* c = item.bound ? g->addColumn(item.field, item.caption) : g->addUnboundColumn(item.field, item.caption);
            c->setWidth(item.width);
            c->setGroup(groups[item.group]);
            if (!item.dropDown.isEmpty())
                c->setDropDown(dropDown(item.dropDown));
            if (!item.bound)
                c->setStyle(ui::ColumnStyle::Button);
            c->setVisible(item.shown);
        }
        m_grids[size_t(which)] = g;
        addGrid(g);

        // A new horizon belongs to the plot the grid shows.
        track(connect(g, &ui::DataGrid::beforeUpdate, this, [this, g](bool&) {
            if (ui::GridColumn* plot = g->column(QStringLiteral("PlotID")); plot && m_gridPlotId != 0)
                plot->setValue(m_gridPlotId);
        }));
        const QString comment = layout.commentField;
        track(connect(g, &ui::DataGrid::rowLoaded, this, [g, comment](int) { ShowGridCommentFlag(g, comment, kNotesColumn); }));
        track(connect(g, &ui::DataGrid::buttonClicked, this, [this, g, which](int col) {
            if (g->column(col)->name() == kNotesColumn)
                editComment(which);
        }));
        // The pH method from the "pH" group header and from the pH column's header.
        track(connect(g, &ui::DataGrid::groupHeadClicked, this, [this, g, which](int group) {
            if (g->groupCaption(group) == u"pH")
                choosePhMethod(which);
        }));
        track(connect(g, &ui::DataGrid::headClicked, this, [this, g, which](int col) {
            if (g->column(col)->name().startsWith(u"pH"))
                choosePhMethod(which);
        }));
    }

    m_sortOrder = new ui::OptionSet(this);
    m_sortOrder->setObjectName(QStringLiteral("SSDBOptSet1"));
    m_sortOrder->addOption(QStringLiteral("Asc"), QStringLiteral(" (Asc)"));
    m_sortOrder->addOption(QStringLiteral("Dec"), QStringLiteral("(Dec) Sort order for Organic Horizons Upper Depth"));
    m_sortOrder->setSelectedIndex(0);
    m_sortOrder->setAccessibleName(QStringLiteral("Sort order for Organic Horizons Upper Depth"));
    track(connect(m_sortOrder, &ui::OptionSet::clicked, this, [this] { LoadOrganic(false); }));
}

void SoilForm::buildBottom()
{
    m_fraBottom = new QFrame(this);
    m_fraBottom->setObjectName(QStringLiteral("fraBottom"));
    // Nothing in the band of commands offers the Edit menu.
    m_fraBottom->setContextMenuPolicy(Qt::PreventContextMenu);
    const auto put = [this](QWidget* w, int left, int top, int width) { placeInBand(m_fraBottom, w, left, top, width); };
    constexpr int firstRow = 45;
    constexpr int secondRow = 465;
    placeNavigationRow(m_fraBottom, firstRow);
    put(Command1(), 6720, firstRow, 1100);
    put(lblValidation(), 7860, firstRow, 600);
    put(cmdCopy(), 8520, firstRow, 1100);
    put(cmdPaste(), 9660, firstRow, 1100);
    int left = 120;
    for (const SwitchTarget& target : switchTargets()) {
        put(switchButton(QString::fromLatin1(target.target)), left, secondRow, 900);
        left += 960;
    }
    put(cmdMainMenu(), left + 60, secondRow, 1200);
    put(lblCopy(), left + 1380, secondRow, 1500);
}

void SoilForm::layoutForm()
{
    const int width = this->width() * ui::kTwipsPerPixel;
    const int height = this->height() * ui::kTwipsPerPixel;
    const int inner = width - 2 * kMargin;
    m_fraTop->setGeometry(twips({kMargin, 0, inner, kTopBand}));
    for (QGroupBox* frame : m_frames)
        frame->setGeometry(frame->x(), frame->y(), ui::twipsToPixels(inner - 50), frame->height());
    const int gridTop = kTopBand + kGap;
    const int gridHeight =
        std::max(kLeastGridHeight, (height - gridTop - kSortLine - kBottomBand - 3 * kGap) / 2);
    m_grids[0]->setGeometry(twips({kMargin, gridTop, inner, gridHeight}));
    // The organic grid's sort order and the loading label stand on the line
    // between the grids.
    const int sortTop = gridTop + gridHeight + kGap;
    m_sortOrder->setGeometry(twips({kMargin, sortTop, 5700, kSortLine}));
    lblLoading()->setGeometry(twips({width - kMargin - 2400, sortTop, 2400, kSortLine}));
    m_grids[1]->setGeometry(twips({kMargin, sortTop + kSortLine, inner, gridHeight}));
    m_fraBottom->setGeometry(twips({kMargin, sortTop + kSortLine + gridHeight + kGap, inner, kBottomBand}));
}

void SoilForm::resizeEvent(QResizeEvent* event)
{
    PlotForm::resizeEvent(event);
    layoutForm();
}

// --- Controls ------------------------------------------------------------------------------

ui::DataCombo* SoilForm::cbo1(int index) const
{
    const auto it = m_combos.find(index);
    return it == m_combos.end() ? nullptr : it->second;
}

QLineEdit* SoilForm::Text1(int index) const
{
    const auto it = m_text1.find(index);
    return it == m_text1.end() ? nullptr : it->second;
}

QLineEdit* SoilForm::txtTerrain(int index) const
{
    return index >= 0 && index < 3 ? m_terrain[size_t(index)] : nullptr;
}

QGroupBox* SoilForm::Frame2(int index) const
{
    return index >= 0 && index < 3 ? m_frames[size_t(index)] : nullptr;
}

ui::DataGrid* SoilForm::grid(int index) const
{
    return index >= 0 && index < 2 ? m_grids[size_t(index)] : nullptr;
}

ui::DropDown* SoilForm::dropDown(const QString& name) const
{
    const auto it = m_dropDowns.find(name);
    return it == m_dropDowns.end() ? nullptr : it->second;
}

Horizons SoilForm::horizonsOf(const ui::DataGrid* g) const
{
    return g == m_grids[1] ? Horizons::Mineral : Horizons::Organic;
}

// --- Showing a plot ----------------------------------------------------------------------------

void SoilForm::readOwnFields(bool hasRow)
{
    db::Recordset* rs = plots();
    const auto stored = [&](const char* field) -> std::optional<QString> {
        if (!hasRow)
            return QString();
        try {
            return textOf(rs->value(QString::fromLatin1(field)));
        } catch (const db::DbError&) {
            return std::nullopt;  // a field the row lacks leaves its box as it was
        }
    };
    const auto show = [&](QLineEdit* box, const char* field) {
        if (const std::optional<QString> text = stored(field))
            box->setText(*text);
    };
    show(m_terrain[0], "TerrainSurficial");
    show(m_terrain[1], "TerrainUnderlying");
    show(m_terrain[2], "TerrainProcess");
    for (Horizons which : {Horizons::Organic, Horizons::Mineral})
        if (const std::optional<QString> code = stored(which == Horizons::Organic ? "pHMethodCodeOrganic" : "pHMethodCodeMineral"))
            grid(which)->setCaption(PhMethodGridCaption(phHorizons(which), *code));
    m_sortOrder->setSelectedIndex(0);
}

void SoilForm::loadChildGrids(qint64 plotId)
{
    m_gridPlotId = plotId;
    LoadMineral();
    LoadOrganic(true);
}

void SoilForm::LoadOrganic(bool alwaysAscending)
{
    loadGrid(Horizons::Organic, alwaysAscending || m_sortOrder->selectedIndex() != 1);
}

void SoilForm::LoadMineral()
{
    loadGrid(Horizons::Mineral, true);
}

void SoilForm::loadGrid(Horizons which, bool ascending)
{
    ui::DataGrid* g = grid(which);
    g->setRedraw(false);
    // Without a plot the grid takes no rows: there is no plot to give them.
    g->setEnabled(m_gridPlotId != 0 && gUserDatabase);
    try {
        if (m_gridPlotId == 0 || !gUserDatabase) {
            g->clearRecordSource();
        } else {
            ui::RecordSource source;
            source.database = gUserDatabase;
            source.sql = horizonQuery(which, ascending);
            source.params = {m_gridPlotId};
            source.baseTable = horizonGrid(which).table;
            g->setRecordSource(source);
        }
    } catch (const db::DbError& e) {
        g->clearRecordSource();
        g->setEnabled(false);
        ui::ShowDbError(e, which == Horizons::Organic ? QStringLiteral("The organic horizons could not be shown.")
                                                      : QStringLiteral("The mineral horizons could not be shown."));
    }
    g->setRedraw(true);
}

void SoilForm::fillSubGroups()
{
    ui::DataCombo* combo = cbo1(10);
    combo->removeAll();
    combo->addItem(QStringLiteral("\t(Blank)"));
    if (!gUserDatabase)
        return;
    try {
        for (const db::Row& row : gUserDatabase->query(
                 QStringLiteral("SELECT SoilGroupSubCode, SoilGroupDescription FROM USysTableOfListsSoil "
                                "WHERE SoilGroupCode = ? ORDER BY rowid"),
                 {cbo1(4)->text()}))
            combo->addItem(textOf(row[0]) + u'\t' + textOf(row[1]));
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The soil sub-groups could not be listed."));
    }
}

// --- Entries ----------------------------------------------------------------------------------

bool SoilForm::checkEntry(QWidget* control)
{
    const auto refused = [this](const EntryVerdict& verdict) {
        ShowVerdict(verdict);
        if (!verdict.focus.isEmpty())
            refuseFocusTo(findChild<QWidget*>(verdict.focus));
        return false;
    };
    if (control == Text1(1)) {
        const SeepageEntry entry = seepageEntry(Text1(1)->text(), cbo1(7)->text());
        if (entry.text != Text1(1)->text())
            Text1(1)->setText(entry.text);
        return entry.verdict.passed || refused(entry.verdict);
    }
    if (control == Text1(2)) {
        Text1(2)->setText(Text1(2)->text().toUpper());
        return true;
    }
    if (control == Text1(3)) {
        const QWidget* focus = QApplication::focusWidget();
        const bool goingToType = focus && (focus == cbo1(9) || cbo1(9)->isAncestorOf(focus));
        const EntryVerdict verdict = rootRestrictingDepthEntry(Text1(3)->text(), cbo1(9)->text(), goingToType);
        return verdict.passed || refused(verdict);
    }
    return true;
}

void SoilForm::entrySaved(QWidget* control)
{
    // The entry that waited for this field goes in now.
    if (control == cbo1(7) && !cbo1(7)->text().isEmpty())
        commitEntry(Text1(1));
    else if (control == cbo1(9) && !cbo1(9)->text().isEmpty())
        commitEntry(Text1(3));
}

void SoilForm::floodingTextChanged()
{
    // What the box shows, read from it: a change made while the box sends
    // its signals is the one that counts.
    const QString now = Text1(2)->text();
    if (now == m_floodingNow)
        return;
    m_floodingBefore = m_floodingNow;
    m_floodingNow = now;
}

void SoilForm::floodingEdited(const QString& text)
{
    // Typed, pasted or dropped alike: only a change of the first character
    // is judged, so what the box held already (a legacy value) stays.
    const QString before = m_floodingNow == text ? m_floodingBefore : m_floodingNow;
    if (text.isEmpty() || (!before.isEmpty() && before.at(0) == text.at(0)) ||
        floodingFirstCharacterAllowed(text.at(0)))
        return;
    QLineEdit* box = Text1(2);
    const QPointer<QLineEdit> guarded(box);
    // The box keeps what it held, also through the message.
    box->setText(before);
    box->setCursorPosition(0);
    ui::MsgBox(kFloodingFirstCharacterMessage);
    if (guarded && guarded->text() != before) {
        guarded->setText(before);
        guarded->setCursorPosition(0);
    }
}

bool SoilForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (std::find(m_terrain.begin(), m_terrain.end(), watched) != m_terrain.end()) {
        if ((type == QEvent::KeyPress && typesCharacter(static_cast<QKeyEvent*>(event))) ||
            type == QEvent::MouseButtonDblClick) {
            buildTerrain();
            return true;
        }
    }
    return PlotForm::eventFilter(watched, event);
}

// --- The horizon grids -----------------------------------------------------------------------

void SoilForm::gridColumnUpdate(ui::DataGrid* g, int col, const QVariant&, bool& cancel)
{
    ui::GridColumn* c = g->column(col);
    const QString field = c->name();
    if ((field == kAbundance || field == kSize) && !c->text().isEmpty()) {
        const RootsRule rule = rootsRule(g->column(kAbundance)->text(), g->column(kSize)->text());
        if (rule.refused) {
            ui::MsgBox(kRootsPairMessage);
            cancel = true;
            return;
        }
        if (rule.sizeNone)
            g->column(kSize)->setValue(QStringLiteral("-"));
    }
    if (horizonsOf(g) == Horizons::Mineral && kCoarseParts.contains(field)) {
        g->column(kCoarseTotal)->setValue(coarseFragmentTotal(g->column(kCoarseParts[0])->value(),
                                                              g->column(kCoarseParts[1])->value(),
                                                              g->column(kCoarseParts[2])->value()));
    }
}

void SoilForm::editComment(Horizons which)
{
    EditGridComment(this, grid(which), horizonGrid(which).commentField, kNotesColumn);
}

void SoilForm::choosePhMethod(Horizons which)
{
    if (!hasCurrentPlot() || !commitPendingEntry())
        return;
    QPlainTextEdit* box = which == Horizons::Organic ? m_organicMethod : m_mineralMethod;
    // The dialog stores the code in the plot; the box then holds what is stored.
    if (const std::optional<QString> code = ChoosePhMethod(phHorizons(which), gFullPlots, this))
        box->setPlainText(*code);
    grid(which)->setCaption(PhMethodGridCaption(phHorizons(which), box->toPlainText()));
}

// --- Commands ---------------------------------------------------------------------------------

void SoilForm::buildTerrain()
{
    if (!hasCurrentPlot() || !commitPendingEntry())
        return;
    bool ok = false;
    const qint64 plotId = txtPlotID()->text().toLongLong(&ok);
    if (ok)
        site::OpenTerrainBuilder(site::TerrainCaller::FullPlot, plotId);
}

void SoilForm::switchTo(const QString& formName)
{
    PlotForm::switchTo(formName);
    // The woody debris form takes the soil form's place: it is released
    // and made afresh when it is next opened.
    if (formName == kCoarseWoodyForm && !isVisible() && gCurrentFormName == formName)
        unloadForm();
}

void SoilForm::copyForm()
{
    if (!commitPendingEntry())
        return;
    cmdPaste()->setEnabled(true);
    PlotForm::copyForm();
}

bool SoilForm::leaveCheck()
{
    return TestSoils();
}

bool SoilForm::TestSoils()
{
    if (!depthWithoutType(cbo1(9)->text(), Text1(3)->text()))
        return true;
    const int answer =
        ui::MsgBox(kDepthWithoutTypeMessage, ui::vbRetryCancel | ui::vbDefaultButton2, kDepthWithoutTypeTitle);
    if (answer != ui::vbRetry)
        return true;
    Text1(3)->setFocus(Qt::OtherFocusReason);
    return false;
}

void SoilForm::lblValidationChanged()
{
    const bool on = validationOn();
    for (const auto& [index, combo] : m_combos)
        combo->setListOnly(on);
}

// --- Registration -------------------------------------------------------------------------------

void RegisterSoilForm()
{
    RegisterPlotForm(kSoilFormName, [] { return new SoilForm; });
}

SoilForm* LoadedSoilForm()
{
    return qobject_cast<SoilForm*>(LoadedPlotForm(kSoilFormName));
}

}  // namespace kalto::soil
