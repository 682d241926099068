// The wildlife habitat form's code drop-downs and its three SSDBGrid1 grids:
// the evidence of use (1), the management recommendations (2) and the
// habitat ratings (3). They share one set of handlers; the ratings grid adds
// the rating rules.
#include "forms/wildlife/WildlifeForm.h"

#include "forms/GridComments.h"
#include "forms/wildlife/HabitatRatings.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"

#include <QFrame>

namespace kalto::wildlife {

namespace {

constexpr int kNoDropDown = -1;
constexpr int kSexDropDown = 100;

// A grid column: its field (or the name of an unbound button column), the
// caption under its group's, and how it shows and takes entries.
struct ColumnSpec {
    const char* name;
    const char* caption;
    int group;
    int dropDown = kNoDropDown;  // SSDBDropDown1(n), or kSexDropDown
    int width = 600;             // twips
    enum Kind { Shown, Hidden, Button, Distance } kind = Shown;
};

using K = ColumnSpec;

const ColumnSpec kUseColumns[] = {
    {"PlotID", "PlotID", 0, kNoDropDown, 0, K::Hidden},
    {"UseSpecies", "", 0, 0, 1000},
    {"PlotSex", "Sex", 1, kSexDropDown, 450},
    {"PlotLifeStage", "LfSt", 1, 9},
    {"PlotActivity", "Actv", 1, 7},
    {"PlotDescriptor", "Des", 1, 8},
    {"PlotNumberCount", "No.", 1, kNoDropDown, 500},
    {"PlotUseComments", "Com", 1, kNoDropDown, 0, K::Hidden},
    {"Com.", "Com", 1, kNoDropDown, 500, K::Button},
    {"EUSex1", "Sex1", 2, kSexDropDown, 500},
    {"EULifeStage1", "LfSt1", 2, 9},
    {"EUActivity1", "Actv1", 2, 7},
    {"EUDescriptor1", "Des1", 2, 8},
    {"EUNumberCount1", "No.1", 2, kNoDropDown, 500},
    {"EuSex2", "Sex2", 2, kSexDropDown, 500},
    {"EULifeStage2", "LfSt2", 2, 9},
    {"EUActivity2", "Actv2", 2, 7},
    {"EUDescriptor2", "Des2", 2, 8},
    {"EUNumberCount2", "No.2", 2, kNoDropDown, 500},
    {"EUComments", "Com", 2, kNoDropDown, 0, K::Hidden},
    {"Com..", "Com", 2, kNoDropDown, 500, K::Button},
};
const char* const kUseGroups[] = {"Species", "Inside plot", "Outside plot and inside EU"};

const ColumnSpec kManagementColumns[] = {
    {"PlotID", "PlotID", -1, kNoDropDown, 0, K::Hidden},
    {"ManagementSpecies", "Species", -1, 0, 1000},
    {"ManagementUse", "Sp.LR", -1, 2},
    {"ManagementSeason", "Season", -1, 1},
    {"ManagementFC_LR", "FC_LR", -1, 10},
    {"ManagementCapability", "Cap", -1, 3},
    {"ManagementTechniques", "Tech", -1, 11, 900},
    {"ManagementFeasibility", "Fea/Int", -1, 12, 800},
    {"ManagementComments", "Com", -1, kNoDropDown, 0, K::Hidden},
    {"Com.", "Com", -1, kNoDropDown, 500, K::Button},
};

const ColumnSpec kRatingColumns[] = {
    {"PlotID", "PlotID", 0, kNoDropDown, 0, K::Hidden},
    {"WildlifeSpecies", "", 0, 0, 1000},
    {"HabitatUse", "Sp.LR", 1, 2},
    {"Season", "Ssn", 1, 1, 500},
    {"PlotTypeFood", "FD", 2, 3, 450},
    {"PlotTypeComments", "Com", 2, kNoDropDown, 0, K::Hidden},
    {"PlotTypeSecurity", "SH", 2, 3, 450},
    {"PlotTypeThermal", "TH", 2, 3, 450},
    {"Com", "Com", 2, kNoDropDown, 500, K::Button},
    {"ContextHabitatFeature1", "Hab feat1", 3, 4, 750},
    {"ContextConfidence1", "Conf 1", 3, 6},
    {"ContextDistance1", "Dist 1", 3, kNoDropDown, 650, K::Distance},
    {"ContextFC_LR1", "FC.LR 1", 3, 10, 650},
    {"ContextImpact1", "Imp 1", 3, 5},
    {"ContextHabitatFeature2", "Hab feat2", 3, 4, 750},
    {"ContextConfidence2", "Conf 2", 3, 6},
    {"ContextDistance2", "Dist 2", 3, kNoDropDown, 650, K::Distance},
    {"ContextFC_LR2", "FC.LR 2", 3, 10, 650},
    {"ContextImpact2", "Imp 2", 3, 5},
    {"ContextFood", "FD", 3, 3, 450},
    {"ContextSecurity", "SH", 3, 3, 450},
    {"ContextThermal", "TH", 3, 3, 450},
    {"ContextSuitability", "Suit", 3, 3, 450},
    {"ContextComments", "", 3, kNoDropDown, 0, K::Hidden},
    {"Com.", "Com", 3, kNoDropDown, 500, K::Button},
};
const char* const kRatingGroups[] = {"Species", "Hab Use", "Plot Type", "Plot In Context"};

// Each comment button column with the notes it opens.
struct CommentColumn {
    int grid;
    const char* button;
    const char* field;
};
constexpr CommentColumn kCommentColumns[] = {
    {kRatingsGrid, "Com", "PlotTypeComments"},  {kRatingsGrid, "Com.", "ContextComments"},
    {kUseGrid, "Com.", "PlotUseComments"},      {kUseGrid, "Com..", "EUComments"},
    {kManagementGrid, "Com.", "ManagementComments"},
};

// The cells a new wildlife species empties in its ratings row; its habitat
// use, season, features, life requisites and notes stay.
const char* const kSpeciesRatings[] = {
    "PlotTypeFood",       "PlotTypeSecurity", "PlotTypeThermal",   "ContextConfidence1", "ContextDistance1",
    "ContextImpact1",     "ContextConfidence2", "ContextDistance2", "ContextImpact2",     "ContextFood",
    "ContextSecurity",    "ContextThermal",   "ContextSuitability",
};

// The code drop-downs: their column captions and code list. The wildlife
// species list holds the common name before the scientific one.
struct DropDownSpec {
    const char* captions[3];
    const QStringList* list;
    bool timer1;  // filled on the first tick; the rest on the second
};
const DropDownSpec kDropDowns[15] = {
    {{"Code", "Common Name", "Scientific Name"}, &gListWildlifeSpecies, false},
    {{"Code", "Description", nullptr}, &gListSeason, true},
    {{"Code", "Activity", "Description"}, &gListHabitatUse, true},
    {{"Code", "Quality relative to the best in Velmora", "Suitability/Capability"}, &gListQualSuitCap, true},
    {{"Code", "Type", "Description"}, &gListHabitatFeature, true},
    {{"Code", "Description", nullptr}, &gListImpact, true},
    {{"Code", "Level", "Description"}, &gListConfidence, true},
    {{"Code", "Activity", "Description"}, &gListActivity, true},
    {{"Code", "Description", nullptr}, &gListDescriptor, false},
    {{"Code", "LifeStage", "Description"}, &gListLifeStage, true},
    {{"Code", "Requisites", "Description"}, &gListPrimeLifeReq, false},
    {{"Code", "Description", nullptr}, &gListManagementTech, false},
    {{"Code", "Description", nullptr}, &gListManagementFeasibility, false},
    {{"Class", "Range", nullptr}, &gListCwdDiameterClass, false},
    {{"Decay Class", nullptr, nullptr}, &gListCwdDecayClass, false},
};
constexpr int kActivityDropDown = 7;

}  // namespace

// --- Building ------------------------------------------------------------------------------

void WildlifeForm::buildDropDowns()
{
    for (int i = 0; i < int(m_dropDowns.size()); ++i) {
        const DropDownSpec& spec = kDropDowns[i];
        auto* dropDown = new ui::DropDown(this);
        dropDown->setObjectName(ui::controlName(QStringLiteral("SSDBDropDown1"), i));
        QStringList captions;
        for (const char* caption : spec.captions)
            if (caption)
                captions << QString::fromLatin1(caption);
        dropDown->setColumns(captions);
        dropDown->setValueColumn(0);
        dropDown->setColumnWidth(0, 900);
        for (int c = 1; c < captions.size(); ++c)
            dropDown->setColumnWidth(c, 3000);
        m_dropDowns[size_t(i)] = dropDown;
        if (spec.timer1 && i != kActivityDropDown)
            fillFromList(dropDown, *spec.list);
    }
    // The activity list has no blank row.
    track(connect(Timer1(), &QTimer::timeout, this,
                  [this] { fillNow(m_dropDowns[kActivityDropDown], *kDropDowns[kActivityDropDown].list, {}, false); }));
    m_ddwnSex = new ui::DropDown(this);
    m_ddwnSex->setObjectName(QStringLiteral("ddwnSex"));
    m_ddwnSex->setColumns({QStringLiteral("Type")});
    m_ddwnSex->setValueColumn(0);
    for (const char* sex : {"F", "M", "U", ""})
        m_ddwnSex->addItem(QString::fromLatin1(sex));
}

void WildlifeForm::fillSecondTickLists()
{
    for (size_t i = 0; i < m_dropDowns.size(); ++i)
        if (!kDropDowns[i].timer1)
            fillNow(m_dropDowns[i], *kDropDowns[i].list);
}

ui::DataGrid* WildlifeForm::makeGrid(int index, QWidget* page)
{
    const ColumnSpec* columns = nullptr;
    size_t count = 0;
    const char* const* groups = nullptr;
    size_t groupCount = 0;
    switch (index) {
    case kUseGrid:
        columns = kUseColumns;
        count = std::size(kUseColumns);
        groups = kUseGroups;
        groupCount = std::size(kUseGroups);
        break;
    case kManagementGrid:
        columns = kManagementColumns;
        count = std::size(kManagementColumns);
        break;
    default:
        columns = kRatingColumns;
        count = std::size(kRatingColumns);
        groups = kRatingGroups;
        groupCount = std::size(kRatingGroups);
        break;
    }
    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(ui::controlName(QStringLiteral("SSDBGrid1"), index));
    // Named as the page it fills.
    grid->setAccessibleName(index == kUseGrid          ? QStringLiteral("Evidence of Use")
                            : index == kManagementGrid ? QStringLiteral("Management")
                                                       : QStringLiteral("WHA"));
    for (size_t g = 0; g < groupCount; ++g)
        grid->addGroup(QString::fromLatin1(groups[g]));
    for (size_t i = 0; i < count; ++i) {
        const ColumnSpec& spec = columns[i];
        const QString name = QString::fromLatin1(spec.name);
        const QString caption = QString::fromLatin1(spec.caption);
        ui::GridColumn* column =
            spec.kind == K::Button ? grid->addUnboundColumn(name, caption) : grid->addColumn(name, caption);
        if (spec.group >= 0)
            column->setGroup(spec.group);
        if (spec.kind == K::Hidden) {
            column->setVisible(false);
            continue;
        }
        column->setWidth(spec.width);
        if (spec.kind == K::Button)
            column->setStyle(ui::ColumnStyle::Button);
        if (spec.kind == K::Distance)
            column->setNumberFormat(QStringLiteral("##0.000"));
        if (spec.dropDown == kSexDropDown)
            column->setDropDown(m_ddwnSex);
        else if (spec.dropDown != kNoDropDown)
            column->setDropDown(m_dropDowns[size_t(spec.dropDown)]);
    }
    grid->setAllowAddNew(false);  // until it is bound to a plot
    addGrid(grid);
    track(connect(grid, &ui::DataGrid::beforeUpdate, this, [this, grid](bool&) { gridRowUpdate(grid); }));
    track(connect(grid, &ui::DataGrid::buttonClicked, this, [this, grid](int col) { gridButton(grid, col); }));
    track(connect(grid, &ui::DataGrid::rowLoaded, this, [this, grid](int) { gridRowLoaded(grid); }));
    return grid;
}

void WildlifeForm::buildGrids()
{
    m_grids[kRatingsGrid] = makeGrid(kRatingsGrid, m_pages[RatingsPage]);
    m_grids[kUseGrid] = makeGrid(kUseGrid, m_pages[UsePage]);
    m_grids[kManagementGrid] = makeGrid(kManagementGrid, m_pages[ManagementPage]);
    buildWoodyDebrisGrid();
}

// --- The shared handlers --------------------------------------------------------------------

void WildlifeForm::gridRowUpdate(ui::DataGrid* grid)
{
    // Rows belong to the plot the grid shows.
    if (ui::GridColumn* plot = grid->column(QStringLiteral("PlotID")); plot && m_gridPlotId != 0)
        plot->setValue(m_gridPlotId);
}

void WildlifeForm::gridButton(ui::DataGrid* grid, int col)
{
    const ui::GridColumn* button = grid->column(col);
    if (!button)
        return;
    for (const CommentColumn& c : kCommentColumns) {
        if (grid == SSDBGrid1(c.grid) && button->name() == QLatin1String(c.button)) {
            EditGridComment(this, grid, QString::fromLatin1(c.field), button->name());
            return;
        }
    }
}

void WildlifeForm::gridRowLoaded(ui::DataGrid* grid)
{
    for (const CommentColumn& c : kCommentColumns)
        if (grid == SSDBGrid1(c.grid))
            ShowGridCommentFlag(grid, QString::fromLatin1(c.field), QString::fromLatin1(c.button));
}

void WildlifeForm::gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel)
{
    // Nothing is held against an entry while the validation tool is in front.
    if (ValidationToolActive())
        return;
    if (grid == m_grids[kRatingsGrid])
        ratingColumnUpdate(col, oldValue, cancel);
    else if (grid == m_woodyGrid)
        woodyColumnUpdate(col, cancel);
}

