// What is typed in the Table Entry Tool is never lost: the row being typed
// in any of its grids (the cell left, the row still current) is stored by
// every way of leaving it, and so is a new row of the Lookup Lists window.
#include "TableEntryFixture.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListData.h"
#include "shell/Program.h"
#include "support/ModalDialog.h"
#include "tools/LookupLists.h"
#include "tools/TableEntryTool.h"

#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <csignal>

namespace kalto::test {

namespace {

enum class Leaving { FileExit, CloseMainWindow, EndSignal, MainMenu, AnotherTable };

const char* nameOf(Leaving way)
{
    switch (way) {
    case Leaving::FileExit: return "FileExit";
    case Leaving::CloseMainWindow: return "CloseMainWindow";
    case Leaving::EndSignal: return "EndSignal";
    case Leaving::MainMenu: return "MainMenu";
    case Leaving::AnotherTable: return "AnotherTable";
    }
    return "";
}

// One grid of the tool: the choice, the grid, the cell typed into (row 0)
// and where the value is stored.
struct GridCase {
    const char* choice;
    int grid;  // 0 top, 1 bottom
    const char* column;
    const char* typed;
    const char* stored;  // a query for the stored value
};

const GridCase kGrids[] = {
    {"Site", 0, "Elevation", "250", "SELECT Elevation FROM tblPlotData WHERE PlotID = 1"},
    {"Soil", 0, "RootingDepth", "35", "SELECT RootingDepth FROM tblPlotData WHERE PlotID = 1"},
    {"Mineral Horizons", 0, "DepthUpper", "7", "SELECT DepthUpper FROM tblMineralHorizons WHERE MinHrzID = 40"},
    {"Organic Horizons", 0, "DepthUpper", "3", "SELECT DepthUpper FROM tblOrganicHorizons WHERE OrgHrzID = 41"},
    {"Tree Attributes for Wildlife", 0, "BasalAreaFactor", "5", "SELECT BasalAreaFactor FROM tblPlotData WHERE PlotID = 1"},
    {"Mensuration", 1, "DBH", "25", "SELECT DBH FROM tblMensuration WHERE MensurationID = 10"},
    {"Tree Attributes for Wildlife", 1, "DBH", "31", "SELECT DBH FROM tblTreeAttributesWildlife WHERE TreeAttID = 50"},
    {"CWD", 0, "CWDSurveyor", "Bo", "SELECT CWDSurveyor FROM tblPlotData WHERE PlotID = 1"},
    {"CWD", 1, "Diameter", "13", "SELECT Diameter FROM tblCWDList WHERE CwdListID = 21"},
    {"CWD Pile", 1, "PileSizeLength", "4", "SELECT PileSizeLength FROM tblCWDPile WHERE PileID = 30"},
    {"Vegetation", 1, "Species", "EPILANGX", "SELECT Species FROM tblVegSpecies WHERE VegSpeciesID = 100"},
    {"Wildlife", 1, "HabitatUse", "F", "SELECT HabitatUse FROM tblWildlifeHabitatList WHERE WildHabListID = 60"},
    {"Wildlife Use", 1, "PlotNumberCount", "3", "SELECT PlotNumberCount FROM tblWildlifeHabitatUse WHERE WildHabUseID = 61"},
    {"Wildlife Management", 1, "ManagementUse", "H",
     "SELECT ManagementUse FROM tblWildlifeManagement WHERE WildHabManageID = 62"},
};

constexpr Leaving kWays[] = {Leaving::FileExit, Leaving::CloseMainWindow, Leaving::EndSignal, Leaving::MainMenu,
                             Leaving::AnotherTable};

class PendingRows : public TableEntryTest, public ::testing::WithParamInterface<std::tuple<int, Leaving>> {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        const db::DatabasePtr db = open();
        db->execute("INSERT INTO tblMineralHorizons (MinHrzID, PlotID, Horizon, DepthUpper) VALUES (40, 1, 'Bm', 4)");
        db->execute("INSERT INTO tblOrganicHorizons (OrgHrzID, PlotID, Horizon, DepthUpper) VALUES (41, 1, 'LF', 2)");
        db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES (10, 1, 1, 20)");
        db->execute("INSERT INTO tblTreeAttributesWildlife (TreeAttID, PlotID, TreeNum, DBH) VALUES (50, 1, 1, 30)");
        db->execute("INSERT INTO tblCWDList (CwdListID, PlotID, TransectNum, TreeSpp, Diameter) VALUES (21, 1, 1, 'BA', 12)");
        db->execute("INSERT INTO tblCWDPile (PileID, PlotID, PileNumber, PileSizeLength) VALUES (30, 1, 1, 2)");
        db->execute("INSERT INTO tblVegLayer (VegLayerID, PlotID, Layer) VALUES (10, 1, '6')");
        db->execute("INSERT INTO tblVegSpecies (VegSpeciesID, VegLayerID, Species, Cover) VALUES (100, 10, 'EPILANG', 5)");
        db->execute("INSERT INTO tblWildlifeHabitatList (WildHabListID, PlotID, WildlifeSpecies, HabitatUse) "
                    "VALUES (60, 1, 'M-URAM', 'S')");
        db->execute("INSERT INTO tblWildlifeHabitatUse (WildHabUseID, PlotID, UseSpecies, PlotNumberCount) "
                    "VALUES (61, 1, 'M-URAM', 1)");
        db->execute("INSERT INTO tblWildlifeManagement (WildHabManageID, PlotID, ManagementSpecies, ManagementUse) "
                    "VALUES (62, 1, 'M-URAM', 'C')");
    }

