// The herb and moss grids driven like a user: rows of the plot's layer "6"
// and "7", codes in upper case (apostrophes too) once per layer, a cover
// that is a number above zero, Attr showing which species have attributes.

#include "veg_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

enum Col { Species = 2, Cover = 3, Attr = 4 };

}  // namespace

// A cover cell takes a number above zero; the messages say what is wrong.
TEST_F(VegFormTest, HerbCoverMustBeANumberAboveZero)
{
    ASSERT_TRUE(openVeg());
    ui::DataGrid* herb = veg->grdVeg(1);
    typeCell(herb, 0, Species, "corncan");
    keyIn(Qt::Key_Tab);
    struct Case {
        QString typed;
        QString message;
        int icon;
    };
    const Case cases[] = {
        {"abc", "Please limit your entry to numeric characters.", ui::vbCritical},
        {"12a", "Please limit your entry to numeric characters.", ui::vbCritical},
        {"0", "Please limit your entry to a number greater than zero.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeCell(herb, 0, Cover, c.typed);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(script.shown()[0].icon, c.icon);
        EXPECT_NE(herb->cellEditor(), nullptr) << "the user stays in the cell";
        keyIn(Qt::Key_Escape);
    }
    // The row without a cover is refused as a whole.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        focus(veg->txtTree());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your Cover value to numeric characters.");
    }
    EXPECT_TRUE(herb->view()->hasFocus());
    typeCell(herb, 0, Cover, "15");
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript quiet;
        focus(veg->txtTree());
    }
    EXPECT_EQ(joined(species("P01", "6")), "CORNCAN=15");
    EXPECT_EQ(gUserDatabase->scalar("SELECT VegLayerID FROM tblVegSpecies").toLongLong(), veg->herbLayerId());
}

// A code once per layer: a second RUBUS in the herb layer is refused and
// the cell shows what it held; the same code in the moss layer, and a code
// with an apostrophe, are taken.
TEST_F(VegFormTest, SpeciesOncePerLayerInUpperCase)
{
    addSpecies("P01", "6", "RUBUS", 5);
    ASSERT_TRUE(openVeg());
    ui::DataGrid* herb = veg->grdVeg(1);
    ASSERT_EQ(joined(layerRows(1)), "RUBUS=5:");

    typeCell(herb, 1, Species, "rubus");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        keyIn(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The species \"RUBUS\" is already entered for layer 6.\n\n"
                                          "Only one instance of a species is allowed per layer.");
        EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
    }
    EXPECT_EQ(herb->column(Species)->text(), "");
    keyIn(Qt::Key_Escape);
    keyIn(Qt::Key_Escape);

    // The saved row may be given its own code again.
    typeCell(herb, 0, Species, "rubus");
    {
        ui::TestScript quiet;
        keyIn(Qt::Key_Tab);
        focus(veg->txtTree());
    }

    typeCell(herb, 1, Species, "ab'c");
    keyIn(Qt::Key_Tab);
    typeCell(herb, 1, Cover, "2");
    keyIn(Qt::Key_Tab);
    ui::DataGrid* moss = veg->grdVeg(2);
    typeCell(moss, 0, Species, "rubus");
    keyIn(Qt::Key_Tab);
    EXPECT_EQ(moss->column(Species)->text(), "RUBUS") << "another layer";
    typeCell(moss, 0, Cover, "1.5");
    keyIn(Qt::Key_Tab);
    {
        ui::TestScript quiet;
        focus(veg->txtTree());
    }
    EXPECT_EQ(joined(species("P01", "6")), "AB'C=2 | RUBUS=5");
    EXPECT_EQ(joined(species("P01", "7")), "RUBUS=1.5");
}

// Attr reads "Y" exactly for the rows whose species has attributes, and a
// deleted row takes its attributes with it.
TEST_F(VegFormTest, AttrMarksTheRowsWithAttributes)
{
    const qint64 cornus = addSpecies("P01", "6", "CORNCAN", 5);
    addSpecies("P01", "6", "CALARUB", 10);
    addAttribute(cornus, "DS");
    addAttribute(cornus, "PV");
    const qint64 moss = addSpecies("P01", "7", "PLEUSCH", 30);
    addSpecies("P01", "7", "HYLOSPL", 20);
    addAttribute(moss);
    ASSERT_TRUE(openVeg());
    EXPECT_EQ(joined(layerRows(1)), "CALARUB=10: | CORNCAN=5:Y");
    EXPECT_EQ(joined(layerRows(2)), "HYLOSPL=20: | PLEUSCH=30:Y");

    ui::DataGrid* herb = veg->grdVeg(1);
    QHeaderView* selectors = herb->view()->verticalHeader();
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                      QPoint(selectors->width() / 2, selectors->sectionViewportPosition(1) + selectors->sectionSize(1) / 2));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        keyIn(Qt::Key_Delete);
    }
    EXPECT_EQ(joined(species("P01", "6")), "CALARUB=10");
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegExtraInfo").toInt(), 1) << "the moss row's attribute stays";
}
