// The wildlife, vegetation and code-list choices of the Table Entry Tool,
// driven through the grids as a user drives them.
#include "TableEntryFixture.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ListData.h"
#include "support/ModalDialog.h"
#include "tools/LookupLists.h"
#include "tools/TableEntryTool.h"

#include <QCheckBox>
#include <QPushButton>

namespace kalto::test {

namespace {

// Adds vegetation and wildlife rows with fixed keys to the base fixture's plots, so that tests can
// follow a row by number: 100 is FD, 101 MOSS, 102 SAL and 103 the herb of G1, which the grids
// must leave out.
class GridChoicesTest : public TableEntryTest {
protected:
    // P1: FD in layer "1" with an attribute, MOSS in "6"; P3: SAL in "4";
    // G1 (ground inspection): a herb; wildlife rows with comments for P1 and G1.
    void SetUp() override
    {
        TableEntryTest::SetUp();
        // A fatal failure leaves only the function it happens in, so without this check the
        // inserts would go on after a base setup that failed.
        if (HasFatalFailure())
            return;
        const db::DatabasePtr db = open();
        // Layer 14 has no species. It makes the fifth layer row, which a write-back must not clear
        // away.
        db->execute("INSERT INTO tblVegLayer (VegLayerID, PlotID, Layer) VALUES (10, 1, '1'), (11, 1, '6'), "
                    "(12, 3, '4'), (13, 2, '6'), (14, 3, '7')");
        db->execute("INSERT INTO tblVegSpecies (VegSpeciesID, VegLayerID, Species, Cover) VALUES "
                    "(100, 10, 'FD', 30), (101, 11, 'MOSS', 2), (102, 12, 'SAL', 5), (103, 13, 'GIHERB', 1)");
        db->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (100, 'VIG', 'G')");
        // MODE has both comments and the flag set, none of which the grid shows, so an edit of the
        // row can be checked for losing them.
        db->execute("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, HabitatUse, PlotTypeComments, "
                    "ContextComments, CommentsFlag) VALUES (1, 'MODE', 'F', 'kept note', 'context note', -1), "
                    "(2, 'GIBIRD', 'F', NULL, NULL, 0)");
    }

    // Reads the stored tables, not the grid, ordered by key. Comparing two results shows whether
    // anything has reached the user's file.
    QStringList vegetation() const
    {
        QStringList rows;
        for (const db::Row& r : open()->query("SELECT s.VegSpeciesID, l.PlotID, l.Layer, s.Species, s.Cover "
                                              "FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                                              "ORDER BY s.VegSpeciesID"))
            rows << QStringLiteral("%1 %2 %3 %4 %5").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                         r[3].toString(), r[4].toString());
        return rows;
    }

    // A row typed on the grid's new-row line, then written as leaving it does.
    void addRow(ui::DataGrid* grid, const std::vector<std::pair<QString, QString>>& cells)
    {
        // The index after the last row is the new-row line. It is taken once, before typing,
        // because the count may change when the row comes into being.
        const int row = grid->rows();
        for (const auto& [column, text] : cells)
            typeCell(grid, row, column, text);
    }

    // Callers must test the result for null before using it.
    tools::frmTable* vegetationTool() { return toolOn(QStringLiteral("Vegetation")); }
};

TEST_F(GridChoicesTest, WildlifeChoicesShareTheTopGridAndShowOnlyTheirFields)
{
    startWithProject();
    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    // Index 0 is the top grid with the plots, index 1 the bottom grid with the rows of the current
    // choice.
    ui::DataGrid* top = tool->SSDBGrid1(0);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    const struct {
        const char* choice;
        const char* caption;
        // The number of the choice's own columns. The plot column comes on top, hence the + 1
        // below: 21 captions for "Wildlife".
        int fields;
        const char* species;
    } choices[] = {{"Wildlife", "Wildlife Habitat", 20, "WildlifeSpecies"},
                   {"Wildlife Use", "Wildlife Use", 16, "UseSpecies"},
                   {"Wildlife Management", "Wildlife Management", 7, "ManagementSpecies"}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.choice);
        pick(tool, QString::fromLatin1(c.choice));
        ASSERT_TRUE(top->isVisible() && bottom->isVisible());
        EXPECT_EQ(top->caption(), "Wildlife");
        // G1 is missing, as ground inspection plots are not listed.
        EXPECT_EQ(columnTexts(top, "PlotNumber"), (QStringList{"P1", "P3"}));
        EXPECT_EQ(bottom->caption(), c.caption);
        const QStringList shown = shownCaptions(bottom);
        // This has to stop the test on a mismatch, since the next lines index into the list.
        ASSERT_EQ(shown.size(), c.fields + 1);
        EXPECT_EQ(shown[0], "Plot Number");
        EXPECT_EQ(shown[1], c.species);
        // "PlotNumber" without a blank is a different caption from the "Plot Number" shown first.
        // The other names are keys and comment fields that the user does not edit here.
        for (const QString never : {"PlotNumber", "PlotID", "PlotTypeComments", "ContextComments", "CommentsFlag",
                                     "WildHabListID", "WildHabUseID", "WildHabManageID", "EUComments"})
            EXPECT_FALSE(shown.contains(never)) << never.toStdString();
    }

