#include "forms/site/TerrainBuilder.h"

#include "forms/FormControls.h"
#include "forms/PlotForm.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/site/TerrainCodes.h"
#include "forms/site/TerrainSubtypeGrid.h"
#include "platform/db/DbError.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/ProjectPlots.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/ProjectChanges.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace kalto::site {

using namespace terrain;

namespace {

// The window's own layout, in twips, top to bottom.
constexpr int kWidth = 10440;
constexpr int kHeight = 7080;
constexpr int kMargin = 120;
constexpr int kComboWidth = 780;  // wide enough for a code beside the drop button
constexpr int kBoxHeight = 315;
constexpr int kLayerFrameHeight = 735;
constexpr int kTopBand = 60;
constexpr int kSurficialFrames = 480;
constexpr int kSubsurfaceBand = 1320;
constexpr int kSubsurfaceFrames = 1740;
constexpr int kProcessFrame = 2580;
constexpr int kProcessFrameHeight = 1620;
constexpr int kSubtypeButtons = 4320;
constexpr int kSubtypeGrids = 4800;
constexpr int kSubtypeButtonWidth = 4200;
constexpr int kSecondList = 4440;
constexpr int kGridWidth = 4065;
constexpr int kGridHeight = 1995;

const QColor kWhite{255, 255, 255};

const std::array<QString, 3> kStringColumns{QStringLiteral("TerrainSurficial"), QStringLiteral("TerrainUnderlying"),
                                            QStringLiteral("TerrainProcess")};
const std::array<QString, 3> kStringNames{QStringLiteral("surficial"), QStringLiteral("subsurface"),
                                          QStringLiteral("geomorphological process")};

QPointer<TerrainBuilder>& loadedBuilder()
{
    static QPointer<TerrainBuilder> builder;
    return builder;
}

int px(int twips) { return ui::twipsToPixels(twips); }

constexpr auto place = ui::placeInTwips;

// The window's own font, also inside the frames, whose captions are bold.
void plainFont(QWidget* w)
{
    QFont font = w->font();
    font.setBold(false);
    w->setFont(font);
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    plainFont(l);
    setColour(l, QPalette::WindowText, kWhite);
    place(l, left, top + 30, width, kBoxHeight - 30);
    return l;
}

QLabel* heading(QWidget* parent, const QString& text, int left, int top, int width)
{
    QLabel* l = label(parent, text, left, top - 30, width);
    QFont font = l->font();
    font.setPointSize(12);
    font.setBold(true);
    l->setFont(font);
    l->resize(l->width(), px(kBoxHeight + 30));
    return l;
}

// The columns of each code-list combo: the code, the name, the further descriptions.
QStringList listColumns(int part)
{
    const QString code = QStringLiteral("Code");
    const QString name = QStringLiteral("Name");
    if (std::find(kTextureParts.begin(), kTextureParts.end(), part) != kTextureParts.end())
        return {code, name, QStringLiteral("Size"), QStringLiteral("Kind")};
    if (std::find(kMaterialParts.begin(), kMaterialParts.end(), part) != kMaterialParts.end())
        return {code, name, QStringLiteral("Common name"), QStringLiteral("Origin")};
    if (std::find(kExpressionParts.begin(), kExpressionParts.end(), part) != kExpressionParts.end())
        return {code, name, QStringLiteral("Description")};
    if (std::find(kProcessParts.begin(), kProcessParts.end(), part) != kProcessParts.end())
        return {code, name, QStringLiteral("Group"), QStringLiteral("Description")};
    if (std::find(kQualifierParts.begin(), kQualifierParts.end(), part) != kQualifierParts.end())
        return {code, name};
    if (part >= 27)
        return {code};  // subclasses
    return {code, QStringLiteral("Description")};  // subtypes
}

// What a part is called, for its accessible name.
QString partCaption(int part)
{
    static const char* const layerParts[9] = {"texture 1", "texture 2", "texture 3", "expression 1", "expression 2",
                                              "expression 3", "material", "material qualifier", "material subtype"};
    if (part < 9)
        return QStringLiteral("Surficial ") + QLatin1String(layerParts[part]);
    if (part < 18)
        return QStringLiteral("Subsurface ") + QLatin1String(layerParts[part - 9]);
    const int row = (part - 18) % 3 + 1;
    static const char* const processParts[6] = {"", "qualifier", "subtype", "subclass 1", "subclass 2", "subclass 3"};
    const QString what = QLatin1String(processParts[(part - 18) / 3]);
    return QStringLiteral("Process %1").arg(row) + (what.isEmpty() ? QString() : u' ' + what);
}

}  // namespace

