// The Table Entry Tool is a second way to change the forms' rows: its cells
// refuse what the forms refuse, with the forms' words; it derives what the
// forms derive with their own functions; and shown again it works on what
// the forms stored meanwhile, never over it.
#include "TableEntryFixture.h"

#include "forms/trees/WoodyDebrisVolume.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/FieldChecks.h"
#include "support/DefaultLocale.h"
#include "support/ModalDialog.h"
#include "tools/TableEntryTool.h"

#include <QLineEdit>
#include <QPushButton>

namespace kalto::test {

namespace {

class FormAgreement : public TableEntryTest {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        const db::DatabasePtr db = open();
        db->execute("INSERT INTO tblMineralHorizons (MinHrzID, PlotID, Horizon) VALUES (40, 1, 'Bm')");
        db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES (10, 1, 1, 20), "
                    "(11, 3, 1, 30)");
        db->execute("INSERT INTO tblVegLayer (VegLayerID, PlotID, Layer) VALUES (10, 1, '6'), (11, 1, '7')");
        db->execute("INSERT INTO tblVegSpecies (VegSpeciesID, VegLayerID, Species, Cover) VALUES "
                    "(100, 10, 'FD', 30), (101, 10, 'EPILANG', 4), (102, 11, 'MOSS', 2)");
    }

    // "&Main Menu" without taking the focus from the grid (as its access key).
    void mainMenu(tools::frmTable* tool)
    {
        tool->cmdMainMenu()->click();
        EXPECT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool hidden")));
    }

    // What the forms' own check says of the text for the column's field.
    static QString formsMessage(const ui::GridColumn* column, const QString& text)
    {
        db::FieldInfo field = *column->fieldInfo();
        field.name = column->caption();
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        const CellCheck verdict = CheckGridCellEntry(field, text);
        return verdict.rejected && !script.shown().empty() ? script.shown()[0].text : QString();
    }

    static QString editorText(const ui::DataGrid* grid)
    {
        const auto* edit = qobject_cast<QLineEdit*>(grid->cellEditor());
        return edit ? edit->text() : QStringLiteral("<no editor>");
    }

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
};

}  // namespace

TEST_F(FormAgreement, CellsRefuseWhatTheFormsRefuseWithTheirWordsAndKeepTheEntry)
{
    const struct {
        const char* choice;
        const char* column;
        const char* typed;
    } cases[] = {
        {"Site", "Aspect", "500"},
        {"Site", "LatitudeMinute", "75"},
        {"Site", "UTMZone", "12.5"},
        {"Site", "Elevation", "inf"},
        {"Site", "Elevation", "nan"},
        {"Site", "Elevation", "1,234"},
        {"Mineral Horizons", "PercentCoarseFragsGravel", "150"},
        {"Mineral Horizons", "PercentCoarseFragsGravel", "12.7"},
    };
    tools::frmTable* tool = toolOn(QStringLiteral("Site"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        if (tool->choiceText() != QString::fromLatin1(c.choice))
            pick(tool, QString::fromLatin1(c.choice));
        const ui::GridColumn* column = grid->column(QString::fromLatin1(c.column));
        ASSERT_NE(column, nullptr);
        const QString expected = formsMessage(column, QString::fromLatin1(c.typed));
        ASSERT_FALSE(expected.isEmpty()) << "the forms refuse it";
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, 0, QString::fromLatin1(c.column), QString::fromLatin1(c.typed));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, expected);
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(editorText(grid), QString::fromLatin1(c.typed)) << "the entry stays in its cell";
        keyIn(Qt::Key_Escape);
        keyIn(Qt::Key_Escape);
    }
    EXPECT_TRUE(scalar("SELECT Aspect FROM tblPlotData WHERE PlotID = 1").isNull());
    EXPECT_TRUE(scalar("SELECT PercentCoarseFragsGravel FROM tblMineralHorizons WHERE MinHrzID = 40").isNull());
}

TEST_F(FormAgreement, ACommaDecimalIsTakenAtTheCellUnderAGermanLocale)
{
    DefaultLocale german{QLocale(QLocale::German, QLocale::Germany)};
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ui::TestScript script;
    typeCell(bottom, 0, QStringLiteral("DBH"), QStringLiteral("2,5"));
    EXPECT_TRUE(bottom->updateRow());
    EXPECT_TRUE(script.shown().empty());
    EXPECT_DOUBLE_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 2.5);
}

