// The coarse woody debris form's plot boxes driven like a user: the
// nominal transect lengths a plot gets when it has none, the total kept
// from the observed lengths only, the date box, the plot change and its
// loaders.

#include "coarse_woody_fixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/ForeignLock.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

// A plot without nominal lengths shows and stores 24; one with its own
// keeps it; observed lengths without a value show 0 and stay Null.
TEST_F(CoarseWoodyTest, NominalLengthOf24IsStoredWhenThePlotHasNone)
{
    gUserDatabase->execute("UPDATE tblPlotData SET T2LineLengthObserved2 = 30 WHERE PlotNumber = 'P02'");
    ASSERT_TRUE(openCwd());
    EXPECT_TRUE(LayoutFits(cwd));
    EXPECT_FALSE(saveScreenshot(main.get(), QStringLiteral("coarse_woody_form")).isEmpty());
    EXPECT_EQ(cwd->txtPlotNum()->text(), "P01");
    EXPECT_EQ(cwd->Text1(5)->text(), "24");
    EXPECT_EQ(cwd->Text1(8)->text(), "24");
    EXPECT_EQ(stored("T1LineLengthObserved2", "P01").toInt(), 24);
    EXPECT_EQ(stored("T2LineLengthObserved2", "P01").toInt(), 24);
    EXPECT_EQ(cwd->Text1(4)->text(), "0");
    EXPECT_EQ(cwd->Text1(7)->text(), "0");
    EXPECT_EQ(cwd->Text1(3)->text(), "");

    ASSERT_TRUE(showPlot("P02"));
    EXPECT_EQ(cwd->Text1(5)->text(), "24");
    EXPECT_EQ(cwd->Text1(8)->text(), "30");
    EXPECT_EQ(stored("T2LineLengthObserved2", "P02").toInt(), 30);

    // Tabbing through the boxes stores none of the 0s shown for nothing observed.
    focus(cwd->Text1(4));
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Tab);
    EXPECT_TRUE(stored("T1LineLengthObserved1", "P02").isNull());
    EXPECT_TRUE(stored("T2LineLengthObserved1", "P02").isNull());
    EXPECT_TRUE(stored("TotalLineLengthObserved", "P02").isNull());
    EXPECT_TRUE(stored("T1LineLengthObserved2", "P03").isNull()) << "a plot not shown is not touched";
}

// The total follows the observed lengths as they are changed here, and
// nothing else: the wildlife form keeps its sampled length in the same
// column, and leaving the surveyor, an azimuth or a length unchanged leaves
// it alone.
TEST_F(CoarseWoodyTest, TotalFollowsTheObservedLengthsOnly)
{
    gUserDatabase->execute("UPDATE tblPlotData SET T2LineLengthObserved1 = 24, TotalLineLengthObserved = 30 "
                           "WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openCwd());
    EXPECT_EQ(cwd->Text1(3)->text(), "30");
    EXPECT_TRUE(cwd->Text1(3)->isReadOnly());

    typeInto(cwd->Text1(1), "Kim");
    key(Qt::Key_Tab);
    typeInto(cwd->Text1(6), "120");
    key(Qt::Key_Tab);
    focus(cwd->Text1(4));
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("CWDSurveyor", "P01").toString(), "Kim");
    EXPECT_EQ(stored("T1Azimuth", "P01").toInt(), 120);
    EXPECT_EQ(cwd->Text1(3)->text(), "30");
    EXPECT_EQ(stored("TotalLineLengthObserved", "P01").toDouble(), 30);
    EXPECT_TRUE(stored("T1LineLengthObserved1", "P01").isNull());

    struct Case {
        int box;
        QString typed;
        QString total;
    } cases[] = {
        {4, "23.5", "47.5"},
        {7, "24.3", "47.8"},  // added in single precision, stored as it reads
        {7, "24.5", "48"},    // a whole sum without a point
        {7, "", "23.5"},      // an emptied length counts 0 and is stored Null
        {4, "20", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(cwd->Text1(c.box), c.typed);
        key(Qt::Key_Tab);
        EXPECT_EQ(cwd->Text1(3)->text(), c.total);
        EXPECT_EQ(stored("TotalLineLengthObserved", "P01").toString(), c.total);
    }
    EXPECT_TRUE(stored("T2LineLengthObserved1", "P01").isNull());

    // A length that is no number is refused by the shared check; the total stays.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(cwd->Text1(4), "2x");
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for T1LineLengthObserved1 to numeric characters.");
    }
    EXPECT_EQ(QApplication::focusWidget(), cwd->Text1(4));
    EXPECT_EQ(stored("TotalLineLengthObserved", "P01").toString(), "20");
}