    // A new evidence-of-use row for P3, its species typed with blanks.
    pick(tool, QStringLiteral("Wildlife Use"));
    // The blanks and small letters must be gone once stored, giving "MODE", and the plot number P3
    // must be turned into PlotID 3.
    addRow(bottom, {{"Plot Number", "P3"}, {"UseSpecies", " mode "}});
    ASSERT_TRUE(bottom->updateRow());
    EXPECT_EQ(scalar("SELECT UseSpecies || ' ' || PlotID FROM tblWildlifeHabitatUse").toString(), "MODE 3");

    // Editing a rating keeps its comments and plot; G1's rows are not listed.
    pick(tool, QStringLiteral("Wildlife"));
    // Two wildlife rows are stored, but GIBIRD belongs to G1, which leaves only MODE.
    ASSERT_EQ(bottom->rows(), 1);
    EXPECT_EQ(bottom->column("Plot Number")->cellText(0), "P1");
    typeCell(bottom, 0, "HabitatUse", "R");
    ASSERT_TRUE(bottom->updateRow());
    // In SQL, joining with a null gives null, so one lost comment or key would empty the whole
    // text. Read in order it is R, plot 1, the two comments and the flag -1.
    EXPECT_EQ(scalar("SELECT HabitatUse || PlotID || PlotTypeComments || ContextComments || CommentsFlag "
                     "FROM tblWildlifeHabitatList WHERE WildlifeSpecies = 'MODE'")
                  .toString(),
              "R1kept notecontext note-1");
}

TEST_F(GridChoicesTest, WildlifeSwitchOnStopsAllThreeChoices)
{
    startWithProject();
    // The switch is set before the tool opens and the choices are picked.
    setSwitch("Wildlife", true);
    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    for (const char* choice : {"Wildlife", "Wildlife Use", "Wildlife Management"}) {
        SCOPED_TRACE(choice);
        ui::TestScript script;
        // The answer has to be waiting before the pick, because the message box is modal and would
        // hold up the call.
        script.answerMsgBox(ui::vbNo);
        pick(tool, QString::fromLatin1(choice));
        // The script is made anew for each choice, so exactly one box per choice is counted.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Data Validation");
        EXPECT_FALSE(tool->SSDBGrid1(1)->isVisible());
    }
}

TEST_F(GridChoicesTest, SiteIndexProjectOpensTheWildlifeChoicesWithoutAQuestion)
{
    // ProjectType 1 is what sets this project apart from the one in the test above; the same
    // switch is on in both.
    open()->execute("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (8, 'Siq', 1)");
    open()->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (9, 8, 'S1', 0)");
    startWithProject(QStringLiteral("Siq"));
    setSwitch("Wildlife", true);
    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    for (const char* choice : {"Wildlife", "Wildlife Use", "Wildlife Management"}) {
        SCOPED_TRACE(choice);
        ui::TestScript script;
        // No answer is prepared, since no box may come up.
        pick(tool, QString::fromLatin1(choice));
        EXPECT_TRUE(script.shown().empty());
        EXPECT_TRUE(tool->SSDBGrid1(1)->isVisible());
    }
}

TEST_F(GridChoicesTest, VegetationShowsLayersInFieldFormNotationAndWritesBackOnlyEdits)
{
    tools::frmTable* tool = vegetationTool();
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_TRUE(bottom->isVisible());
    EXPECT_EQ(tool->SSDBGrid1(0)->caption(), "Vegetation - Main");
    EXPECT_EQ(shownCaptions(bottom), (QStringList{"PlotNumber", "Layer", "Species", "Cover"}));
    // P1 gives FD and MOSS, P3 gives SAL. The herb of G1 and the empty layer of P3 do not appear.
    EXPECT_EQ(columnTexts(bottom, "PlotNumber"), (QStringList{"P1", "P1", "P3"}));
    EXPECT_EQ(columnTexts(bottom, "Layer"), (QStringList{"A1", "C", "B1"}));
    ASSERT_EQ(bottom->column("Layer")->dropDown(), tool->SSDBDropDown2());
    EXPECT_EQ(tool->SSDBDropDown2()->rows(), 9);

    // "&Main Menu" with no edit: every key, cover and attribute as it was.
    const QStringList before = vegetation();
    // Alt+M is the shortcut that the ampersand in the caption defines, so the button is used as
    // from the keyboard.
    QTest::keyClick(tool->cmdMainMenu(), Qt::Key_M, Qt::AltModifier);
    // The tool may be hidden only after the key press has returned, so the test waits for it
    // before it reads the tables.
    ASSERT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
    EXPECT_EQ(vegetation(), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegExtraInfo WHERE VegSpeciesID = 100").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegLayer").toInt(), 5) << "layers without species stay";