TEST_F(FormAgreement, TheObservedLineLengthFollowsBothTransects)
{
    tools::frmTable* tool = toolOn(QStringLiteral("CWD"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* top = tool->SSDBGrid1(0);
    EXPECT_FALSE(top->column(QStringLiteral("TotalLineLengthObserved"))->editable()) << "worked out, never typed";
    typeCell(top, 0, QStringLiteral("T1LineLengthObserved1"), QStringLiteral("20.5"));
    typeCell(top, 0, QStringLiteral("T2LineLengthObserved1"), QStringLiteral("27.3"));
    ASSERT_TRUE(top->updateRow());
    EXPECT_EQ(scalar("SELECT TotalLineLengthObserved FROM tblPlotData WHERE PlotID = 1").toString(),
              *trees::ObservedLineLengthTotal(QStringLiteral("20.5"), QStringLiteral("27.3")));
    EXPECT_EQ(*trees::ObservedLineLengthTotal(QStringLiteral("20.5"), QStringLiteral("27.3")), "47.8");
    // The same pieces of "CWD Pile" share the plot rows and the rule.
    pick(tool, QStringLiteral("CWD Pile"));
    typeCell(top, 0, QStringLiteral("T2LineLengthObserved1"), QStringLiteral("9.5"));
    ASSERT_TRUE(top->updateRow());
    EXPECT_EQ(scalar("SELECT TotalLineLengthObserved FROM tblPlotData WHERE PlotID = 1").toString(), "30");
}

TEST_F(FormAgreement, SpeciesCodesAreStoredAsTheVegetationFormStoresThem)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Vegetation"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    int row = bottom->rows();
    typeCell(bottom, row, QStringLiteral("PlotNumber"), QStringLiteral("P1"));
    typeCell(bottom, row, QStringLiteral("Layer"), QStringLiteral("C"));
    typeCell(bottom, row, QStringLiteral("Species"), QStringLiteral(" pl "));
    typeCell(bottom, row, QStringLiteral("Cover"), QStringLiteral("5"));
    ASSERT_FALSE(bottom->dataChanged()) << "the row was written";
    {
        // "fd " beside "FD" in the same layer is the same species.
        row = bottom->rows();
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(bottom, row, QStringLiteral("PlotNumber"), QStringLiteral("P1"));
        typeCell(bottom, row, QStringLiteral("Layer"), QStringLiteral("C"));
        typeCell(bottom, row, QStringLiteral("Species"), QStringLiteral("fd "));
        typeCell(bottom, row, QStringLiteral("Cover"), QStringLiteral("3"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The species \"FD\" is already entered for layer C in plot P1.\n\n"
                                          "Only one instance of a species is allowed per layer per plot.");
        bottom->cancelUpdate();
    }
    mainMenu(tool);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegSpecies WHERE Species = 'PL' AND VegLayerID = 10").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblVegSpecies WHERE VegLayerID = 10").toInt(), 3);
}

// The forms change a plot's rows while the tool is hidden: shown again, the
// tool shows the forms' rows, and its edits keep the forms' changes.
TEST_F(FormAgreement, ShownAgainTheToolWorksOnWhatTheFormsStored)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Vegetation"));
    ASSERT_NE(tool, nullptr);
    mainMenu(tool);
    const db::DatabasePtr db = open();
    db->execute("DELETE FROM tblVegSpecies WHERE VegSpeciesID = 101");
    db->execute("UPDATE tblVegSpecies SET Species = 'MOSSX' WHERE VegSpeciesID = 102");
    db->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (4, 7, 'P4', 0)");

    tool = openTool();
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_TRUE(bottom->isVisible());
    EXPECT_EQ(columnTexts(bottom, QStringLiteral("Species")), (QStringList{"FD", "MOSSX"}));
    EXPECT_TRUE(tool->SSDBDropDown1()->isItemInList(QStringLiteral("P4"))) << "a plot added meanwhile is offered";
    typeCell(bottom, 0, QStringLiteral("Cover"), QStringLiteral("31"));
    typeCell(bottom, 1, QStringLiteral("Cover"), QStringLiteral("3"));
    mainMenu(tool);
    EXPECT_EQ(vegetation(), (QStringList{"100 1 6 FD 31", "102 1 7 MOSSX 3"}));
}

