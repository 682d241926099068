// The main road through the real windows: start the program, open a
// database and its project, press "&Coarse Woody Debris" on the main
// window, type the surveyor and a piece: both are in the database file.
// Then to the site form and back by the switch buttons, to the report and
// back, and to the main menu.

#include "forms/main_road_fixture.h"
#include "support/ModalDialog.h"
#include "forms/site/SiteForm.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/WoodyDebrisReportWindow.h"
#include "platform/ui/DataGrid.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using CoarseWoodyMainRoad = MainRoadTest;

namespace {

void typeCell(ui::DataGrid* grid, int row, int col, const QString& text)
{
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

}  // namespace

TEST_F(CoarseWoodyMainRoad, SurveyorAndPieceTypedOnTheFormAreInTheDatabase)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = start();
    letTimerRun();  // the code lists
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    openProject(w, path);
    ASSERT_EQ(shownWhileOpening.size(), 1u) << "the file dialog and nothing else";

    QTest::mouseClick(w.cmdCWD(), Qt::LeftButton);
    trees::CoarseWoodyForm* cwd = trees::LoadedCoarseWoodyForm();
    ASSERT_NE(cwd, nullptr) << "\"&Coarse Woody Debris\" opens the form";
    EXPECT_TRUE(cwd->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmCoarseWoody");
    EXPECT_EQ(cwd->txtPlotNum()->text(), "R01");
    EXPECT_EQ(QApplication::focusWidget(), cwd->Text1(1));
    EXPECT_FALSE(w.Picture(1)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([cwd] { return !cwd->Label1()->isVisible(); }, kalto::test::kStateBoundMs)) << "the lists are filled";
    EXPECT_TRUE(LayoutFits(cwd));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.mdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("coarse_woody_main_road")).isEmpty());

    QTest::keyClicks(cwd->Text1(1), QStringLiteral("Kim"));
    QTest::keyClick(cwd->Text1(1), Qt::Key_Tab);
    ui::DataGrid* transect = cwd->grid(0);
    for (const auto& [column, text] : {std::pair{"TreeSpp", "Ba"}, {"Diameter", "22.5"}, {"DecayClass", "2"}, {"Angle", "10"}})
        typeCell(transect, 0, transect->column(QString::fromLatin1(column))->index(), QString::fromLatin1(text));
    QTest::mouseClick(cwd->Text1(1), Qt::LeftButton);  // leaving the grid writes the piece

    const db::DatabasePtr file = db::Database::open(path);
    EXPECT_EQ(file->scalar("SELECT CWDSurveyor || '/' || T1LineLengthObserved2 FROM tblPlotData WHERE PlotNumber = 'R01'")
                  .toString(), "Kim/24");
    const auto pieces = file->query(
        "SELECT p.PlotNumber, c.TransectNum, c.PieceNumber, c.TreeSpp, c.Diameter, c.DecayClass, c.Angle "
        "FROM tblCWDList c JOIN tblPlotData p ON p.PlotID = c.PlotID");
    ASSERT_EQ(pieces.size(), 1u);
    QStringList piece;
    for (const QVariant& v : pieces[0].values())
        piece << v.toString();
    EXPECT_EQ(piece.join(u' '), "R01 1 1 Ba 22.5 2 10");

    // To the site form on the plot shown, and back by its "&CWD".
    QTest::mouseClick(cwd->cmdMoveNext(), Qt::LeftButton);
    QTest::mouseClick(cwd->switchButton(site::kSiteFormName), Qt::LeftButton);
    auto* site = qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(site->isVisible());
    EXPECT_FALSE(cwd->isVisible());
    EXPECT_EQ(site->Text1(23)->text(), "R02");
    QTest::mouseClick(site->switchButton(trees::kCoarseWoodyFormName), Qt::LeftButton);
    EXPECT_TRUE(cwd->isVisible());
    EXPECT_EQ(cwd->txtPlotNum()->text(), "R02");
    EXPECT_EQ(QApplication::focusWidget(), cwd->Text1(1));

    // The report by its access key (the plot has no piece), and back.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "No records found in report.");
    }
    trees::WoodyDebrisReportWindow* report = trees::LoadedWoodyDebrisReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(cwd->isVisible());
    QTest::mouseClick(report->Command1(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return trees::LoadedWoodyDebrisReport() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(cwd->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);  // "&Main Menu"
    EXPECT_FALSE(cwd->isVisible());
    EXPECT_TRUE(w.Picture(1)->isVisible());
    EXPECT_EQ(w.txtPlotID()->text(), file->scalar("SELECT PlotID FROM tblPlotData WHERE PlotNumber = 'R02'").toString());
}

// Opening the form reads each of its grids once: a table that cannot be
// read is told once, not once per reading.
TEST_F(CoarseWoodyMainRoad, OpeningOnATableThatCannotBeReadSaysSoOnce)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = start();
    letTimerRun();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    openProject(w, path);
    gUserDatabase->execute("ALTER TABLE tblCWDPile RENAME TO tblCWDPileElsewhere");

    // One answer: a second box would find none and fail the test.
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    QTest::mouseClick(w.cmdCWD(), Qt::LeftButton);
    trees::CoarseWoodyForm* cwd = trees::LoadedCoarseWoodyForm();
    ASSERT_TRUE(cwd && cwd->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([cwd] { return !cwd->Label1()->isVisible(); }, kalto::test::kStateBoundMs)) << "the lists are filled";
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.startsWith("The woody debris of the plot could not be read.\n\n"))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(cwd->SSDBGrid1()->rows(), 0);
    EXPECT_EQ(cwd->txtPlotNum()->text(), "R01");
}