    // B1 to Total_B, a row deleted, a row added for P3; all at "&Main Menu".
    tool = openTool();
    pick(tool, QStringLiteral("Vegetation"));
    // The grid is fetched again, as the tool was closed and opened in between.
    bottom = tool->SSDBGrid1(1);
    // Row 2 is SAL of P3, after the two rows of P1.
    typeCell(bottom, 2, "Layer", "Total_B");
    addRow(bottom, {{"PlotNumber", "P3"}, {"Layer", "D"}, {"Species", "O'K"}, {"Cover", "0.5"}});
    ASSERT_TRUE(bottom->updateRow());
    // Row 1 is MOSS of P1, stored under key 101.
    bottom->setRow(1);
    bottom->selectRow(1);
    {
        // Deleting asks first, so the Yes is queued beforehand. The block ends the script before
        // the main menu is used.
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        bottom->deleteSelectedRows();
    }
    // updateRow() and the deletion have so far changed the work table only.
    EXPECT_EQ(vegetation(), before) << "nothing is stored before \"&Main Menu\"";
    QTest::keyClick(tool->cmdMainMenu(), Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
    EXPECT_EQ(scalar("SELECT l.Layer FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                     "WHERE s.VegSpeciesID = 102")
                  .toString(),
              "B")
        << "SAL keeps its key under the shrub total";
    // A query without a row gives a null value, so null here means that key 101 no longer exists.
    EXPECT_TRUE(scalar("SELECT 1 FROM tblVegSpecies WHERE VegSpeciesID = 101").isNull()) << "MOSS deleted";
    // The shown layer "D" is stored as "7", a layer P3 already had without species.
    EXPECT_EQ(scalar("SELECT s.Cover FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
                     "WHERE l.PlotID = 3 AND l.Layer = '7' AND s.Species = 'O''K'")
                  .toDouble(),
              0.5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegExtraInfo WHERE VegSpeciesID = 100").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'TableEntryVeg%'").toInt(), 0);

    // The strata covers of the top grid are stored row by row at once.
    tool = openTool();
    pick(tool, QStringLiteral("Vegetation"));
    // Row 1 of the top grid is P3, PlotID 3. Unlike the vegetation rows below it, this needs no
    // "&Main Menu" to be stored.
    typeCell(tool->SSDBGrid1(0), 1, "StrataCoverTree", "35");
    ASSERT_TRUE(tool->SSDBGrid1(0)->updateRow());
    EXPECT_EQ(scalar("SELECT StrataCoverTree FROM tblPlotData WHERE PlotID = 3").toInt(), 35);

    // Vegetation picked again over an edit: the edit is stored, then the rows are read afresh.
    bottom = tool->SSDBGrid1(1);
    // The row is deliberately not left or updated: picking the choice again has to write the
    // pending cell itself before the rows are reloaded.
    typeCell(bottom, 0, "Cover", "31");
    pick(tool, QStringLiteral("Vegetation"));
    EXPECT_EQ(scalar("SELECT Cover FROM tblVegSpecies WHERE VegSpeciesID = 100").toInt(), 31);
    EXPECT_EQ(columnTexts(tool->SSDBGrid1(1), "Cover").value(0), "31");
}

TEST_F(GridChoicesTest, VegetationRowChecks)
{
    tools::frmTable* tool = vegetationTool();
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    // A cover is refused as the vegetation form refuses it, with its words.
    const QString aboveZero = "Please limit your entry to a number greater than zero.";
    const QString numeric = "Please limit your entry to numeric characters.";
    const QString coverRange = "Please limit your entry for Cover to numbers from 0 to 100.";
    // The cases run in order on one grid, and accepted rows stay. FD is refused in A1, where P1
    // has it, but taken in A2. Zero has a message of its own, 0.5 passes, 100 is the highest cover
    // accepted, and "1e2" counts as not numeric although its value would be 100.
    const struct {
        const char* layer;
        const char* species;
        const char* cover;
        QString message;  // empty: the row is written
    } rows[] = {
        {"", "PL", "5", "The 'Layer' column must contain a value."},
        {"A2", "PL", "0", aboveZero},
        {"A2", "PL", "x", numeric},
        {"A2", "PL", "-5", coverRange},
        {"A2", "PL", "1e2", numeric},
        {"A1", "FD", "5",
         "The species \"FD\" is already entered for layer A1 in plot P1.\n\n"
         "Only one instance of a species is allowed per layer per plot."},
        {"A2", "FD", "0.5", ""},
        {"A3", "PL", "120", coverRange},
        {"A3", "PL", "100", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.layer) + " " + r.species + " " + r.cover);
        // Tab out of the last cell leaves the row, which writes it.
        ui::TestScript script;
        // An answer is queued only where a box is expected; an accepted row must show none.
        if (!r.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        addRow(bottom, {{"PlotNumber", "P1"}, {"Layer", r.layer}, {"Species", r.species}, {"Cover", r.cover}});
        // A refused row is still pending, a written one is not.
        EXPECT_EQ(bottom->dataChanged(), !r.message.isEmpty());
        if (!r.message.isEmpty()) {
            // Checked first, because the next line reads the first box.
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, r.message);
            EXPECT_EQ(bottom->column("Species")->text(), r.species) << "the row keeps its entries";
            // Drops the refused entries, so that the next case starts on an empty new-row line.
            bottom->cancelUpdate();
        }
    }

