// The wildlife habitat form's code drop-downs and its three SSDBGrid1 grids:
// the evidence of use (1), the management recommendations (2) and the
// habitat ratings (3). They share one set of handlers; the ratings grid adds
// the rating rules.
#include "forms/wildlife/WildlifeForm.h"

#include "forms/wildlife/HabitatGrids.h"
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

// The code drop-downs: their code list, and whether they are filled on
// the first tick (the rest on the second).
struct CodeDropDown {
    const QStringList* list;
    bool timer1;
};
const CodeDropDown kDropDowns[15] = {
    {&gListWildlifeSpecies, false},
    {&gListSeason, true},
    {&gListHabitatUse, true},
    {&gListQualSuitCap, true},
    {&gListHabitatFeature, true},
    {&gListImpact, true},
    {&gListConfidence, true},
    {&gListActivity, true},
    {&gListDescriptor, false},
    {&gListLifeStage, true},
    {&gListPrimeLifeReq, false},
    {&gListManagementTech, false},
    {&gListManagementFeasibility, false},
    {&gListCwdDiameterClass, false},
    {&gListCwdDecayClass, false},
};
constexpr int kActivityDropDown = 7;

HabitatGrid kindOf(int index)
{
    return index == kUseGrid ? HabitatGrid::Use : index == kManagementGrid ? HabitatGrid::Management : HabitatGrid::Ratings;
}

}  // namespace

// --- Building ------------------------------------------------------------------------------

void WildlifeForm::buildDropDowns()
{
    for (int i = 0; i < int(m_dropDowns.size()); ++i) {
        const CodeDropDown& entry = kDropDowns[i];
        ui::DropDown* dropDown = MakeHabitatDropDown(this, i, i);
        m_dropDowns[size_t(i)] = dropDown;
        if (entry.timer1 && i != kActivityDropDown)
            fillFromList(dropDown, *entry.list);
    }
    // The activity list has no blank row.
    track(connect(Timer1(), &QTimer::timeout, this,
                  [this] { fillNow(m_dropDowns[kActivityDropDown], *kDropDowns[kActivityDropDown].list, {}, false); }));
    m_ddwnSex = MakeSexDropDown(this);
}

void WildlifeForm::fillSecondTickLists()
{
    for (size_t i = 0; i < m_dropDowns.size(); ++i)
        if (!kDropDowns[i].timer1)
            fillNow(m_dropDowns[i], *kDropDowns[i].list);
}

ui::DataGrid* WildlifeForm::makeGrid(int index, QWidget* page)
{
    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(ui::controlName(QStringLiteral("SSDBGrid1"), index));
    // Named as the page it fills.
    grid->setAccessibleName(index == kUseGrid          ? QStringLiteral("Evidence of Use")
                            : index == kManagementGrid ? QStringLiteral("Management")
                                                       : QStringLiteral("WHA"));
    const HabitatDropDowns dropDowns{[this](int number) { return SSDBDropDown1(number); }, m_ddwnSex};
    AddHabitatColumns(grid, kindOf(index), dropDowns);
    grid->setAllowAddNew(false);  // until it is bound to a plot
    addGrid(grid);
    track(connect(grid, &ui::DataGrid::beforeUpdate, this, [this, grid](bool&) { gridRowUpdate(grid); }));
    track(connect(grid, &ui::DataGrid::buttonClicked, this, [this, grid, index](int col) { gridButton(grid, index, col); }));
    track(connect(grid, &ui::DataGrid::rowLoaded, this, [this, grid, index](int) { gridRowLoaded(grid, index); }));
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

void WildlifeForm::gridButton(ui::DataGrid* grid, int index, int col)
{
    EditHabitatComment(this, grid, kindOf(index), col);
}

void WildlifeForm::gridRowLoaded(ui::DataGrid* grid, int index)
{
    ShowHabitatCommentFlags(grid, kindOf(index));
}

void WildlifeForm::gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel)
{
    // Nothing is held against an entry while the validation tool is in front.
    if (ValidationToolActive())
        return;
    if (grid == m_grids[kRatingsGrid])
        CheckHabitatRatingEntry(grid, col, oldValue, cancel);
    else if (grid == m_woodyGrid)
        woodyColumnUpdate(col, cancel);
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
    loadHabitatGrid(kUseGrid, QStringLiteral("The evidence of use of the plot could not be shown."));
}

void WildlifeForm::LoadWildlifeManage()
{
    loadHabitatGrid(kManagementGrid, QStringLiteral("The management recommendations of the plot could not be shown."));
}

void WildlifeForm::LoadWildlifeList()
{
    loadHabitatGrid(kRatingsGrid, QStringLiteral("The habitat ratings of the plot could not be shown."));
}

void WildlifeForm::loadHabitatGrid(int index, const QString& failure)
{
    const HabitatGrid kind = kindOf(index);
    loadGrid(m_grids[size_t(index)], HabitatTable(kind), QStringLiteral(" ORDER BY ") + HabitatKey(kind), failure);
}

}  // namespace kalto::wildlife
