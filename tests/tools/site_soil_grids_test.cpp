// The Site, Soil and horizon grids: their rows, their checks and derived
// columns, written through the real grid and read back from the database.
#include "TableEntryFixture.h"
#include "forms/site/TerrainCodes.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "support/ForeignLock.h"
#include "support/ModalDialog.h"
#include "support/PlainConnection.h"
#include "support/QueryPlans.h"
#include "tools/GridDefinitions.h"
#include "tools/TableEntryTool.h"

namespace kalto::test {

namespace {

class SiteGrids : public TableEntryTest {
protected:
    // Leaves the row: the grid writes it.
    void leaveRow(ui::DataGrid* grid) { grid->updateRow(); }
};

}  // namespace

TEST_F(SiteGrids, SiteListsTheFullPlotsAndTakesANewOne)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("PlotNumber")), (QStringList{"P1", "P3"}));
    const QStringList shown = shownCaptions(grid);
    EXPECT_FALSE(shown.contains("ProjectID"));
    EXPECT_FALSE(shown.contains("PlotID"));
    EXPECT_EQ(shown.first(), "PlotNumber");
    EXPECT_EQ(shown.size(), 63);
    for (const char* derived : {"QELUnit", "MapUnit"}) {
        const ui::GridColumn* c = grid->column(QString::fromLatin1(derived));
        EXPECT_EQ(c->backColor(), tools::kLightYellow) << derived;
        EXPECT_FALSE(c->editable()) << derived;
    }
    // Every column as wide as its caption plus 250 twips.
    const QFontMetrics metrics(tool->font());
    EXPECT_EQ(grid->column(QStringLiteral("Zone"))->width(), metrics.horizontalAdvance("Zone") * 15 + 250);

    typeCell(grid, 2, QStringLiteral("PlotNumber"), QStringLiteral("P9"));
    leaveRow(grid);
    EXPECT_EQ(scalar("SELECT ProjectID FROM tblPlotData WHERE PlotNumber = 'P9'"), 7);
    EXPECT_EQ(scalar("SELECT Orlanti FROM tblPlotData WHERE PlotNumber = 'P9'"), 0);
    EXPECT_TRUE(tool->SSDBDropDown1()->isItemInList(QStringLiteral("P9")));
    // Back at the main menu the forms see the new plot.
    tool->mainMenu();
    EXPECT_EQ(gFullPlotCount, 3);
}

TEST_F(SiteGrids, SitePlotNumberChecks)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    {
        // A new row without its number.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, 2, QStringLiteral("Region"), QStringLiteral("North"));
        EXPECT_FALSE(grid->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The 'PlotNumber' column must contain a value.");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblPlotData WHERE Region = 'North'"), 0);
        grid->cancelUpdate();
    }
    const struct {
        const char* typed;
        bool refused;
        int standsOn;
    } cases[] = {
        {"p3", true, 1},   // another listed plot, other letters
        {"G1", true, 0},   // a ground inspection plot: not listed, still refused
        {"P1", false, 0},  // the row's own number
    };
    for (const auto& c : cases) {
        ui::TestScript script;
        if (c.refused)
            script.answerMsgBox(ui::vbOK);
        typeCell(grid, 0, QStringLiteral("PlotNumber"), QString::fromLatin1(c.typed));
        if (c.refused) {
            ASSERT_EQ(script.shown().size(), 1u) << c.typed;
            EXPECT_EQ(script.shown()[0].title, "Duplicate Plot Number");
            EXPECT_EQ(script.shown()[0].text,
                      "Duplicate Plot Numbers are not allowed.  Please enter a valid Plot Number or Press the Esc Key "
                      "twice to cancel the current record.");
            if (c.standsOn != 0) {
                EXPECT_TRUE(waitFor([&] { return grid->row() == c.standsOn && !grid->isEditing(); },
                                    QStringLiteral("the grid on the plot with the number")))
                    << c.typed;
            } else {
                // Not listed: the user stays in the cell with the entry.
                EXPECT_TRUE(grid->isEditing()) << c.typed;
                EXPECT_EQ(grid->row(), 0) << c.typed;
                keyIn(Qt::Key_Escape);
            }
        } else {
            EXPECT_TRUE(script.shown().empty()) << c.typed;
        }
        grid->cancelUpdate();
    }
    EXPECT_EQ(scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = 1"), "P1");
}