// A text that is no date raises the question; whatever the answer, the
// stored date stays and the box does not look saved.
TEST_F(CoarseWoodyTest, DateThatIsNoDateIsNeverShownAsSaved)
{
    gUserDatabase->execute("UPDATE tblPlotData SET CWDDate = '2004-07-15' WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openCwd());
    ui::DateBox* date = cwd->MaskEdBox1();
    EXPECT_EQ(date->text(), "07/15/2004");
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        typeInto(date, "junk");
        ui::TestScript script;
        script.answerMsgBox(answer);
        key(Qt::Key_Tab);
        ASSERT_GE(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Date Problem");
        EXPECT_EQ(script.shown()[0].text, "The entry:junk Does not appear to be a correct date format.\r\n Do you want to continue ?");
        EXPECT_EQ(stored("CWDDate", "P01").toString(), "2004-07-15");
        if (answer == ui::vbNo) {
            EXPECT_EQ(QApplication::focusWidget(), date);
            EXPECT_EQ(date->text(), "junk") << "kept to be corrected";
        } else {
            EXPECT_EQ(date->text(), "07/15/2004") << "the stored date again";
        }
    }
    typeInto(date, "");
    key(Qt::Key_Tab);
    EXPECT_TRUE(stored("CWDDate", "P01").isNull());
}

// Every plot change binds all three grids to the plot shown; a grid that
// cannot be read is emptied with one message, the others follow the plot,
// and the pointer is the normal one again.
TEST_F(CoarseWoodyTest, PlotChangeRunsEveryLoaderAndAFailingOneEmptiesItsGrid)
{
    addPiece("P01", 1, "Ba", 20, 2, 10, 1);
    addPiece("P02", 2, "Cw", 30, 3, 15, 1);
    addPile("P01", 1);
    ASSERT_TRUE(openCwd());
    EXPECT_EQ(cwd->grid(0)->rows(), 1);
    EXPECT_EQ(cwd->SSDBGrid1()->rows(), 1);

    gUserDatabase->execute("ALTER TABLE tblCWDPile RENAME TO tblCWDPileElsewhere");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(cwd->cmdMoveNext());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The woody debris of the plot could not be read.\n\n"))
            << script.shown()[0].text.toStdString();
        EXPECT_FALSE(script.shown()[0].text.contains("SELECT"));
    }
    EXPECT_EQ(cwd->txtPlotNum()->text(), "P02");
    EXPECT_EQ(cwd->SSDBGrid1()->rows(), 0) << "no pile of the plot before";
    EXPECT_EQ(cwd->grid(0)->rows(), 0);
    EXPECT_EQ(shownRows(cwd->grid(1)), QStringList{"Cw 30.0 3 15   "});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P02")));
}

// Find offers the plot shown; a click on the plot-number box finds too and
// gives it no focus.
TEST_F(CoarseWoodyTest, FindOffersThePlotShown)
{
    ASSERT_TRUE(openCwd());
    ASSERT_TRUE(showPlot("P03"));
    {
        ui::TestScript script;
        script.answerInput("O'Hara");
        QTest::mouseClick(cwd->txtPlotNum(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].defaultText, "P03");
        EXPECT_EQ(script.shown()[0].title, "Find Plotnumber");
    }
    EXPECT_EQ(cwd->txtPlotNum()->text(), "O'Hara");
    EXPECT_EQ(cwd->lblDataNavigator()->text(), "   Plot 12 of 12");
}

