// The main road through the real windows: start the program, open a
// database and its project, press "S&oil" on the main window, type a mineral
// horizon, leave it: the horizon is in the database file, on the plot shown.

#include "forms/main_road_fixture.h"
#include "support/ModalDialog.h"
#include "forms/soil/SoilForm.h"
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

using SoilMainRoad = MainRoadTest;

TEST_F(SoilMainRoad, MineralHorizonTypedOnTheSoilFormIsInTheDatabase)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(shownWhileOpening.size(), 1u) << "the file dialog and nothing else";
    EXPECT_EQ(gFullPlotCount, 12);

    QTest::mouseClick(w.cmdSoil(), Qt::LeftButton);
    soil::SoilForm* soil = soil::LoadedSoilForm();
    ASSERT_NE(soil, nullptr) << "\"S&oil\" opens the soil form";
    EXPECT_TRUE(soil->isVisible());
    EXPECT_EQ(soil->windowTitle(), "Soil Form . Project = Road");
    EXPECT_EQ(soil->Text1(7)->text(), "R01");
    EXPECT_EQ(soil->Text1(7)->accessibleName(), "Plot Number") << "read by its caption";
    EXPECT_EQ(gCurrentFormName, "frmSoil");
    ASSERT_TRUE(QTest::qWaitFor([soil] { return !soil->Label2()->isVisible(); }, kalto::test::kStateBoundMs)) << "the lists are filled";
    // At the window's opening size the form shows whole.
    EXPECT_TRUE(LayoutFits(soil));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.mdiArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(saveScreenshot(&w, QStringLiteral("soil_form")).isEmpty());

    ui::DataGrid* mineral = soil->grid(1);
    const int horizonColumn = mineral->column("Horizon")->index();
    QTest::mouseClick(mineral->view()->viewport(), Qt::LeftButton, {}, mineral->cellRect(0, horizonColumn).center());
    for (const char* keys : {"A", "e"})
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (const char* keys : {"0"})
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Leaving the grid for a header box writes the row.
    QTest::mouseClick(soil->txtSurveyor(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), soil->txtSurveyor());

    const db::DatabasePtr file = db::Database::open(path);
    const auto rows = file->query(QStringLiteral(
        "SELECT p.PlotNumber, m.Horizon, m.DepthUpper FROM tblMineralHorizons m JOIN tblPlotData p ON p.PlotID = m.PlotID"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "R01");
    EXPECT_EQ(rows[0][1].toString(), "Ae");
    EXPECT_EQ(rows[0][2].toDouble(), 0);
}