void WildlifeForm::ratingColumnUpdate(int col, const QVariant& oldValue, bool& cancel)
{
    ui::DataGrid* grid = m_grids[kRatingsGrid];
    const ui::GridColumn* column = grid->column(col);
    const QString text = column->text();
    // An emptied cell passes without any rule.
    if (text.isEmpty())
        return;
    const QString field = column->dataField();
    if (field == u"WildlifeSpecies") {
        // Another species starts its ratings afresh; the same one keeps
        // them, its code written in other letters or with blanks included
        // (codes are told apart without regard to case, as stored).
        if (!oldValue.isNull() && oldValue.toString().trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return;
        for (const char* rating : kSpeciesRatings)
            grid->column(QString::fromLatin1(rating))->setValue(QVariant());
        return;
    }
    ContextRating edited;
    if (field == u"ContextFood")
        edited = ContextRating::Food;
    else if (field == u"ContextSecurity")
        edited = ContextRating::Security;
    else if (field == u"ContextThermal")
        edited = ContextRating::Thermal;
    else if (field == u"ContextSuitability")
        edited = ContextRating::Suitability;
    else
        return;
    const auto cell = [grid](const char* name) { return RatingOf(grid->column(QString::fromLatin1(name))->text()); };
    const ContextRatings row{cell("ContextFood"), cell("ContextSecurity"), cell("ContextThermal"), cell("ContextSuitability")};
    const RatingVerdict verdict = CheckContextRating(edited, row);
    if (!verdict.refusal.isEmpty()) {
        ui::MsgBox(verdict.refusal, ui::vbOKOnly | ui::vbCritical, kInvalidDataEntryTitle);
        cancel = true;
        return;
    }
    if (verdict.suitabilityIsSix)
        grid->column(QStringLiteral("ContextSuitability"))->setValue(QStringLiteral("6"));
}

// --- Loading ---------------------------------------------------------------------------------

void WildlifeForm::loadChildGrids(qint64 plotId)
{
    m_gridPlotId = plotId;
    // Each grid on its own: one that cannot be read does not keep the
    // others on the plot before.
    LoadWildlifeUse();
    LoadWildlifeManage();
    LoadWildlifeList();
    LoadCWDList();
}

void WildlifeForm::loadGrid(ui::DataGrid* grid, const QString& table, const QString& condition, const QString& failure)
{
    grid->setRedraw(false);
    try {
        if (m_gridPlotId == 0 || !gUserDatabase) {
            // No plot: no rows, and none to be added.
            grid->clearRecordSource();
            grid->setAllowAddNew(false);
        } else {
            ui::RecordSource source;
            source.database = gUserDatabase;
            source.sql = QStringLiteral("SELECT * FROM %1 WHERE PlotID = ?%2").arg(table, condition);
            source.params = {m_gridPlotId};
            source.baseTable = table;
            grid->setRecordSource(source);
            grid->setAllowAddNew(true);
        }
    } catch (const db::DbError& e) {
        grid->clearRecordSource();
        grid->setAllowAddNew(false);
        ui::ShowDbError(e, failure);
    }
    grid->setRedraw(true);
}

void WildlifeForm::LoadWildlifeUse()
{
    loadGrid(m_grids[kUseGrid], QStringLiteral("tblWildlifeHabitatUse"), QStringLiteral(" ORDER BY WildHabUseID"),
             QStringLiteral("The evidence of use of the plot could not be shown."));
}

void WildlifeForm::LoadWildlifeManage()
{
    loadGrid(m_grids[kManagementGrid], QStringLiteral("tblWildlifeManagement"), QStringLiteral(" ORDER BY WildHabManageID"),
             QStringLiteral("The management recommendations of the plot could not be shown."));
}

void WildlifeForm::LoadWildlifeList()
{
    loadGrid(m_grids[kRatingsGrid], QStringLiteral("tblWildlifeHabitatList"), QStringLiteral(" ORDER BY WildHabListID"),
             QStringLiteral("The habitat ratings of the plot could not be shown."));
}

}  // namespace kalto::wildlife