// --- Openers -----------------------------------------------------------------------------

TerrainOpener& terrainOpener(TerrainCaller caller)
{
    static TerrainOpener openers[2];
    return openers[caller == TerrainCaller::FullPlot ? 0 : 1];
}

TerrainBuilder* LoadedTerrainBuilder()
{
    return loadedBuilder();
}

TerrainBuilder* OpenTerrainBuilder(TerrainCaller caller, qint64 plotId)
{
    const db::RecordsetPtr& plots = caller == TerrainCaller::FullPlot ? gFullPlots : gGroundInspectionPlots;
    if (!plots || !gUserDatabase)
        return nullptr;
    // The builder works on this plot by its key from now on.
    db::RecordsetPtr plot;
    try {
        plot = OpenPlotRow(gUserDatabase, plotId);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot's terrain could not be read."));
        return nullptr;
    }
    if (TerrainBuilder* old = loadedBuilder()) {
        // One builder at a time: the one still open goes back to its opener
        // first, unless an entry in it is refused.
        old->cancel();
        if (TerrainBuilder* kept = loadedBuilder())
            return kept;
    }
    gCurrentPlotID = plotId;
    if (const TerrainOpener& opener = terrainOpener(caller); opener.leave)
        opener.leave();
    auto* builder = new TerrainBuilder;
    builder->m_plot = plot;
    builder->m_plotId = plotId;
    builder->m_projectId = gCurrentProjectID;
    // The forms behind stay on the plot while the builder is up.
    builder->m_hold = std::make_unique<PlotHold>(caller == TerrainCaller::FullPlot ? PlotKind::Full
                                                                                    : PlotKind::GroundInspection);
    builder->showBuilder();
    builder->lblCalledFrom()->setText(caller == TerrainCaller::FullPlot ? kCalledFromFullPlot : kCalledFromGif);
    builder->LoadTerrain(*plot);
    return builder;
}

// --- The window --------------------------------------------------------------------------

TerrainBuilder::TerrainBuilder()
{
    build();
    loadedBuilder() = this;
    // Its plot is one of the open project: the builder goes with the project.
    WhenOpenProjectChanges(this, [this] { unload(); });
    GetSubtypes();
    GetSubtypesNonGeo();
}

TerrainBuilder::~TerrainBuilder()
{
    m_closing = true;
    if (loadedBuilder() == this)
        loadedBuilder() = nullptr;
}

QGroupBox* TerrainBuilder::frame(const QString& caption, int left, int top, int width, int height)
{
    auto* box = new QGroupBox(caption, this);
    QFont font = box->font();
    font.setPointSizeF(8.25);
    font.setBold(true);
    box->setFont(font);
    setColour(box, QPalette::WindowText, kWhite);
    place(box, left, top, width, height);
    return box;
}

void TerrainBuilder::onAction(QPushButton* button, std::function<void()> action)
{
    connect(button, &QPushButton::clicked, this, [button, action = std::move(action)] {
        if (auto* b = qobject_cast<ui::ActionButton*>(button); b && b->takeRefusedClick())
            return;
        action();
    });
}

ui::DataCombo* TerrainBuilder::partCombo(int part, QWidget* parent, int left, int top, const QString& name)
{
    auto* combo = new ui::DataCombo(parent);
    combo->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), part));
    ui::setTag(combo, partColumns()[size_t(part)]);
    combo->setAccessibleName(name);
    plainFont(combo);
    const QStringList columns = listColumns(part);
    combo->setColumns(columns);
    combo->setColumnWidth(0, 600);
    for (int c = 1; c < columns.size(); ++c)
        combo->setColumnWidth(c, 1800);
    place(combo, left, top, kComboWidth, kBoxHeight);
    m_parts[size_t(part)] = combo;
    connect(combo, &ui::DataCombo::picked, this, [this, part] { partPicked(part); });
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, part] { partTyped(part); });
    connect(combo, &ui::DataCombo::lostFocus, this, [this, part] { leavePart(part); });
    return combo;
}

