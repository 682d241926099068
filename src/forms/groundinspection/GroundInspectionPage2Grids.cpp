// Page 2's code drop-downs and its four grids: the habitat ratings and the
// evidence of use (the wildlife habitat form's grids), the trees of the
// plot with their heights worked out from the clinometer readings, and the
// tallied woody debris pieces with their volumes.
#include "forms/groundinspection/GroundInspectionPage2.h"

#include "forms/ChildGrids.h"
#include "forms/WoodyTally.h"
#include "forms/trees/TreeGrid.h"
#include "forms/wildlife/HabitatGrids.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Ui.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"

#include <QFrame>
#include <QLineEdit>

namespace kalto::gif {

namespace {

using trees::CellKind;

// The code drop-downs SSDBDropDown1(n): the wildlife form's drop-down of the
// same codes (its number there), the list and the blank first row.
enum class Blank { None, Two, Three };
struct PageDropDown {
    int index;
    int kind;  // the wildlife form's number of the drop-down with these columns
    const QStringList* list;
    Blank blank;
};
const QStringList kNoCodes;
const PageDropDown kDropDowns[] = {
    {1, 1, &gListSeason, Blank::Two},
    {2, 2, &gListHabitatUse, Blank::Three},
    {3, 3, &gListQualSuitCap, Blank::Three},
    {4, 4, &gListHabitatFeature, Blank::Three},
    {5, 5, &gListImpact, Blank::Two},
    {9, 9, &gListLifeStage, Blank::Three},
    {6, 6, &gListConfidence, Blank::Three},
    {7, 7, &gListActivity, Blank::Three},
    {8, 8, &gListDescriptor, Blank::Two},
    {10, 10, &gListPrimeLifeReq, Blank::Three},
    {11, 11, &kNoCodes, Blank::Two},
    {12, 12, &kNoCodes, Blank::Two},
    {13, 13, &gListCwdDiameterClass, Blank::Two},
    {14, 14, &gListCwdDecayClass, Blank::None},
    {16, 0, &gListWildlifeSpecies, Blank::None},
};
constexpr int kTreeSpeciesDropDown = 0;
constexpr int kWildlifeSpeciesDropDown = 16;
// In the tree column table: 0 the tree species, 1 the crown classes.
constexpr int kCrownClassDropDown = 1;

const std::vector<trees::TreeColumn> kTreeColumns = {
    {"", "", "PlotID", CellKind::Whole, 0, "", true},
    {"", "", "TreeNUM", CellKind::Whole, 0, "", true},
    {"Spp.", "", "TreeSpp", CellKind::Code, 700, "", false, false, kTreeSpeciesDropDown},
    {"DBH", "", "DBH", CellKind::Decimal, 600},
    {"Ht. Calculation to DBH", "Top", "SlopeTop", CellKind::Decimal, 500},
    {"Ht. Calculation to DBH", "Bot", "SlopeBottom", CellKind::Decimal, 500},
    {"Ht. Calculation to DBH", "SD", "SlopeDistance", CellKind::Decimal, 500},
    {"Ht. Calculation to DBH", "SL", "Slope", CellKind::Decimal, 500},
    {"Ht. Calculation to DBH", "HT", "Height", CellKind::Decimal, 500},
    {"Ht. Calculation to DBH", "HD", "HorizontalDistance", CellKind::Decimal, 600, "###0.0#"},
    {"Ht. to", "DBH", "Height2DBH", CellKind::Decimal, 600},
    {"Total", "HT", "TotalHtCalc", CellKind::Decimal, 600},
    {"BH", "Age", "AgeBH", CellKind::Whole, 500},
    {"Path", "Y/N", "Pathogen", CellKind::YesNo, 500},
    {"Crown", "Class", "CrownClass", CellKind::Code, 600, "", false, false, kCrownClassDropDown},
    {"Site", "Index", "TreeSiteIndex", CellKind::Decimal, 600},
};

wildlife::HabitatGrid kindOf(int index)
{
    return index == kUseGrid ? wildlife::HabitatGrid::Use : wildlife::HabitatGrid::Ratings;
}

QString blankRowOf(Blank blank)
{
    return blank == Blank::Three ? QStringLiteral("\t(blank)\t(blank)") : QStringLiteral("\t(blank)");
}

}  // namespace

// --- Building ------------------------------------------------------------------------------

void GroundInspectionPage2::buildDropDowns()
{
    for (const PageDropDown& entry : kDropDowns) {
        ui::DropDown* dropDown = wildlife::MakeHabitatDropDown(this, entry.kind, entry.index);
        m_dropDowns[size_t(entry.index)] = dropDown;
        if (entry.blank != Blank::None)
            fillFromList(dropDown, *entry.list, blankRowOf(entry.blank));
    }
    auto* species = new ui::DropDown(this);
    species->setObjectName(ui::controlName(QStringLiteral("SSDBDropDown1"), kTreeSpeciesDropDown));
    species->setColumns({QStringLiteral("Code"), QStringLiteral("Name")});
    species->setValueColumn(0);
    m_dropDowns[kTreeSpeciesDropDown] = species;
    m_crownClass = new ui::DropDown(this);
    m_crownClass->setObjectName(QStringLiteral("DdwnCrownClass"));
    m_crownClass->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    m_crownClass->setValueColumn(0);
    // A crown class is one of the list's as written, while validation is on.
    track(connect(m_crownClass, &ui::DropDown::validateList, this, [this](const QString& text, bool& passed) {
        passed = !validationOn() || text.isEmpty() || m_crownClass->isItemInList(text);
    }));
    // The lists without a blank row, on the same tick as the others.
    track(connect(Timer1(), &QTimer::timeout, this, [this] {
        for (const PageDropDown& entry : kDropDowns)
            if (entry.blank == Blank::None)
                fillNow(m_dropDowns[size_t(entry.index)], *entry.list, {}, false);
        fillNow(m_dropDowns[kTreeSpeciesDropDown], gListTreeSpecies, {}, false);
        fillNow(m_crownClass, gListMensurationCrownClass, {}, false);
    }));
    m_sex = wildlife::MakeSexDropDown(this);
    // Only these codes mean anything here, whatever the validation switch
    // ("m" is the code "M").
    track(connect(m_sex, &ui::DropDown::validateList, this,
                  [this](const QString& text, bool& passed) { passed = text.isEmpty() || m_sex->isItemInList(text); }));
}

ui::DataGrid* GroundInspectionPage2::makeHabitatGrid(int index, QWidget* section)
{
    auto* grid = new ui::DataGrid(section);
    grid->setObjectName(ui::controlName(QStringLiteral("SSDBGrid1"), index));
    grid->setAccessibleName(index == kUseGrid ? QStringLiteral("Evidence of Use") : QStringLiteral("WHA"));
    const wildlife::HabitatGrid kind = kindOf(index);
    // The wildlife species drop-down is number 16 here, 0 on the wildlife form.
    const wildlife::HabitatDropDowns dropDowns{
        [this](int n) { return m_dropDowns[size_t(n == 0 ? kWildlifeSpeciesDropDown : n)]; }, m_sex};
    wildlife::AddHabitatColumns(grid, kind, dropDowns);
    grid->setAllowAddNew(false);  // until it is bound to a plot
    addGrid(grid);
    track(connect(grid, &ui::DataGrid::beforeUpdate, this, [this, grid](bool&) { gridRowUpdate(grid); }));
    track(connect(grid, &ui::DataGrid::buttonClicked, this,
                  [this, grid, kind](int col) { wildlife::EditHabitatComment(this, grid, kind, col); }));
    track(connect(grid, &ui::DataGrid::rowLoaded, this, [grid, kind](int) { wildlife::ShowHabitatCommentFlags(grid, kind); }));
    return grid;
}

void GroundInspectionPage2::buildTreeGrid()
{
    m_treeGrid = new ui::DataGrid(m_sections[TreesSection]);
    m_treeGrid->setObjectName(QStringLiteral("Grid"));
    m_treeGrid->setAccessibleName(QStringLiteral("Mensuration"));
    trees::AddTreeColumns(*m_treeGrid, kTreeColumns,
                          {{kTreeSpeciesDropDown, m_dropDowns[kTreeSpeciesDropDown]}, {kCrownClassDropDown, m_crownClass}});
    // The crown class column goes by the name the page gives it.
    m_treeGrid->column(QStringLiteral("CrownClass"))->setName(QStringLiteral("Class"));
    m_treeGrid->setAllowAddNew(false);
    addGrid(m_treeGrid);
    track(connect(m_treeGrid, &ui::DataGrid::beforeUpdate, this, [this](bool&) { gridRowUpdate(m_treeGrid); }));
}

void GroundInspectionPage2::buildWoodyGrid()
{
    m_woodyGrid = new ui::DataGrid(m_sections[WoodyDebrisSection]);
    m_woodyGrid->setObjectName(QStringLiteral("SSDBGrid2"));
    m_woodyGrid->setAccessibleName(QStringLiteral("CWD"));
    AddTallyColumns(*m_woodyGrid, m_dropDowns[14], m_dropDowns[13]);
    m_woodyGrid->setAllowAddNew(false);
    addGrid(m_woodyGrid);
    track(connect(m_woodyGrid, &ui::DataGrid::beforeUpdate, this, [this](bool&) { StampTallyRow(*m_woodyGrid, m_gridPlotId); }));
    track(connect(m_woodyGrid, &ui::DataGrid::afterColUpdate, this,
                  [this](int col) { ShowTallyVolume(*m_woodyGrid, col, m_sampledLength->text()); }));
    track(connect(m_woodyGrid, &ui::DataGrid::gotFocus, this, [this] {
        if (isVisible() && m_sampledLength->text().isEmpty())
            AskForTallyLength(*m_sampledLength, QStringLiteral("Orlanti Form"));
    }));
}

void GroundInspectionPage2::buildGrids()
{
    m_habitatGrids[kRatingsGrid] = makeHabitatGrid(kRatingsGrid, m_sections[RatingsSection]);
    m_habitatGrids[kUseGrid] = makeHabitatGrid(kUseGrid, m_sections[UseSection]);
    buildWoodyGrid();
    buildTreeGrid();
}

ui::DataGrid* GroundInspectionPage2::SSDBGrid1(int index) const
{
    return index == kUseGrid || index == kRatingsGrid ? m_habitatGrids[size_t(index)] : nullptr;
}

ui::DropDown* GroundInspectionPage2::SSDBDropDown1(int index) const
{
    return index >= 0 && index < int(m_dropDowns.size()) ? m_dropDowns[size_t(index)] : nullptr;
}

// --- The grids' handlers ------------------------------------------------------------------------

void GroundInspectionPage2::gridRowUpdate(ui::DataGrid* grid)
{
    // Rows belong to the plot the grid shows.
    if (ui::GridColumn* plot = grid->column(QStringLiteral("PlotID")); plot && m_gridPlotId != 0)
        plot->setValue(m_gridPlotId);
}

void GroundInspectionPage2::gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel)
{
    // Nothing is held against an entry while the validation tool is in front.
    if (ValidationToolActive())
        return;
    if (grid == m_habitatGrids[kRatingsGrid]) {
        wildlife::CheckHabitatRatingEntry(grid, col, oldValue, cancel);
    } else if (grid == m_treeGrid) {
        const ui::GridColumn* column = grid->column(col);
        // An emptied cell is taken as it is: nothing derived, no number.
        if (!column || column->text().isEmpty())
            return;
        trees::ApplyHeights(*grid, column->dataField());
        if (!m_treeNumbers.numberCurrentRow(*grid))
            cancel = true;
    } else if (grid == m_woodyGrid) {
        // A piece without a number gets the next one when its first cell is taken.
        if (!m_pieceNumbers.numberCurrentRow(*grid))
            cancel = true;
    }
}