// A right click on the captions, the header boxes and the grids, in the top
// band and inside the transect frames, pops up the main window's Edit menu.
TEST_F(CoarseWoodyTest, RightClickPopsUpTheEditMenu)
{
    ASSERT_TRUE(openCwd());
    std::vector<QWidget*> targets{cwd->Text1(1), cwd->Text1(3), cwd->Text1(5), cwd->Text1(9), cwd->MaskEdBox1()};
    for (QLabel* caption : cwd->findChildren<QLabel*>(QStringLiteral("Text1(4)Caption")))
        targets.push_back(caption);
    for (ui::DataGrid* grid : {cwd->grid(0), cwd->grid(1), cwd->SSDBGrid1()})
        targets.push_back(grid->view()->viewport());
    ASSERT_EQ(targets.size(), 9u);
    for (QWidget* w : targets)
        EXPECT_TRUE(popsEditMenu(w)) << w->objectName().toStdString();
}

// While another program holds the file, a length or a date the database
// refuses is reported by its field, the box keeps what was typed and the
// focus, and neither it nor the total looks saved.
TEST_F(CoarseWoodyTest, RefusedWritesKeepTheTypedTextAndTheTotal)
{
    gUserDatabase->execute("UPDATE tblPlotData SET T2LineLengthObserved1 = 24, TotalLineLengthObserved = 30, "
                           "CWDDate = '2004-07-15' WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openCwd());
    ForeignLock lock(gUserDatabase->path(), ForeignLock::Keeps::Writers);
    ASSERT_TRUE(lock.held());
    struct Case {
        QWidget* box;
        QString field;
        QString typed;
    } cases[] = {
        {cwd->Text1(4), "T1LineLengthObserved1", "23.5"},
        {cwd->MaskEdBox1(), "CWDDate", "04/01/2005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        typeInto(c.box, c.typed);
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            key(Qt::Key_Tab);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, "Your entry for " + c.field +
                                                  " was not saved.\n\nThe database is in use by another program.");
        }
        EXPECT_EQ(QApplication::focusWidget(), c.box);
        EXPECT_EQ(c.box->property("text").toString(), c.typed);
        EXPECT_EQ(cwd->Text1(3)->text(), "30");
        key(Qt::Key_Escape);
    }
    // A new piece the file refuses stays in its grid, told once.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeNewRow(cwd->grid(0), {{Species, "Ba"}, {Decay, "2"}, {Tilt, "10"}});
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains("in use by another program")) << script.shown()[0].text.toStdString();
    }
    EXPECT_TRUE(cwd->grid(0)->dataChanged()) << "the typed piece is kept";
    lock.release();
    EXPECT_TRUE(pieces("P01").isEmpty());
    EXPECT_TRUE(stored("T1LineLengthObserved1", "P01").isNull());
    EXPECT_EQ(stored("TotalLineLengthObserved", "P01").toDouble(), 30);
    EXPECT_EQ(stored("CWDDate", "P01").toString(), "2004-07-15");
}

// Tab reads the top band (the plot number in it), then each transect frame whole: its lengths and
// azimuth, then its pieces (and under the second one the piles).
TEST_F(CoarseWoodyTest, TabReadsEachTransectFrameWhole)
{
    ASSERT_TRUE(openCwd());
    QStringList order;
    for (QWidget* w : ui::layoutTabOrder(cwd)) {
        if (!w->isVisible() || qobject_cast<QPushButton*>(w))
            continue;
        order << w->objectName();
    }
    EXPECT_EQ(order.join(u' ').toStdString(),
              "Text1(1) MaskEdBox1 Text1(3) txtPlotNum Text1(4) Text1(5) Text1(6) grid(0) Text1(7) Text1(8) Text1(9) grid(1) SSDBGrid1");

    focus(cwd->Text1(6));
    key(Qt::Key_Tab);
    EXPECT_TRUE(cwd->grid(0)->isAncestorOf(QApplication::focusWidget()));
    focus(cwd->Text1(9));
    key(Qt::Key_Tab);
    EXPECT_TRUE(cwd->grid(1)->isAncestorOf(QApplication::focusWidget()));
}