    void leave(tools::frmTable* tool, Leaving way, const GridCase& c)
    {
        switch (way) {
        case Leaving::FileExit:
            main->mnuExit()->trigger();
            break;
        case Leaving::CloseMainWindow:
            main->close();
            break;
        case Leaving::EndSignal:
            ASSERT_EQ(std::raise(SIGTERM), 0);
            EXPECT_TRUE(waitFor([] { return ProgramEnding(); }, QStringLiteral("the program to end")));
            break;
        case Leaving::MainMenu:
            // The access key: the focus stays in the grid, so "&Main Menu"
            // itself has to write the row.
            QTest::keyClick(tool->cmdMainMenu(), Qt::Key_M, Qt::AltModifier);
            EXPECT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
            break;
        case Leaving::AnotherTable:
            tool->pickTable(QString::fromLatin1(c.choice) == u"Site" ? QStringLiteral("Soil") : QStringLiteral("Site"));
            break;
        }
    }
};

}  // namespace

TEST_P(PendingRows, TheRowBeingTypedIsStoredByEveryWayOfLeaving)
{
    const GridCase& c = kGrids[std::get<0>(GetParam())];
    const Leaving way = std::get<1>(GetParam());
    tools::frmTable* tool = toolOn(QString::fromLatin1(c.choice));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(c.grid);
    ASSERT_TRUE(grid->isVisible()) << c.choice;
    ASSERT_GE(grid->rows(), 1) << c.choice;
    typeCell(grid, 0, QString::fromLatin1(c.column), QString::fromLatin1(c.typed));
    ASSERT_TRUE(grid->dataChanged()) << "the row is still being typed";
    ASSERT_NO_FATAL_FAILURE(leave(tool, way, c));
    EXPECT_EQ(scalar(QString::fromLatin1(c.stored)).toString(), QString::fromLatin1(c.typed))
        << c.choice << " grid " << c.grid << " left by " << nameOf(way);
}

INSTANTIATE_TEST_SUITE_P(GridsAndWays, PendingRows,
                         ::testing::Combine(::testing::Range(0, int(std::size(kGrids))), ::testing::ValuesIn(kWays)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Leaving>>& info) {
                             const GridCase& c = kGrids[std::get<0>(info.param)];
                             std::string name = std::string(c.choice) + (c.grid == 0 ? "Top" : "Bottom") + "_"
                                 + nameOf(std::get<1>(info.param));
                             std::erase(name, ' ');
                             return name;
                         });

namespace {

enum class LookupClosing { Frame, Escape, EndSignal };

class PendingLookupRow : public TableEntryTest, public ::testing::WithParamInterface<LookupClosing> {};

}  // namespace

TEST_P(PendingLookupRow, ANewLookupRowIsStoredWhenTheWindowCloses)
{
    MdiForm& w = start();
    letTimerRun();
    const LookupClosing closing = GetParam();
    QPointer<tools::frmLookups> shown;
    bool ran = false;
    whenModal<tools::frmLookups>([&](tools::frmLookups* lookups) {
        shown = lookups;
        ui::DataCombo* chooser = lookups->dwnLookup();
        chooser->setText(QStringLiteral("Wildlife Species Codes"));
        lookups->listPicked();
        ui::DataGrid* grid = lookups->SSDBGrid1();
        const int rows = grid->rows();
        grid->view()->scrollTo(grid->view()->model()->index(rows, grid->column(QStringLiteral("WildCode"))->index()));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                          grid->cellRect(rows, grid->column(QStringLiteral("WildCode"))->index()).center());
        ASSERT_TRUE(grid->editCell(QString()));
        QTest::keyClicks(grid->cellEditor(), QStringLiteral("ZZNEW"));
        QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
        ASSERT_TRUE(grid->dataChanged()) << "the new row is still being typed";
        switch (closing) {
        case LookupClosing::Frame:
            lookups->close();
            break;
        case LookupClosing::Escape:
            // Escape reaches the window from a control that is not the grid
            // (in the grid it undoes the row).
            lookups->reject();
            break;
        case LookupClosing::EndSignal:
            ASSERT_EQ(std::raise(SIGTERM), 0);
            EXPECT_TRUE(waitFor([] { return ProgramEnding(); }, QStringLiteral("the program to end")));
            break;
        }
        ran = true;
    });
    w.mnuLookup()->trigger();
    EXPECT_TRUE(ran);
    if (shown)
        shown->hide();
    if (closing == LookupClosing::EndSignal) {
        // The end of the program inside the window's exec() asked every
        // event loop to end; the loops of the tests after this one start
        // afresh once an application loop has run and ended.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    EXPECT_EQ(gSystemDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM USysWildlifeCode WHERE WildCode = 'ZZNEW'"))
                  .toInt(),
              1);
}