TEST_F(FormAgreement, ShownAgainATreeTakesTheSlopeReadingsTheFormStored)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    mainMenu(tool);
    // As the mensuration form stores them: the readings and what it worked out.
    open()->execute("UPDATE tblMensuration SET SlopeDistance = 20, HorizontalDistance = 20, SlopeTop = 60, "
                    "SlopeBottom = -10, Height = 14, Height2DBH = 1.3, TotalHtCalc = 15.3 WHERE MensurationID = 10");
    tool = openTool();
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_EQ(bottom->rowKey(0), 10);
    typeCell(bottom, 0, QStringLiteral("SlopeTop"), QStringLiteral("55"));
    ASSERT_TRUE(bottom->updateRow());
    EXPECT_GT(scalar("SELECT Height FROM tblMensuration WHERE MensurationID = 10").toDouble(), 0.0);
    EXPECT_GT(scalar("SELECT TotalHtCalc FROM tblMensuration WHERE MensurationID = 10").toDouble(), 0.0);
    EXPECT_EQ(scalar("SELECT SlopeDistance FROM tblMensuration WHERE MensurationID = 10").toDouble(), 20.0);
}

TEST_F(FormAgreement, ShownAgainTheValidationGateAsksAgain)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->SSDBGrid1(1)->isVisible());
    mainMenu(tool);
    setSwitch(QStringLiteral("Mensuration"), true);
    ui::TestScript script;
    script.answerMsgBox(ui::vbNo);
    tool = openTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, "Data Validation");
    EXPECT_FALSE(tool->SSDBGrid1(1)->isVisible()) << "nothing to type into while the form's validation is ON";
    EXPECT_EQ(tool->lblValidation()->text(), "ON");
}

// Another window changes a stored row after the tool read it: the tool's
// write-back refuses, names plot and species, and keeps its entry; storing
// again is then the user's choice.
TEST_F(FormAgreement, AWriteBackNeverWritesOverARowChangedSinceItWasRead)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Vegetation"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_EQ(columnTexts(bottom, QStringLiteral("Species")), (QStringList{"FD", "EPILANG", "MOSS"}));
    typeCell(bottom, 0, QStringLiteral("Cover"), QStringLiteral("33"));
    ASSERT_TRUE(bottom->updateRow());
    open()->execute("UPDATE tblVegSpecies SET Species = 'FDC' WHERE VegSpeciesID = 100");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        tool->cmdMainMenu()->click();
        ASSERT_TRUE(waitFor([&script] { return !script.shown().empty(); }, QStringLiteral("the refusal reported")));
        EXPECT_TRUE(script.shown()[0].text.contains("\"FD\" of plot P1")) << script.shown()[0].text.toStdString();
    }
    EXPECT_TRUE(tool->isVisible()) << "the tool stays with its entry";
    EXPECT_EQ(bottom->column(QStringLiteral("Cover"))->cellText(0), "33");
    EXPECT_EQ(scalar("SELECT Species || ' ' || Cover FROM tblVegSpecies WHERE VegSpeciesID = 100").toString(), "FDC 30");
    // Told, the user stores the entry again.
    mainMenu(tool);
    EXPECT_EQ(scalar("SELECT Species || ' ' || Cover FROM tblVegSpecies WHERE VegSpeciesID = 100").toString(), "FD 33");
}

// The same for the rows the grids write straight into their tables.
TEST_F(FormAgreement, AGridRowChangedSinceItWasReadIsNotWrittenOver)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    ASSERT_EQ(bottom->rowKey(0), 10);
    typeCell(bottom, 0, QStringLiteral("Height2DBH"), QStringLiteral("1.3"));
    // Another window stores the tree while the row is being typed.
    open()->execute("UPDATE tblMensuration SET DBH = 22 WHERE MensurationID = 10");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        EXPECT_FALSE(bottom->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The row of plot P1 in \"Mensuration - Sub\" was changed"))
            << script.shown()[0].text.toStdString();
    }
    EXPECT_TRUE(bottom->dataChanged()) << "the entry stays";
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 22.0);
    EXPECT_TRUE(scalar("SELECT Height2DBH FROM tblMensuration WHERE MensurationID = 10").isNull());
    // Dropped with Esc, the table chosen again shows the stored row to edit.
    bottom->cancelUpdate();
    pick(tool, QStringLiteral("Mensuration"));
    typeCell(bottom, 0, QStringLiteral("Height2DBH"), QStringLiteral("1.3"));
    EXPECT_TRUE(bottom->updateRow());
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 22.0);
    EXPECT_NEAR(scalar("SELECT Height2DBH FROM tblMensuration WHERE MensurationID = 10").toDouble(), 1.3, 1e-6);
}

}  // namespace kalto::test