// A plot number is stored without the blanks typed around it and the
// format characters typed anywhere in it; one that only those or letter
// case (of any letter) tell from another plot's (also one stored with a
// blank before numbers were trimmed, and trimmed when the file was opened)
// is refused as a duplicate, found through the index on the plots' numbers.
TEST_F(SiteGrids, BlanksAroundAPlotNumberNeverMakeASecondPlot)
{
    open()->execute("UPDATE tblPlotData SET PlotNumber = 'P3 ' WHERE PlotID = 3");
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    typeCell(grid, 2, QStringLiteral("PlotNumber"), QStringLiteral(" P5  "));
    leaveRow(grid);
    EXPECT_EQ(scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID NOT IN (1, 2, 3)"), "P5");
    typeCell(grid, 3, QStringLiteral("PlotNumber"), QStringLiteral("\u00E4\u200B7\u00AD"));
    leaveRow(grid);
    EXPECT_EQ(scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID NOT IN (1, 2, 3) ORDER BY PlotID DESC"), "\u00E47");
    const struct {
        const char* typed;
        int standsOn;  // the row of the plot that has the number; -1: not refused
    } cases[] = {
        {"P5", 2},
        {"p5 ", 2},
        {"P5\u200B", 2},  // a zero-width space after it
        {"\uFEFF\u2060p5\u200C\u200D", 2},
        {"P3", 1},
        {" p3", 1},
        {"\u200B P3\u00A0", 1},
        {"P\u200B5", 2},  // format characters inside it
        {"P\u00AD5", 2},
        {"\u200FP\u20665\u2069\u200E", 2},
        {"\u00C47", 3},  // Ä7 after ä7
        {"A\u03087", 3},
        {" P1 ", -1},  // the row's own number
        {"\u200BP1", -1},
        {"P\u200E1", -1},
        // Every character that shows nothing; a blank of another kind.
        {"P\u034F5", 2},
        {"P5\uFE0F", 2},
        {"P5\u3164", 2},
        {"\uFFA0p5", 2},
        // A control character pasted from elsewhere goes; a character drawn
        // as a blank is one.
        {"P\u00015", 2},
        {"\u001Fp5\u007F", 2},
        {"P\u009F3", 1},
        {"\u2800P3\u2800", 1},
        {"P\u00011", -1},
    };
    const StatementLog statements(*gUserDatabase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        grid->setRow(0);
        ui::TestScript script;
        if (c.standsOn >= 0)
            script.answerMsgBox(ui::vbOK);
        typeCell(grid, 0, QStringLiteral("PlotNumber"), QString::fromUtf8(c.typed));
        if (c.standsOn < 0) {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_TRUE(grid->updateRow());
            continue;
        }
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Duplicate Plot Number");
        EXPECT_TRUE(waitFor([&] { return grid->row() == c.standsOn && !grid->isEditing(); },
                            QStringLiteral("the grid on the plot with the number")));
        grid->cancelUpdate();
    }
    EXPECT_EQ(KeyLookupsNotIndexed(*gUserDatabase, statements.statements()).join("\n").toStdString(), "");
    const db::DatabasePtr db = open();
    QStringList numbers;
    for (const db::Row& row : db->query("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = 7 ORDER BY PlotID"))
        numbers << row[0].toString();
    EXPECT_EQ(numbers, (QStringList{"P1", "G1", "P3", "P5", "\u00E47"}));
}

// An older file, written by another program, keeps twins as it stored them
// ("R1 ", "r1" and a zero-width space, a no-break space and "R1"), once with
// another program's header value: a number typed in a new row or over a
// plot's own that fits them, however it is written, is refused, and no
// plot is made or renumbered.
TEST_F(SiteGrids, ANumberTypedThatFitsAnOlderFilesKeptTwinsIsRefused)
{
    for (const int userVersion : {0, 7}) {
        SCOPED_TRACE(userVersion);
        {
            PlainConnection other(databasePath);
            ASSERT_EQ(other.run(QString::fromUtf8("DELETE FROM tblPlotData WHERE PlotID > 3; INSERT INTO tblPlotData "
                                                  "(PlotID, ProjectID, PlotNumber, Orlanti) VALUES (4, 7, 'R1 ', 0), "
                                                  "(5, 7, 'r1\u200B', 0), (6, 7, '\u00A0R1', 0); PRAGMA user_version = %1")
                                    .arg(userVersion)),
                      SQLITE_OK);
        }
        tools::frmTable* tool = toolOn(QStringLiteral("Site"));
        ASSERT_NE(tool, nullptr);
        ui::DataGrid* grid = tool->SSDBGrid1(0);
        for (const auto& [typed, row] : std::vector<std::pair<QString, int>>{
                 {"r1", 5}, {"R1\u3164", 5}, {"\u3000r\u034F1 ", 5}, {"R1", 0}, {"r1\uFE0F", 0}}) {
            SCOPED_TRACE(typed.toStdString());
            const std::vector<ui::ShownBox> shown = typeCellAnsweringOk(grid, row, QStringLiteral("PlotNumber"), typed);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, "Duplicate Plot Number");
            grid->cancelUpdate();
        }
        QStringList numbers;
        for (const db::Row& r : open()->query("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = 7 ORDER BY PlotID"))
            numbers << r[0].toString();
        EXPECT_EQ(numbers, (QStringList{"P1", "G1", "P3", "R1", "r1\u200B", "\u00A0R1"}));
        EXPECT_EQ(PlainConnection(databasePath).answer("PRAGMA user_version").toInt() == 7, userVersion == 7);
        tools::UnloadTableEntryTool();
        main.reset();
        ResetShellState();
    }
}

TEST_F(SiteGrids, ARefusedWriteKeepsTheEntriesUntilTheFileIsFree)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    {
        ForeignLock other(databasePath, ForeignLock::Keeps::Writers);
        ASSERT_TRUE(other.held());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, 2, QStringLiteral("PlotNumber"), QStringLiteral("O'Hare"));
        EXPECT_FALSE(grid->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(script.shown()[0].text.contains("INSERT", Qt::CaseInsensitive)) << script.shown()[0].text.toStdString();
        EXPECT_TRUE(grid->dataChanged()) << "the row keeps what was typed";
    }
    // Apostrophes are plain characters of a plot number.
    EXPECT_TRUE(grid->updateRow());
    EXPECT_EQ(scalar("SELECT ProjectID FROM tblPlotData WHERE PlotNumber = 'O''Hare'"), 7);
    EXPECT_TRUE(tool->SSDBDropDown1()->isItemInList(QStringLiteral("O'Hare")));
}