INSTANTIATE_TEST_SUITE_P(Closings, PendingLookupRow,
                         ::testing::Values(LookupClosing::Frame, LookupClosing::Escape, LookupClosing::EndSignal));

// A row the tool refuses keeps the tool up, with the entry and the reason.
TEST_F(TableEntryTest, ARefusedRowKeepsTheToolOpenWithItsEntry)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, bottom->rows(), QStringLiteral("DBH"), QStringLiteral("5"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    tool->cmdMainMenu()->click();  // the focus stays in the grid
    ASSERT_GE(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "The 'Plot Number' column must contain a value.");
    EXPECT_TRUE(tool->isVisible());
    EXPECT_TRUE(bottom->dataChanged()) << "the entry stays";
    EXPECT_EQ(bottom->column(QStringLiteral("DBH"))->text(), "5");
    // Closing the window is refused the same way.
    EXPECT_FALSE(tool->close());
    EXPECT_TRUE(tool->isVisible());
    bottom->cancelUpdate();
}

namespace {

class RefusedRowAtAnotherDatabase : public TableEntryTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// A refused row, then File > Open Database or Create a New Database: the
// command stops at the refusal as every other way of leaving the tool does;
// the database, the project, the caption, the tool with its entry and the
// menu stay as they were. Once the row is set right the switch goes through
// whole: the new caption, the tool gone, the Utilities menu off until a
// project is opened, and the tool reached again from it.
TEST_P(RefusedRowAtAnotherDatabase, KeepsTheOpenDatabaseThenSwitchesCleanly)
{
    const bool create = GetParam();
    const QString other = create ? install.path(QStringLiteral("new.mdb")) : install.newUserDatabase(QStringLiteral("other.mdb"));
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, bottom->rows(), QStringLiteral("DBH"), QStringLiteral("5"));
    const QString caption = main->windowTitle();
    QAction* command = create ? main->mnuCreateNewDatabase() : main->mnuOpenDatabase();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);  // the refusal; no file is asked for
        QApplication::setActiveWindow(main.get());
        command->trigger();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The 'Plot Number' column must contain a value.");
    }
    EXPECT_EQ(main->windowTitle(), caption);
    EXPECT_EQ(gCurrentProjectName, "Alpha");
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->windowTitle(), "Table Entry Tool  Project = Alpha");
    EXPECT_EQ(bottom->column(QStringLiteral("DBH"))->text(), "5") << "the entry stays";
    EXPECT_FALSE(main->mnuUtilities()->isEnabled()) << "the tool in front holds the menu off";

    typeCell(bottom, bottom->row(), QStringLiteral("Plot Number"), QStringLiteral("P3"));
    {
        ui::TestScript script;
        script.answerFile(other);
        QApplication::setActiveWindow(main.get());
        command->trigger();
        EXPECT_EQ(script.pendingAnswers(), 0);
    }
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE PlotID = 3"), 5) << "the row went in before the switch";
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kalto 5.003 ") + gUserDatabasePath);
    EXPECT_EQ(gUserDatabasePath.toLower(), other.toLower());
    tool = tools::LoadedTableEntryTool();
    EXPECT_TRUE(!tool || !tool->isVisible());
    EXPECT_FALSE(main->mnuUtilities()->isEnabled()) << "no project is open";

    if (create)
        return;
    // The old file once more: its project opens and the tool is reached from
    // Utilities, built for it afresh.
    {
        ui::TestScript script;
        script.answerFile(databasePath);
        main->mnuOpenDatabase()->trigger();
    }
    openProject(QStringLiteral("Alpha"));
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    tool = openTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->SSDBCombo1()->text(), "(select a table)");
}

INSTANTIATE_TEST_SUITE_P(OpenAndCreate, RefusedRowAtAnotherDatabase, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CreateNewDatabase" : "OpenDatabase");
                         });

}  // namespace kalto::test