    // A layer outside the nine is not in the list.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(bottom, 0, "Layer", "A7");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Value was not found in the list!");
        // The refused layer is taken back before the test types into another row, since leaving
        // this row would try to write it.
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }

    // P1 picked in another row; the cover of P3's row changed: it stays on P3.
    const int p3Row = columnTexts(bottom, "PlotNumber").indexOf("P3");
    ASSERT_GE(p3Row, 0);
    typeCell(bottom, p3Row, "Cover", "7");
    ASSERT_TRUE(bottom->updateRow());
    EXPECT_EQ(bottom->column("PlotNumber")->cellText(p3Row), "P3");
    QTest::keyClick(tool->cmdMainMenu(), Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
    // SAL is found by its key, so "3 7" proves both that it stayed on plot 3 and that it got the
    // new cover.
    EXPECT_EQ(scalar("SELECT l.PlotID || ' ' || s.Cover FROM tblVegSpecies s JOIN tblVegLayer l "
                     "ON l.VegLayerID = s.VegLayerID WHERE s.VegSpeciesID = 102")
                  .toString(),
              "3 7");
}

TEST_F(GridChoicesTest, RefusedWriteBackKeepsTheToolUpWithItsEdits)
{
    tools::frmTable* tool = vegetationTool();
    ASSERT_NE(tool, nullptr);
    // A rule of the open connection: a file holding it would not be opened.
    gUserDatabase->execute("CREATE TEMP TRIGGER refuse_sal BEFORE UPDATE ON main.tblVegSpecies WHEN NEW.Cover = 66"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    const QStringList before = vegetation();
    // Two edits: 44 on FD would be accepted, 66 on SAL is refused. Moving to the second row writes
    // the first, and updateRow() writes the second, both into the work table.
    typeCell(bottom, 0, "Cover", "44");
    typeCell(bottom, 2, "Cover", "66");
    ASSERT_TRUE(bottom->updateRow());
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(tool->cmdMainMenu(), Qt::Key_M, Qt::AltModifier);
        // Waits for the message box, not for the tool to hide, as a refused write-back leaves it
        // open.
        ASSERT_TRUE(waitFor([&script] { return !script.shown().empty(); }, QStringLiteral("the refusal reported")));
        EXPECT_TRUE(script.shown()[0].text.contains("could not be stored"));
    }
    EXPECT_TRUE(tool->isVisible()) << "the tool stays in front";
    // The cover of 44 is not stored either: the write-back succeeds or fails as a whole.
    EXPECT_EQ(vegetation(), before);
    // The grid still shows both edits, with the 2 of MOSS untouched between them, so the user can
    // try again.
    EXPECT_EQ(columnTexts(bottom, "Cover"), (QStringList{"44", "2", "66"}));

    // Once the database takes them, the same edits are stored.
    gUserDatabase->execute("DROP TRIGGER temp.refuse_sal");
    QApplication::setActiveWindow(main.get());  // the window system's part after the box
    QTest::keyClick(tool->cmdMainMenu(), Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
    // The inner query sorts by key, so the text reads FD's cover 44 first and then SAL's 66.
    EXPECT_EQ(scalar("SELECT group_concat(Cover, ' ') FROM (SELECT Cover FROM tblVegSpecies "
                     "WHERE VegSpeciesID IN (100, 102) ORDER BY VegSpeciesID)")
                  .toString(),
              "44 66");
}

TEST_F(GridChoicesTest, EditsAreStoredAtExitAndNeverWrittenIntoAnotherProject)
{
    open()->execute("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (8, 'Beta', 0)");
    // Beta's plot is also called P1 but has key 9. Writing back by plot number instead of key
    // could put Alpha's rows here.
    open()->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (9, 8, 'P1', 0)");
    tools::frmTable* tool = vegetationTool();
    ASSERT_NE(tool, nullptr);
    typeCell(tool->SSDBGrid1(1), 0, "Cover", "12");
    ASSERT_TRUE(tool->SSDBGrid1(1)->updateRow());

    // Another project: Alpha's edit is stored in Alpha, nothing goes to Beta.
    ASSERT_NO_FATAL_FAILURE(openProject(QStringLiteral("Beta")));
    EXPECT_EQ(scalar("SELECT Cover FROM tblVegSpecies WHERE VegSpeciesID = 100").toDouble(), 12.0);
    // Beta has no layer row yet, so a single one would show that something of Alpha's went astray.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegLayer WHERE PlotID = 9").toInt(), 0);

    // Beta's own edit, unwritten when the program ends, is stored.
    open()->execute("INSERT INTO tblVegLayer (VegLayerID, PlotID, Layer) VALUES (20, 9, '6')");
    open()->execute("INSERT INTO tblVegSpecies (VegSpeciesID, VegLayerID, Species, Cover) VALUES (200, 20, 'HERB', 1)");
    tool = openTool();
    ASSERT_NE(tool, nullptr);
    pick(tool, QStringLiteral("Vegetation"));
    ASSERT_EQ(tool->SSDBGrid1(1)->rows(), 1);
    // The cell is left pending without updateRow(), so the exit has to finish the row as well as
    // write the work table back.
    typeCell(tool->SSDBGrid1(1), 0, "Cover", "9");
    main->mnuExit()->trigger();
    EXPECT_EQ(scalar("SELECT Cover FROM tblVegSpecies WHERE VegSpeciesID = 200").toDouble(), 9.0);
    // Still 12 from the project change: the write-back at exit concerns Beta's rows only.
    EXPECT_EQ(scalar("SELECT Cover FROM tblVegSpecies WHERE VegSpeciesID = 100").toDouble(), 12.0);
}

TEST_F(GridChoicesTest, CodeListTablesInTheTopGridReachTheSystemDatabase)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    // The top grid is hidden by the user first. A code list is shown in that grid, so the choice
    // has to show it all the same.
    tool->chkHideTopGrid()->setChecked(true);
    pick(tool, QStringLiteral("Table Of Lists Soil"));
    ui::DataGrid* top = tool->SSDBGrid1(0);
    ASSERT_TRUE(top->isVisible());
    EXPECT_FALSE(tool->SSDBGrid1(1)->isVisible());
    EXPECT_FALSE(tool->chkHideTopGrid()->isEnabled());
    // The box is disabled but keeps its tick, so the user's setting is not lost.
    EXPECT_TRUE(tool->chkHideTopGrid()->isChecked());
    EXPECT_EQ(top->caption(), "Table Of Lists Soil");
    // The count before any change; it is also the index of the new-row line, and the later counts
    // are measured from it.
    const int rows = gSystemDatabase->scalar("SELECT COUNT(*) FROM USysTableOfListsSoil").toInt();
    EXPECT_EQ(top->rows(), rows);
    EXPECT_EQ(top->columnCount(), int(gSystemDatabase->fields("USysTableOfListsSoil").size()));

    // Too long for its column: the size message naming the field.
    const auto fields = gSystemDatabase->fields("USysTableOfListsSoil");
    // The columns are chosen by type and size, not by name, so the test does not depend on the
    // table's layout. A size below 20 keeps the overlong text short.
    QString textField, numberField;
    int size = 0;
    for (const db::FieldInfo& f : fields) {
        if (textField.isEmpty() && f.type == db::dbText && f.size > 0 && f.size < 20) {
            textField = f.name;
            size = f.size;
        }
        // Key columns are passed over, because the test later empties this field.
        if (numberField.isEmpty() && db::isNumericType(f.type) && !f.primaryKey)
            numberField = f.name;
    }
    ASSERT_FALSE(textField.isEmpty());
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // One character more than fits: a column of size 10 would get 11.
        typeCell(top, rows, textField, QString(size + 1, QLatin1Char('X')));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("Please limit your entry for " + textField));
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    // A row added is in the system database.
    typeCell(top, rows, textField, "O'K");
    ASSERT_TRUE(top->updateRow());
    EXPECT_EQ(gSystemDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM USysTableOfListsSoil WHERE %1 = 'O''K'")
                                          .arg(textField))
                  .toInt(),
              1);
    // This part runs only if the table has a numeric column that is not a key. Index rows now
    // means the O'K row just stored.
    if (!numberField.isEmpty()) {
        typeCell(top, rows, numberField, "");
        ASSERT_TRUE(top->updateRow());
        EXPECT_EQ(gSystemDatabase->scalar(QStringLiteral("SELECT %1 FROM USysTableOfListsSoil WHERE %2 = 'O''K'")
                                              .arg(numberField, textField))
                      .toString(),
                  "0")
            << "an emptied number is stored as 0";
    }
    // Deleting is refused.
    top->setRow(0);
    top->selectRow(0);
    top->deleteSelectedRows();
    EXPECT_EQ(gSystemDatabase->scalar("SELECT COUNT(*) FROM USysTableOfListsSoil").toInt(), rows + 1);
    // The same table again reads it afresh.
    gSystemDatabase->execute(QStringLiteral("INSERT INTO USysTableOfListsSoil (%1) VALUES ('NEW')").arg(textField));
    pick(tool, QStringLiteral("Table Of Lists Soil"));
    EXPECT_EQ(top->rows(), rows + 2);
}

}  // namespace

}  // namespace kalto::test