TEST_F(SiteGrids, APickWaitsForTheRowBeingTyped)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    typeCell(grid, 2, QStringLiteral("Region"), QStringLiteral("North"));
    {
        // Said when the grid loses the focus to the chooser, and again when
        // the pick cannot go on.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        pick(tool, QStringLiteral("Soil"));
        ASSERT_EQ(script.shown().size(), 2u);
        for (const ui::ShownBox& box : script.shown())
            EXPECT_EQ(box.text, "The 'PlotNumber' column must contain a value.");
    }
    EXPECT_EQ(tool->SSDBCombo1()->text(), "Site");
    EXPECT_EQ(grid->caption(), "Site");
    EXPECT_TRUE(grid->dataChanged()) << "the entries stay";
    typeCell(grid, 2, QStringLiteral("PlotNumber"), QStringLiteral("P8"));
    pick(tool, QStringLiteral("Soil"));
    EXPECT_EQ(scalar("SELECT Region FROM tblPlotData WHERE PlotNumber = 'P8'"), "North");
    EXPECT_EQ(grid->caption(), "Soil");
}

TEST_F(SiteGrids, DeletingASitePlotAsksThenTakesItsChildren)
{
    open()->execute("INSERT INTO tblMensuration (PlotID, TreeNUM) VALUES (1, 1)");
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    // Asked as Utilities > Delete Plot asks, No first.
    grid->selectRow(1);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        EXPECT_FALSE(grid->deleteSelectedRows());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Are you sure you want to delete Plot Number P3?");
        EXPECT_EQ(script.shown()[0].title, "Delete Plot Number");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbYesNo);
        EXPECT_EQ(script.shown()[0].defaultButton, ui::vbDefaultButton2);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblPlotData WHERE PlotID = 3"), 1);
    grid->selectRow(0);
    ui::TestScript script;
    script.answerMsgBox(ui::vbYes);
    EXPECT_TRUE(grid->deleteSelectedRows());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Are you sure you want to delete Plot Number P1?");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblPlotData WHERE PlotID = 1"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblMensuration WHERE PlotID = 1"), 0);
    EXPECT_FALSE(tool->SSDBDropDown1()->isItemInList(QStringLiteral("P1")));
}

