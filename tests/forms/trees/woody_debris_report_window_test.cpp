// The volume report as the user gets it: "&Report" on the coarse woody
// debris form shows the table of the plot in front in place of the form,
// leaves its rows in the work table, and "&Return" brings the form back.

#include "coarse_woody_fixture.h"
#include "support/ModalDialog.h"

#include "forms/trees/WoodyDebrisReportWindow.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

QStringList gridRows(const ui::DataGrid* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->cellValue(r, c).toString();
        rows << cells.join(u',');
    }
    return rows;
}

}  // namespace

TEST_F(CoarseWoodyTest, ReportShowsThePlotsVolumesInPlaceOfTheForm)
{
    gUserDatabase->execute("UPDATE tblPlotData SET T1LineLengthObserved1 = 5, T2LineLengthObserved1 = 4 WHERE PlotNumber = 'P02'");
    addPiece("P02", 1, "Ba", 100, 3, 0, 1);
    addPiece("P02", 2, "U", 100, 3, 0, 2);   // tallied on the wildlife form: not counted
    addPiece("P03", 1, "Ba", 50, 1, 0, 1);   // another plot
    ASSERT_TRUE(openCwd());
    ASSERT_TRUE(showPlot("P02"));
    QTest::keyClick(cwd->Text1(1), Qt::Key_R, Qt::AltModifier);  // "&Report"
    trees::WoodyDebrisReportWindow* report = trees::LoadedWoodyDebrisReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(cwd->isVisible());
    EXPECT_EQ(report->windowTitle(), "Coarse Woody Debris");
    EXPECT_EQ(report->txtPlotNumber()->text(), "P02");
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_TRUE(LayoutFits(report));
    EXPECT_FALSE(saveScreenshot(main.get(), QStringLiteral("woody_debris_report")).isEmpty());

    ui::DataGrid* grid = report->SSDBGrid1();
    QStringList captions;
    for (int c = 0; c < grid->columnCount(); ++c)
        captions << grid->column(c)->caption();
    EXPECT_EQ(joined(captions), "Diameter Class | Decay Class 1 | Decay Class 2 | Decay Class 3 | Decay Class 4 | "
                                "Decay Class 5 | Total");
    EXPECT_EQ(joined(gridRows(grid)), "100,0,0,1371,0,0,1371 | Total,,,1371,,,");
    EXPECT_EQ(grid->cellText(0, 3), "1371.0");
    const auto work = gUserDatabase->query(
        "SELECT \"Diameter Class\", quote(\"1\"), \"3\", quote(\"4\") FROM TmpCWDrpt");
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0][0].toInt(), 100);
    EXPECT_EQ(work[0][1].toString(), "NULL") << "no piece of decay class 1 on the plot";
    EXPECT_EQ(work[0][2].toDouble(), 1371);

    QTest::mouseClick(report->Command1(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return trees::LoadedWoodyDebrisReport() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(cwd->isVisible());
    EXPECT_EQ(cwd->txtPlotNum()->text(), "P02");

    // A piece added meanwhile counts in the next report.
    addPiece("P02", 2, "Cw", 12, 1, 60, 3);
    gUserDatabase->execute("UPDATE tblPlotData SET T1LineLengthObserved1 = 24, T2LineLengthObserved1 = 24 "
                           "WHERE PlotNumber = 'P02'");
    QTest::mouseClick(cwd->cmdReport(), Qt::LeftButton);
    report = trees::LoadedWoodyDebrisReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(joined(gridRows(report->SSDBGrid1())), "10,7.404,0,0,0,0,7.404 | 100,0,0,257,0,0,257 | Total,7.404,,257,,,");
}

// A plot without a piece to report says so first; the report then shows
// empty and returns as usual.
TEST_F(CoarseWoodyTest, PlotWithoutPiecesSaysNoRecordsFound)
{
    addPiece("P01", 1, "Ba", 7.4, 3, 0, 1);
    ASSERT_TRUE(openCwd());
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(cwd->cmdReport());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "No records found in report.");
        EXPECT_EQ(script.shown()[0].title, "Kalto");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbOKOnly);
    }
    trees::WoodyDebrisReportWindow* report = trees::LoadedWoodyDebrisReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->SSDBGrid1()->rows(), 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM TmpCWDrpt").toInt(), 1) << "the seed row";
    QTest::keyClick(report->Command1(), Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return trees::LoadedWoodyDebrisReport() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(cwd->isVisible());
}

// A stored piece the table cannot count is named under it, never dropped
// without a word: one without a tilt angle, and one of a decay class that
// has no column. A report without such pieces shows no note.
TEST_F(CoarseWoodyTest, ReportNamesThePiecesItCannotCount)
{
    gUserDatabase->execute("UPDATE tblPlotData SET T1LineLengthObserved1 = 5, T2LineLengthObserved1 = 4 WHERE PlotNumber = 'P02'");
    addPiece("P02", 1, "Ba", 100, 3, 0, 1);
    addPiece("P02", 1, "Cw", 20, 2, QVariant(), 2);  // no tilt angle
    addPiece("P02", 2, "Fd", 30, 6, 10, 4);          // decay class 6
    addPiece("P02", 2, "U", 30, 3, QVariant(), 5);   // the wildlife form's tally: not the table's
    ASSERT_TRUE(openCwd());
    ASSERT_TRUE(showPlot("P02"));
    click(cwd->cmdReport());
    trees::WoodyDebrisReportWindow* report = trees::LoadedWoodyDebrisReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->lblLeftOut()->isVisible());
    EXPECT_EQ(report->lblLeftOut()->text(),
              "Not counted: 1 piece without a tilt angle (transect 1 piece 2); "
              "1 piece of a decay class other than 1 to 5 (transect 2 piece 4).");
    EXPECT_TRUE(LayoutFits(report));
    EXPECT_EQ(joined(gridRows(report->SSDBGrid1())), "20,0,0,0,0,0,0 | 30,0,0,0,0,0,0 | 100,0,0,1371,0,0,1371 | "
                                                    "Total,,,1371,,,");
    click(report->Command1());
    ASSERT_TRUE(QTest::qWaitFor([] { return trees::LoadedWoodyDebrisReport() == nullptr; }, 5000));

    gUserDatabase->execute("DELETE FROM tblCWDList WHERE PieceNumber IN (2, 4)");
    click(cwd->cmdReport());
    report = trees::LoadedWoodyDebrisReport();
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->lblLeftOut()->isVisible());
}