void TerrainBuilder::build()
{
    setObjectName(kTerrainBuilderName);
    setWindowTitle(kTerrainBuilderCaption);
    setColour(this, QPalette::Window, kFormGreen);
    setAutoFillBackground(true);
    resize(px(kWidth), px(kHeight));

    const auto stringBox = [this](int index, QWidget* parent, int left, int top, int width, const QString& name) {
        auto* box = new QLineEdit(parent);
        box->setObjectName(ui::controlName(QStringLiteral("txtTerrain"), index));
        box->setReadOnly(true);
        box->setAccessibleName(name);
        setColour(box, QPalette::Base, kLockedYellow);
        place(box, left, top, width, kBoxHeight);
        m_strings[size_t(index)] = box;
        return box;
    };
    const auto button = [this](const QString& name, const QString& caption, int left, int top, int width) -> QPushButton* {
        auto* b = new ui::ActionButton(caption, this);
        b->setObjectName(name);
        place(b, left, top, width, 375);
        return b;
    };

    // Top band: the surficial string, the flag, the caller marker, Clear.
    heading(this, QStringLiteral("Surficial"), kMargin, kTopBand, 1260);
    stringBox(0, this, 1440, kTopBand, 2400, QStringLiteral("Surficial"));
    m_check1 = new QCheckBox(QStringLiteral("Partical Cover Flag"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setLayoutDirection(Qt::RightToLeft);  // the box stands right of its caption
    ui::setTag(m_check1, QStringLiteral("TerrainPartialCoverFlag"));
    setColour(m_check1, QPalette::WindowText, kWhite);
    place(m_check1, 3960, kTopBand, 2100, kBoxHeight);
    connect(m_check1, &QCheckBox::clicked, this, [this] { flagClicked(); });
    m_lblCalledFrom = label(this, QString(), 6180, kTopBand, 1860);
    m_lblCalledFrom->setObjectName(QStringLiteral("lblCalledFrom"));
    m_cmdClear = button(QStringLiteral("cmdClear"), QStringLiteral("C&lear Combo Boxes"), 8160, kTopBand - 30, 2040);
    onAction(m_cmdClear, [this] { clearComboBoxes(); });

    // The surficial and subsurface parts: texture, material, expression.
    const auto layerFrames = [this](int first, int top) {
        constexpr int step = kComboWidth + 60;
        constexpr int threeWide = 120 + 3 * step + 60;
        QGroupBox* texture = frame(QStringLiteral("Terrain texture"), kMargin, top, threeWide, kLayerFrameHeight);
        for (int n = 0; n < 3; ++n)
            partCombo(first + n, texture, 120 + n * step, 300, partCaption(first + n));
        QGroupBox* material =
            frame(QStringLiteral("Surface (genetic) Material"), 240 + threeWide, top, 4500, kLayerFrameHeight);
        partCombo(first + 6, material, 120, 300, partCaption(first + 6));
        label(material, QStringLiteral("Qualifier"), 960, 300, 870);
        partCombo(first + 7, material, 1890, 300, partCaption(first + 7));
        label(material, QStringLiteral("Subtype"), 2730, 300, 810);
        partCombo(first + 8, material, 3600, 300, partCaption(first + 8));
        QGroupBox* expression =
            frame(QStringLiteral("Surface expression"), 4860 + threeWide, top, threeWide, kLayerFrameHeight);
        for (int n = 0; n < 3; ++n)
            partCombo(first + 3 + n, expression, 120 + n * step, 300, partCaption(first + 3 + n));
    };
    layerFrames(0, kSurficialFrames);
    heading(this, QStringLiteral("Subsurface"), kMargin, kSubsurfaceBand, 1620);
    stringBox(1, this, 1800, kSubsurfaceBand, 2400, QStringLiteral("Subsurface"));
    layerFrames(9, kSubsurfaceFrames);

    // The process rows, with the process string on the frame's top edge.
    QGroupBox* process = frame(QStringLiteral("Geomorphological process"), kMargin, kProcessFrame, 9120, kProcessFrameHeight);
    stringBox(2, process, 2760, 0, 3600, QStringLiteral("Process"));
    for (int r = 1; r <= 3; ++r) {
        const int top = 360 + (r - 1) * 420;
        int x = 120;
        const auto next = [&x](int width) {
            const int at = x;
            x += width + 60;
            return at;
        };
        label(process, QString::number(r), next(180), top, 180);
        partCombo(processPart(r), process, next(kComboWidth), top, partCaption(processPart(r)));
        label(process, QStringLiteral("Qualifier"), next(870), top, 870);
        partCombo(20 + r, process, next(kComboWidth), top, partCaption(20 + r));
        label(process, QStringLiteral("Subtype"), next(810), top, 810);
        partCombo(23 + r, process, next(kComboWidth), top, partCaption(23 + r));
        const std::array<int, 3> subclasses = subclassParts(r);
        label(process, QStringLiteral("Subclass     1"), next(1260), top, 1260);
        partCombo(subclasses[0], process, next(kComboWidth), top, partCaption(subclasses[0]));
        label(process, QStringLiteral("2"), next(180), top, 180);
        partCombo(subclasses[1], process, next(kComboWidth), top, partCaption(subclasses[1]));
        label(process, QStringLiteral("3"), next(180), top, 180);
        partCombo(subclasses[2], process, next(kComboWidth), top, partCaption(subclasses[2]));
    }

    // The project's subtype lists, and the two ways out.
    auto* subtypes = button(QStringLiteral("cmdSubtypes"), QStringLiteral("&Add User defined Subtypes for Geo. Process"),
                            kMargin, kSubtypeButtons, kSubtypeButtonWidth);
    auto* geoGrid = new ui::DataGrid(this);
    geoGrid->setObjectName(QStringLiteral("grdSubtypes"));
    geoGrid->setAccessibleName(QStringLiteral("Subtypes for Geo. Process"));
    place(geoGrid, kMargin, kSubtypeGrids, kGridWidth, kGridHeight);
    auto* nonGeo = button(QStringLiteral("cmdSubtypeNonGeo"),
                          QStringLiteral("Add User defined Subtype for Surf. &Material"), kSecondList, kSubtypeButtons,
                          kSubtypeButtonWidth);
    auto* nonGeoGrid = new ui::DataGrid(this);
    nonGeoGrid->setObjectName(QStringLiteral("grdSubtypeNonGeo"));
    nonGeoGrid->setAccessibleName(QStringLiteral("Subtypes for Surf. Material"));
    place(nonGeoGrid, kSecondList, kSubtypeGrids, kGridWidth, kGridHeight);
    m_cmdBuildCode = button(QStringLiteral("cmdBuildCode"), QStringLiteral("&Return"), 8820, kSubtypeGrids, 1320);
    m_cmdReturn = button(QStringLiteral("cmdReturn"), QStringLiteral("&Cancel"), 8820, kSubtypeGrids + 540, 1320);
    onAction(m_cmdBuildCode, [this] { returnToOpener(); });
    onAction(m_cmdReturn, [this] { cancel(); });
    // Its "Cancel" goes back with every part as it was left, the part being
    // typed included: moving to it is leaving that part.
    // (The "cancelButton" property, false, says so to the focus rules.)
    m_cmdReturn->setProperty("cancelButton", false);

    m_geoSubtypes = std::make_unique<SubtypeListGrid>(
        QStringLiteral("TerrainSubtypeList"), subtypes, geoGrid,
        std::vector<ui::DataCombo*>{m_parts[24], m_parts[25], m_parts[26]});
    m_materialSubtypes = std::make_unique<SubtypeListGrid>(QStringLiteral("TerrainSubtypeListNonGeo"), nonGeo, nonGeoGrid,
                                                           std::vector<ui::DataCombo*>{m_parts[8], m_parts[17]});

    // The code lists are filled once, just after the plot's parts are in.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(5);
    connect(m_timer1, &QTimer::timeout, this, [this] { fillCodeLists(); });
    m_timer1->start();

    ui::applyWindowRules(this);
}

// --- Controls ------------------------------------------------------------------------------

ui::DataCombo* TerrainBuilder::SSDBCombo1(int index) const
{
    return index >= 0 && index < kPartCount ? m_parts[size_t(index)] : nullptr;
}

QLineEdit* TerrainBuilder::txtTerrain(int index) const
{
    return index >= 0 && index < 3 ? m_strings[size_t(index)] : nullptr;
}

QPushButton* TerrainBuilder::cmdSubtypes() const { return m_geoSubtypes->button(); }
QPushButton* TerrainBuilder::cmdSubtypeNonGeo() const { return m_materialSubtypes->button(); }
ui::DataGrid* TerrainBuilder::grdSubtypes() const { return m_geoSubtypes->grid(); }
ui::DataGrid* TerrainBuilder::grdSubtypeNonGeo() const { return m_materialSubtypes->grid(); }

bool TerrainBuilder::calledFromFullPlot() const
{
    return m_lblCalledFrom->text() == kCalledFromFullPlot;
}

db::Recordset* TerrainBuilder::target() const
{
    return m_plot && m_plot->recordCount() > 0 ? m_plot.get() : nullptr;
}

// --- Opening and closing -----------------------------------------------------------------------

void TerrainBuilder::showBuilder()
{
    if (MdiForm* main = frmMdiForm()) {
        main->showMaximisedChild(this, m_subWindow);
    } else {
        show();
        raise();
        activateWindow();
    }
}

void TerrainBuilder::unload()
{
    m_closing = true;
    m_geoSubtypes->silence();
    m_materialSubtypes->silence();
    if (loadedBuilder() == this)
        loadedBuilder() = nullptr;
    m_hold.reset();
    if (m_subWindow) {
        m_subWindow->hide();
        m_subWindow->deleteLater();
    } else {
        hide();
        deleteLater();
    }
}

void TerrainBuilder::LoadTerrain(db::Recordset& plots)
{
    const auto read = [&plots](const QString& column) {
        try {
            const QVariant v = plots.value(column);
            return v.isNull() ? QString() : v.toString();
        } catch (const db::DbError&) {
            return QString();
        }
    };
    for (int part = 0; part < kPartCount; ++part)
        m_parts[size_t(part)]->setText(read(partColumns()[size_t(part)]));
    for (int r = 1; r <= 3; ++r) {
        const bool hasProcess = !read(partColumns()[size_t(processPart(r))]).isEmpty();
        for (int part : subclassParts(r))
            m_parts[size_t(part)]->setEnabled(hasProcess);
    }
    // Any flag other than 0 means partial cover (an upgraded database may
    // hold -1); it is shown, and written only when the user clicks the box.
    const QString flag = read(ui::tag(m_check1));
    if (!flag.isEmpty())
        m_check1->setChecked(flag.toDouble() != 0);
    ConcatGeoTerrain();
    ConcatSurfaceTerrain();
    ConcatUnderTerrain();
}

// --- Strings ----------------------------------------------------------------------------------

namespace {

PartTexts partTexts(const std::array<ui::DataCombo*, 36>& parts)
{
    PartTexts texts;
    for (size_t i = 0; i < parts.size(); ++i)
        texts[i] = parts[i]->text();
    return texts;
}

}  // namespace

void TerrainBuilder::ConcatSurfaceTerrain()
{
    m_strings[0]->setText(surficialString(partTexts(m_parts), m_check1->isChecked()));
}

void TerrainBuilder::ConcatUnderTerrain()
{
    m_strings[1]->setText(subsurfaceString(partTexts(m_parts)));
}

void TerrainBuilder::ConcatGeoTerrain()
{
    m_strings[2]->setText(processString(partTexts(m_parts)));
}

void TerrainBuilder::rebuild(int part)
{
    switch (groupOf(part)) {
    case Group::Surficial:
        ConcatSurfaceTerrain();
        break;
    case Group::Subsurface:
        ConcatUnderTerrain();
        break;
    case Group::Process:
        ConcatGeoTerrain();
        break;
    }
}

// --- Parts ------------------------------------------------------------------------------------

void TerrainBuilder::fillCodeLists()
{
    m_timer1->stop();
    const auto fill = [this](const auto& parts, const QStringList& list, int descriptions) {
        for (int part : parts) {
            ui::DataCombo* combo = m_parts[size_t(part)];
            combo->removeAll();
            combo->addItem(blankRow(descriptions));
        }
        for (const QString& element : list)
            for (int part : parts)
                m_parts[size_t(part)]->addItem(element);
    };
    fill(kTextureParts, gListTerrainTexture, 3);
    fill(kMaterialParts, gListSurficialMaterial, 3);
    fill(kExpressionParts, gListSurfaceExpr, 2);
    fill(kProcessParts, gListGeoProcess, 2);
    for (int part : kQualifierParts) {
        m_parts[size_t(part)]->removeAll();
        for (const QString& row : qualifierRows())
            m_parts[size_t(part)]->addItem(row);
    }
}

void TerrainBuilder::partPicked(int part)
{
    rebuild(part);
    const int row = processRowOf(part);
    if (row == 0)
        return;
    const SubclassRule rule = subclassRule(m_parts[size_t(part)]->text(), row);
    switch (rule.action) {
    case SubclassAction::Offer:
        for (int r = 1; r <= 3; ++r)
            for (int p : subclassParts(r))
                m_parts[size_t(p)]->setEnabled(true);
        for (int p : subclassParts(row)) {
            m_parts[size_t(p)]->removeAll();
            for (const QString& entry : rule.entries)
                m_parts[size_t(p)]->addItem(entry);
        }
        break;
    case SubclassAction::Disable:
        for (int p : subclassParts(row)) {
            m_parts[size_t(p)]->setEnabled(false);
            m_parts[size_t(p)]->removeAll();
        }
        break;
    case SubclassAction::Nothing:
        break;
    }
}

void TerrainBuilder::partTyped(int part)
{
    rebuild(part);
}

bool TerrainBuilder::leavePart(int part)
{
    if (m_closing)
        return true;
    ui::DataCombo* combo = m_parts[size_t(part)];
    const QString cased = applyCase(part, combo->text());
    if (cased != combo->text())
        combo->setText(cased);
    db::Recordset* plots = target();
    if (!plots)
        return true;
    try {
        if (CheckControlEntry(*plots, combo)) {
            ui::refuseFocus(combo);
            return false;
        }
        const QVariant stored = plots->value(ui::tag(combo));
        // A part left as it stands is not written, so a Null stays Null.
        if (combo->text() == (stored.isNull() ? QString() : stored.toString()))
            return true;
        if (const std::optional<db::DbError> refused = SaveControlValue(*plots, combo)) {
            // The combo keeps what was typed and the user stays to try again.
            ReportRefusedSave(ui::tag(combo), *refused);
            ui::refuseFocus(combo);
            return false;
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("Your entry for %1 was not saved.").arg(ui::tag(combo)));
    }
    return true;
}

bool TerrainBuilder::commitPendingPart()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return true;
    for (int part = 0; part < kPartCount; ++part) {
        ui::DataCombo* combo = m_parts[size_t(part)];
        if (combo == focused || combo->isAncestorOf(focused))
            return leavePart(part);
    }
    for (SubtypeListGrid* list : {m_geoSubtypes.get(), m_materialSubtypes.get()})
        if (list->grid()->isAncestorOf(focused) || list->grid() == focused)
            return list->commitPending();
    return true;
}

void TerrainBuilder::flagClicked()
{
    if (m_closing)
        return;
    if (db::Recordset* plots = target()) {
        try {
            plots->writeField(ui::tag(m_check1), m_check1->isChecked() ? 1 : 0);
        } catch (const db::DbError& e) {
            m_check1->setChecked(!m_check1->isChecked());
            ui::ShowDbError(e, QStringLiteral("The partial cover flag was not saved."));
        }
    }
    ConcatSurfaceTerrain();
}

// --- Buttons ----------------------------------------------------------------------------------

void TerrainBuilder::clearComboBoxes()
{
    for (ui::DataCombo* combo : m_parts)
        combo->setText(QString());
    for (QLineEdit* box : m_strings)
        box->clear();
    if (!gUserDatabase)
        return;
    QStringList sets;
    for (const QString& column : clearedColumns())
        sets << column + QStringLiteral(" = NULL");
    try {
        gUserDatabase->execute(
            QStringLiteral("UPDATE tblPlotData SET %1 WHERE ProjectID = ? AND PlotID = ?").arg(sets.join(QStringLiteral(", "))),
            {m_projectId, m_plotId});
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot's terrain was not cleared."));
    }
    // The plot recordsets read the emptied row again.
    for (const db::RecordsetPtr& plots : {gFullPlots, gGroundInspectionPlots})
        if (plots)
            plots->refresh();
}

void TerrainBuilder::returnToOpener()
{
    if (!commitPendingPart())
        return;
    ConcatSurfaceTerrain();
    ConcatUnderTerrain();
    ConcatGeoTerrain();
    db::Recordset* plots = target();
    if (!plots) {
        ui::MsgBox(QStringLiteral("The terrain strings could not be saved: no plot is open."), ui::vbOKOnly | ui::vbCritical);
        return;
    }
    // A string longer than its column would be refused or cut: say so and
    // let the user shorten it here.
    for (size_t i = 0; i < 3; ++i) {
        const QString text = m_strings[i]->text();
        std::optional<db::FieldInfo> field;
        try {
            field = plots->fieldInfo(kStringColumns[i]);
        } catch (const db::DbError&) {
        }
        if (field && field->type == db::dbText && field->size > 0 && text.size() > field->size) {
            ui::MsgBox(QStringLiteral("The %1 string \"%2\" has %3 characters, but the plot can hold only %4. "
                                      "Please leave out some of its parts.")
                           .arg(kStringNames[i], text)
                           .arg(text.size())
                           .arg(field->size),
                       ui::vbOKOnly | ui::vbExclamation);
            return;
        }
    }
    try {
        plots->edit();
        for (size_t i = 0; i < 3; ++i) {
            const QString text = m_strings[i]->text();
            plots->setValue(kStringColumns[i], text.isEmpty() ? QVariant() : QVariant(text));
        }
        plots->update();
    } catch (const db::DbError& e) {
        plots->cancelUpdate();
        ui::ShowDbError(e, QStringLiteral("The terrain strings were not saved."));
        return;
    }
    // The opener's boxes show the strings when it shows this plot; otherwise
    // it reads them with the plot when it comes to it.
    const TerrainOpener& opener = terrainOpener(calledFromFullPlot() ? TerrainCaller::FullPlot : TerrainCaller::GroundInspection);
    if (opener.stringBox && (!opener.shownPlot || opener.shownPlot() == m_plotId))
        for (int i = 0; i < 3; ++i)
            if (QLineEdit* box = opener.stringBox(i))
                box->setText(m_strings[size_t(i)]->text());
    handBack();
}

void TerrainBuilder::cancel()
{
    if (!commitPendingPart())
        return;
    handBack();
}

void TerrainBuilder::handBack()
{
    const TerrainOpener opener = terrainOpener(calledFromFullPlot() ? TerrainCaller::FullPlot : TerrainCaller::GroundInspection);
    unload();
    if (opener.comeBack)
        opener.comeBack();
}

// --- Subtype lists ------------------------------------------------------------------------------

void TerrainBuilder::GetSubtypes() { m_geoSubtypes->read(); }
void TerrainBuilder::GetSubtypesNonGeo() { m_materialSubtypes->read(); }
void TerrainBuilder::SetSubtypes() { m_geoSubtypes->write(); }
void TerrainBuilder::SetSubtypeNonGeo() { m_materialSubtypes->write(); }

}  // namespace kalto::site