TEST_F(SiteGrids, DerivedColumnsFollowTheirPartsOnly)
{
    open()->execute("UPDATE tblPlotData SET Zone = 'AB', SiteSeries = '01', QELUnit = 'old', MapUnit = 'kept', "
                    "SiteSeriesSymbol = '01' WHERE PlotID = 1");
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    typeCell(grid, 0, QStringLiteral("SiteSeries2"), QStringLiteral("02"));
    typeCell(grid, 0, QStringLiteral("SubZone"), QStringLiteral("cd"));
    leaveRow(grid);
    EXPECT_EQ(scalar("SELECT QELUnit FROM tblPlotData WHERE PlotID = 1"), "ABcd/01");
    EXPECT_EQ(scalar("SELECT MapUnit FROM tblPlotData WHERE PlotID = 1"), "kept");
    EXPECT_EQ(scalar("SELECT SiteSeries2 FROM tblPlotData WHERE PlotID = 1"), "02");
}

TEST_F(SiteGrids, SoilComposesTheTerrainOfTheEditedLayer)
{
    open()->execute("UPDATE tblPlotData SET TerrainSTexture1 = 's', TerrainSurficial = 'stored', "
                    "TerrainUnderlying = 'old' WHERE PlotID = 1");
    tools::frmTable* tool = toolOn(QStringLiteral("Soil"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    const ui::GridColumn* number = grid->column(QStringLiteral("PlotNumber"));
    EXPECT_EQ(number->backColor(), tools::kLightGreen);
    EXPECT_FALSE(number->editable());
    EXPECT_EQ(grid->column(QStringLiteral("TerrainMoreGeoInNotesFlag"))->style(), ui::ColumnStyle::CheckBox);
    EXPECT_FALSE(grid->allowAddNew());
    EXPECT_FALSE(grid->allowDelete());

    typeCell(grid, 0, QStringLiteral("TerrainUTexture1"), QStringLiteral("g"));
    leaveRow(grid);
    EXPECT_EQ(scalar("SELECT TerrainSurficial FROM tblPlotData WHERE PlotID = 1"), "stored");
    EXPECT_EQ(scalar("SELECT TerrainUnderlying FROM tblPlotData WHERE PlotID = 1"), "g");
    // A column the terrain builder does not compose from changes no string.
    typeCell(grid, 0, QStringLiteral("TerrainSGeoStatus2"), QStringLiteral("I"));
    leaveRow(grid);
    EXPECT_EQ(scalar("SELECT TerrainSurficial FROM tblPlotData WHERE PlotID = 1"), "stored");
}

// The builder's parts that the grid does not show (qualifier, partial cover)
// count as the plot stores them: the tool's string is the builder's.
TEST_F(SiteGrids, SoilTerrainStringIsTheBuildersOwn)
{
    open()->execute("UPDATE tblPlotData SET TerrainSTexture1 = 's', TerrainSMaterial1 = 'F', "
                    "TerrainSMaterialQualifier = 'A', TerrainSExpression1 = 'v', TerrainPartialCoverFlag = -1, "
                    "TerrainSGeo1 = 'V', TerrainSurficial = '/sFAv' WHERE PlotID = 1");
    tools::frmTable* tool = toolOn(QStringLiteral("Soil"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    typeCell(grid, 0, QStringLiteral("TerrainSTexture2"), QStringLiteral("G"));
    leaveRow(grid);
    site::terrain::PartTexts parts;
    parts[0] = QStringLiteral("s");
    parts[1] = QStringLiteral("g");
    parts[3] = QStringLiteral("v");
    parts[6] = QStringLiteral("F");
    parts[7] = QStringLiteral("A");
    parts[18] = QStringLiteral("V");
    EXPECT_EQ(site::terrain::surficialString(parts, true), "/sgFAv");
    EXPECT_EQ(scalar("SELECT TerrainSurficial FROM tblPlotData WHERE PlotID = 1").toString(),
              site::terrain::surficialString(parts, true));
    EXPECT_EQ(scalar("SELECT TerrainSTexture2 FROM tblPlotData WHERE PlotID = 1"), "g") << "in the builder's case";

    typeCell(grid, 0, QStringLiteral("TerrainSGeo1"), QStringLiteral("a"));
    leaveRow(grid);
    parts[18] = QStringLiteral("A");
    EXPECT_EQ(scalar("SELECT TerrainProcess FROM tblPlotData WHERE PlotID = 1").toString(),
              site::terrain::processString(parts));
    EXPECT_EQ(scalar("SELECT TerrainSurficial FROM tblPlotData WHERE PlotID = 1"), "/sgFAv");
}

TEST_F(SiteGrids, CellChecksByFieldTypeAndSize)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    const int plotNumberSize = grid->column(QStringLiteral("PlotNumber"))->fieldInfo()->size;
    const struct {
        const char* column;
        QString typed;
        QString message;  // empty: taken
    } cases[] = {
        {"PlotNumber", QString(plotNumberSize + 1, u'x'),
         QStringLiteral("Please limit your entry for PlotNumber to %1 characters.").arg(plotNumberSize)},
        {"PlotNumber", QString(plotNumberSize, u'x'), {}},
        {"Elevation", QStringLiteral("abc"), QStringLiteral("Please limit your entry for Elevation to numeric characters.")},
        {"Elevation", QStringLiteral("  "), QStringLiteral("Please limit your entry for Elevation to numeric characters.")},
        {"Elevation", QStringLiteral("12"), {}},
        {"Elevation", QString(), {}},
    };
    for (const auto& c : cases) {
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        typeCell(grid, 0, QString::fromLatin1(c.column), c.typed);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown().empty()) << c.column;
        } else {
            ASSERT_EQ(script.shown().size(), 1u) << c.column;
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
            keyIn(Qt::Key_Escape);
        }
    }
    leaveRow(grid);
    // A cleared number is stored as the forms store an emptied box.
    EXPECT_EQ(scalar("SELECT quote(Elevation) FROM tblPlotData WHERE PlotID = 1").toString(), "NULL");
}

TEST_F(SiteGrids, HorizonsTakeThePlotTheirNumberNames)
{
    open()->execute("INSERT INTO tblMineralHorizons (MinHrzID, PlotID, Horizon) VALUES (5, 1, 'Bm')");
    tools::frmTable* tool = toolOn(QStringLiteral("Mineral Horizons"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    EXPECT_EQ(shownCaptions(grid).first(), "Plot Number");
    EXPECT_FALSE(shownCaptions(grid).contains("PlotNumber"));
    EXPECT_FALSE(shownCaptions(grid).contains("PlotID"));
    EXPECT_EQ(columnTexts(grid, QStringLiteral("Plot Number")), QStringList{"P1"});
    {
        const std::vector<ui::ShownBox> shown = typeCellAnsweringOk(grid, 1, QStringLiteral("Plot Number"), QStringLiteral("P7"));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Value was not found in the list!");
        keyIn(Qt::Key_Escape);
        grid->cancelUpdate();
    }
    {
        // A new horizon without its plot.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, 1, QStringLiteral("DepthUpper"), QStringLiteral("4"));
        EXPECT_FALSE(grid->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The 'Plot Number' column must contain a value.");
        grid->cancelUpdate();
    }
    typeCell(grid, 1, QStringLiteral("Plot Number"), QStringLiteral("p3"));
    // Whole numbers, as the soil form takes them.
    typeCell(grid, 1, QStringLiteral("PercentCoarseFragsGravel"), QStringLiteral("12"));
    typeCell(grid, 1, QStringLiteral("PercentCoarseFragsCobbles"), QStringLiteral("14"));
    leaveRow(grid);
    EXPECT_EQ(scalar("SELECT PlotID FROM tblMineralHorizons WHERE MinHrzID <> 5"), 3);
    EXPECT_EQ(scalar("SELECT PercentCoarseFragsTotal FROM tblMineralHorizons WHERE MinHrzID <> 5"), 26);
}

}  // namespace kalto::test
