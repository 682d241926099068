// The validation tool over plots whose numbers the eye reads alike, as an
// older file or another tool leaves them ("P2" beside "p2 ", "P 4" beside
// "P", braille pattern blank, "4"): each line names its plot by its place,
// so that no two lines name different plots alike, and a number no twin
// shares reads as it is.
#include "validation_tool_fixture.h"

#include "platform/ui/DataGrid.h"
#include "support/PlainConnection.h"

#include <QTest>

using namespace kalto;
using namespace kalto::test;

TEST_F(ValidationToolTest, LinesNameThePlotsOfNumbersReadAlikeByTheirPlace)
{
    {
        PlainConnection other(databasePath);
        ASSERT_EQ(other.run(QString::fromUtf8(
                      "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, MoistureRegime) VALUES "
                      "(%1, 'p2 ', 0, 'zz'), (%1, 'P 4', 0, 'zz'), (%1, 'P\u28004', 0, 'zz'), (%1, 'P5', 0, 'zz')")
                      .arg(coastId)),
                  SQLITE_OK)
            << other.error().toStdString();
    }
    setPlot("P2", "MoistureRegime", "zz");
    showTool();
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    clickStatus("Site");
    ASSERT_EQ(script.shown().size(), 1u);
    QStringList lines = tool()->FailedFields();
    lines.sort();
    EXPECT_EQ(lines.join(" | ").toStdString(),
              QStringList({"Site Form, PlotNumber: P 4 (Plot 5 of 7),MoistureRegime: zz",
                           "Site Form, PlotNumber: P2 (Plot 2 of 7),MoistureRegime: zz",
                           "Site Form, PlotNumber: P5,MoistureRegime: zz",
                           QString::fromUtf8("Site Form, PlotNumber: P\u28004 (Plot 6 of 7),MoistureRegime: zz"),
                           "Site Form, PlotNumber: p2  (Plot 4 of 7),MoistureRegime: zz"})
                  .join(" | ")
                  .toStdString());
    QTest::keyClick(tool(), Qt::Key_V, Qt::AltModifier);  // "&View Results"
    ui::DataGrid* results = tool()->SSDBGrid2();
    ASSERT_TRUE(QTest::qWaitFor([results] { return results->isVisible(); }, kalto::test::kStateBoundMs));
    QStringList plots;
    for (int r = 0; r < results->rows(); ++r) plots << results->cellText(r, 1);
    EXPECT_EQ(plots.size(), 5);
    EXPECT_EQ(QSet<QString>(plots.begin(), plots.end()).size(), 5) << "the grid's plot column names each plot once";
}
