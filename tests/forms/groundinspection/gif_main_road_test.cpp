// Page 1 of the ground inspection form through the real windows: start the
// program, open a database, double-click its project, press "&GIF". The
// project has no ground plot yet, so the plot number builder offers the
// first; the page then shows it whole, and a photo number typed there is in
// the database file.

#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/vegetation/SynonymTool.h"
#include "forms/main_road_fixture.h"
#include "platform/db/Database.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using GifMainRoad = MainRoadTest;

TEST_F(GifMainRoad, GifOffersTheFirstGroundPlotThenShowsIt)
{
    const QString path = databaseWithTwelvePlots();
    registry::RegistryWrite(registry::kValidationKey, QStringLiteral("Orlanti"), QStringLiteral("0"), registry::kRegSz);
    MdiForm& w = start();
    letTimerRun();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    openProject(w, path);
    if (HasFatalFailure())
        return;

    bool offered = false;
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) {
        offered = true;
        d->findChild<QLineEdit*>("Text2")->setText("G1");
        QTest::mouseClick(d->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);  // "&GIF"
    gif::GroundInspectionForm* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&page, &offered] {
        page = gif::LoadedGroundInspectionForm();
        return offered && page && page->isVisible() && !QApplication::activeModalWidget();
    }, kalto::test::kStateBoundMs));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->Timer1()->isActive(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(page->Text1(7)->text(), "G1");
    EXPECT_EQ(page->Text1(4)->text(), "Road");
    EXPECT_EQ(page->lblDataNavigator()->text(), "   Plot 1 of 1");
    EXPECT_EQ(page->lblValidation()->text(), "OFF");
    EXPECT_FALSE(w.mnuTableEntryTool()->isEnabled());
    EXPECT_TRUE(LayoutFits(page));
    EXPECT_FALSE(w.mdiArea()->horizontalScrollBar()->isVisible());

    // The offscreen platform gives the activation back only on request.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    QTest::mouseClick(page->Text1(0), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), page->Text1(0));
    QTest::keyClicks(QApplication::focusWidget(), "AP-7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const db::DatabasePtr file = db::Database::open(path);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT PlotNumber || ':' || AirPhotoNum || ':' || Orlanti FROM tblPlotData"
                                          " WHERE Orlanti <> 0"))
                  .toString(),
              "G1:AP-7:-1");

    // "Synonym &Lookup" opens the synonym tool to search only.
    bool browsed = false;
    whenModal<veg::frmSynonym>([&browsed](veg::frmSynonym* tool) {
        browsed = true;
        EXPECT_FALSE(tool->renameMode());
        EXPECT_FALSE(tool->cmdBtn(0)->isVisible());
        EXPECT_TRUE(tool->cmdSearch()->isVisible());
        tool->close();
    });
    QTest::mouseClick(page->cmdLookup(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&browsed] { return browsed && !QApplication::activeModalWidget(); }, kalto::test::kStateBoundMs));
}
