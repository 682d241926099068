// The Soil form's horizon grids driven like a user: new horizons belong to
// the plot shown, the roots rule, the coarse-fragment total, the list checks,
// comments through the notes window, the pH method from the "pH" headers and
// the organic grid's sort order.

#include "soil_form_fixture.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/OptionSet.h"
#include "projects/ProjectEditing.h"
#include "shell/Globals.h"
#include "shell/NotesForm.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using soil::Horizons;

namespace {

const QString kMineral = QStringLiteral("tblMineralHorizons");
const QString kOrganic = QStringLiteral("tblOrganicHorizons");

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace

// A horizon typed on the new-row line of either grid is stored with the plot
// shown, without the user entering it.
TEST_F(SoilFormTest, NewHorizonIsStoredWithThePlotShown)
{
    ASSERT_TRUE(openSoil());
    showPlot("P03");
    for (Horizons which : {Horizons::Mineral, Horizons::Organic}) {
        ui::DataGrid* grid = soil->grid(which);
        ASSERT_EQ(grid->rows(), 0);
        typeInCell(grid, 0, "Horizon", "Bm");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        type("12");
        focus(soil->txtSurveyor());  // the grid loses the focus: the row is written
    }
    EXPECT_EQ(horizon(kMineral, "P03", "Bm", "DepthUpper").toDouble(), 12);
    EXPECT_EQ(horizon(kOrganic, "P03", "Bm", "DepthUpper").toDouble(), 12);
    EXPECT_EQ(horizonCount(kMineral, "P03"), 1);
    EXPECT_EQ(horizonCount(kOrganic, "P03"), 1);

    // The next plot shows its own horizons; coming back shows these.
    click(soil->cmdMoveNext());
    EXPECT_EQ(soil->grid(1)->rows(), 0);
    click(soil->cmdMovePrevious());
    ASSERT_EQ(soil->grid(1)->rows(), 1);
    EXPECT_EQ(soil->grid(1)->cellText(0, 1), "Bm");
}

// A pair of root abundances needs a pair of sizes and the other way round,
// whichever was typed last; an abundance of X makes the size "-".
TEST_F(SoilFormTest, RootAbundanceAndSizeAgree)
{
    ASSERT_TRUE(openSoil());
    ui::DataGrid* grid = soil->grid(Horizons::Mineral);
    struct Case {
        const char* first;  // column typed first, then the other
        const char* firstValue;
        const char* secondValue;  // "" leaves the other empty
        bool refused;             // the second entry
        const char* size;         // the row's size after both
    };
    const Case cases[] = {
        {"RootsAbundance", "F/P", "M", true, ""},
        {"RootsSize", "M", "F/P", true, "M"},
        {"RootsAbundance", "F/P", "", false, ""},
        {"RootsAbundance", "F", "V/F", true, ""},
        {"RootsSize", "V/F", "", false, "V/F"},
        {"RootsAbundance", "F/P", "V/F", false, "V/F"},
        {"RootsSize", "M", "X", false, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.firstValue + " " + c.secondValue);
        const QString first = QString::fromLatin1(c.first);
        const QString second = first == u"RootsAbundance" ? QStringLiteral("RootsSize") : QStringLiteral("RootsAbundance");
        typeInCell(grid, 0, first, QString::fromLatin1(c.firstValue));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (*c.secondValue) {
            typeInCell(grid, 0, second, QString::fromLatin1(c.secondValue));
            ui::TestScript script;
            if (c.refused)
                script.answerMsgBox(ui::vbOK);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (c.refused) {
                ASSERT_EQ(script.shown().size(), 1u);
                EXPECT_EQ(script.shown()[0].text,
                          "If 2 Root Abundance codes have been selected then 2 Root Size codes are required.");
                EXPECT_EQ(script.shown()[0].title, ui::kAppTitle);
                EXPECT_EQ(script.shown()[0].icon, 0);
                EXPECT_NE(grid->cellEditor(), nullptr) << "the user stays in the cell";
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        }
        EXPECT_EQ(grid->column("RootsSize")->text(), c.size);
        // Esc gives the row's changes up for the next case.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        grid->cancelUpdate();
    }
    EXPECT_TRUE(isNull(horizon(kMineral, "P01", "Ae", "RootsAbundance")));

    // "x" in small letters is the code "X" of the list, with its rule.
    typeInCell(grid, 0, "RootsAbundance", "x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(grid->column("RootsAbundance")->text(), "X");
    EXPECT_EQ(grid->column("RootsSize")->text(), "-");
}

// The total of coarse fragments follows every change of its three parts; an
// empty part counts nothing and no parts at all leave no total.
TEST_F(SoilFormTest, CoarseFragmentTotalFollowsItsParts)
{
    ASSERT_TRUE(openSoil());
    ui::DataGrid* grid = soil->grid(Horizons::Mineral);
    typeInCell(grid, 0, "PercentCoarseFragsGravel", "10");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type("5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type("0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid->column("PercentCoarseFragsTotal")->text(), "15");

    typeInCell(grid, 0, "PercentCoarseFragsCobbles", "");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid->column("PercentCoarseFragsTotal")->text(), "10");
    focus(soil->txtSurveyor());
    EXPECT_EQ(horizon(kMineral, "P01", "Ae", "PercentCoarseFragsTotal").toInt(), 10);
    EXPECT_TRUE(isNull(horizon(kMineral, "P01", "Ae", "PercentCoarseFragsCobbles")));

    // A total typed by hand stands until a part changes again.
    typeInCell(grid, 1, "PercentCoarseFragsTotal", "50");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    focus(soil->txtSurveyor());
    EXPECT_EQ(horizon(kMineral, "P01", "Bf", "PercentCoarseFragsTotal").toInt(), 50);
    typeInCell(grid, 1, "PercentCoarseFragsGravel", "");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    focus(soil->txtSurveyor());
    EXPECT_TRUE(isNull(horizon(kMineral, "P01", "Bf", "PercentCoarseFragsTotal")));
}

// Coded columns take only the codes of their drop-down while validation is
// on; a code typed in other letters is the listed code, in its letters.
TEST_F(SoilFormTest, CodedCellsAreCheckedAgainstTheirList)
{
    ASSERT_TRUE(openSoil());
    ui::DataGrid* grid = soil->grid(Horizons::Mineral);
    typeInCell(grid, 0, "Texture", "zil");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_NE(grid->cellEditor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    typeInCell(grid, 0, "Texture", "sil");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QString structureClass = soil->dropDown("ddwn1(7)")->list().cell(1, 1);
    ASSERT_FALSE(structureClass.isEmpty());
    typeInCell(grid, 0, "StructureClass", structureClass);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    focus(soil->txtSurveyor());
    EXPECT_EQ(toolShown.size(), 1);
    EXPECT_EQ(horizon(kMineral, "P01", "Ae", "Texture").toString(), "SiL");
    EXPECT_EQ(horizon(kMineral, "P01", "Ae", "StructureClass").toString(), structureClass);
}

// The Notes button of a horizon edits its comment in the notes window; a
// new horizon is written before its comment is taken.
TEST_F(SoilFormTest, NotesButtonEditsTheHorizonsComment)
{
    ASSERT_TRUE(openSoil());
    ui::DataGrid* grid = soil->grid(Horizons::Organic);
    const int notes = grid->column("NotesButton")->index();
    const auto writeNotes = [](const QString& text) {
        whenModal<NotesForm>([text](NotesForm* window) {
            EXPECT_EQ(window->Text(1)->toPlainText(), "Comment");
            window->Text(0)->setPlainText(text);
            QTest::keyClick(window->Text(0), Qt::Key_Escape);
        });
    };

    // "Ln" has a comment: it is shown for editing, and emptied.
    QString shown;
    whenModal<NotesForm>([&shown](NotesForm* window) {
        shown = window->Text(0)->toPlainText();
        window->Text(0)->clear();
        window->close();
    });
    clickCell(grid, 1, notes);
    EXPECT_EQ(shown, "fresh");
    EXPECT_EQ(grid->column("NotesButton")->text(), "");
    focus(soil->txtSurveyor());
    EXPECT_TRUE(isNull(horizon(kOrganic, "P01", "Ln", "Comment")));

    // A new horizon still being typed.
    typeInCell(grid, 2, "Horizon", "Of");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(horizonCount(kOrganic, "P01"), 2);
    writeNotes("mossy");
    clickCell(grid, 2, notes);
    EXPECT_EQ(horizonCount(kOrganic, "P01"), 3) << "the row was written first";
    EXPECT_EQ(grid->column("NotesButton")->text(), "Y");
    focus(soil->txtSurveyor());
    EXPECT_EQ(horizon(kOrganic, "P01", "Of", "Comment").toString(), "mossy");
    EXPECT_EQ(horizonCount(kOrganic, "P01"), 3);
}

// The "pH" group header and the pH column header open the pH method choice
// of their grid; the choice is stored and shown in the grid's caption.
TEST_F(SoilFormTest, PhHeadersChooseTheGridsPhMethod)
{
    ASSERT_TRUE(openSoil());
    ui::DataGrid* mineral = soil->grid(Horizons::Mineral);
    QString title;
    whenModal<frmProjectEditing>([&title](frmProjectEditing* d) {
        title = d->windowTitle();
        EXPECT_EQ(d->SSDBCombo1()->text(), "C") << "the plot's method";
        d->SSDBCombo1()->lineEdit()->setFocus();
        d->SSDBCombo1()->lineEdit()->selectAll();
        QTest::keyClicks(d->SSDBCombo1()->lineEdit(), "X");
        QTest::mouseClick(d->Command1(), Qt::LeftButton);
    });
    clickGroupHeader(mineral, 8);
    EXPECT_EQ(title, "pH Method for Mineral Horizons/Layers");
    EXPECT_EQ(stored("pHMethodCodeMineral", "P01").toString(), "X");
    EXPECT_TRUE(mineral->caption().endsWith("X  (Click the pH column to change)")) << mineral->caption().toStdString();
    EXPECT_EQ(soil->txtMineralMethod()->toPlainText(), "X");

    ui::DataGrid* organic = soil->grid(Horizons::Organic);
    title.clear();
    whenModal<frmProjectEditing>([&title](frmProjectEditing* d) {
        title = d->windowTitle();
        d->close();
    });
    clickColumnHeader(organic, organic->column("pHOrganic")->index());
    EXPECT_EQ(title, "pH Method for Organic Horizons/Layers");
    EXPECT_TRUE(isNull(stored("pHMethodCodeOrganic", "P01"))) << "closed without a choice";

    // Other headers open nothing.
    clickGroupHeader(mineral, 6);  // "Roots"
    clickColumnHeader(organic, organic->column("RootsAbundance")->index());
    clickColumnHeader(mineral, mineral->column("StructureClass")->index());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(stored("pHMethodCodeMineral", "P01").toString(), "X");
}

// The organic horizons by their upper depth, descending when asked; showing
// a plot puts the order back to ascending.
TEST_F(SoilFormTest, OrganicHorizonsSortByUpperDepth)
{
    gUserDatabase->execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon, DepthUpper) VALUES (?, 'Hi', 9)",
                           {plotId("P01")});
    ASSERT_TRUE(openSoil());
    ui::DataGrid* grid = soil->grid(Horizons::Organic);
    const auto horizons = [grid] {
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r)
            out << grid->cellText(r, 1);
        return out;
    };
    EXPECT_EQ(horizons(), (QStringList{"LF", "Ln", "Hi"}));
    click(soil->SSDBOptSet1()->button(1));
    EXPECT_EQ(horizons(), (QStringList{"Hi", "Ln", "LF"}));
    click(soil->cmdMoveNext());
    click(soil->cmdMovePrevious());
    EXPECT_EQ(soil->SSDBOptSet1()->selectedIndex(), 0);
    EXPECT_EQ(horizons(), (QStringList{"LF", "Ln", "Hi"}));
}