// --- Loading ---------------------------------------------------------------------------------------

void GroundInspectionPage2::loadChildGrids(qint64 plotId)
{
    m_gridPlotId = plotId;
    LoadGrids();
}

void GroundInspectionPage2::LoadGrids()
{
    ui::BusyCursor busy;
    ChildGridLoad load(QStringLiteral("The wildlife and tree records of the plot could not be shown."));
    struct Source {
        ui::DataGrid* grid;
        const char* table;
        const char* order;
    };
    const Source sources[] = {
        {m_treeGrid, "tblMensuration", " ORDER BY TreeNUM"},
        {m_habitatGrids[kRatingsGrid], "tblWildlifeHabitatList", " ORDER BY WildHabListID"},
        {m_habitatGrids[kUseGrid], "tblWildlifeHabitatUse", " ORDER BY WildHabUseID"},
        {m_woodyGrid, "tblCWDList", " ORDER BY PieceNumber, CwdListID"},
    };
    for (const Source& s : sources) {
        if (m_gridPlotId == 0 || !gUserDatabase) {
            load.empty(*s.grid);
            continue;
        }
        ui::RecordSource source;
        source.database = gUserDatabase;
        source.sql = QStringLiteral("SELECT * FROM %1 WHERE PlotID = ?%2").arg(QLatin1String(s.table), QLatin1String(s.order));
        source.params = {m_gridPlotId};
        source.baseTable = QString::fromLatin1(s.table);
        if (load.bind(*s.grid, source))
            s.grid->setAllowAddNew(true);
    }
    // New trees and pieces are numbered on from the plot's highest numbers.
    m_treeNumbers.load(*m_treeGrid);
    m_pieceNumbers.load(*m_woodyGrid);
}

void GroundInspectionPage2::recalculateVolumes()
{
    if (commitPendingEntry())
        RecalculateTallyVolumes(*m_woodyGrid, *m_sampledLength, ui::vbInformation, [this] { LoadGrids(); });
}

}  // namespace kalto::gif
