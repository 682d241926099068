// The plot number builder on the main road through the real windows: a
// cancelled "Add a New &Plot Number" leaves the Site form on the plot it
// was on.

#include "forms/PlotForm.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteForm.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using SiteBuilderMainRoad = MainRoadTest;

namespace {

// "&Site" on the main window; the form once it is shown, else nullptr.
site::SiteForm* openSite(MdiForm& w)
{
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    return qobject_cast<site::SiteForm*>(shownPlotForm(site::kSiteFormName));
}

QVariant storedOf(const QString& column, const QString& plotNumber)
{
    return gUserDatabase->scalar(
        QStringLiteral("SELECT %1 FROM tblPlotData WHERE PlotNumber = ?").arg(db::Database::quoteName(column)),
        {plotNumber});
}

int plotRows()
{
    return gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData")).toInt();
}

}  // namespace

// Wherever the form stood, Cancel brings it back there: the plot, its
// position in the navigator, the main window's PlotID, and what is typed
// next is stored with that plot. No plot is added.
TEST_F(SiteBuilderMainRoad, CancelInAddModeReturnsToThePlotTheFormWasOn)
{
    MdiForm& w = startWithProject(databaseWithTwelvePlots());
    ASSERT_FALSE(HasFatalFailure());
    site::SiteForm* site = openSite(w);
    ASSERT_NE(site, nullptr);
    struct Start {
        const char* plot;
        int moves;  // "&>" after "|<"
        const char* navigator;
        const char* surveyor;
    };
    const Start starts[] = {
        {"R01", 0, "   Plot 1 of 12", "Ann"},
        {"R05", 4, "   Plot 5 of 12", "Ben"},
        {"R12", 11, "   Plot 12 of 12", "Cy"},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.plot);
        QTest::mouseClick(site->cmdMoveFirst(), Qt::LeftButton);
        for (int i = 0; i < s.moves; ++i)
            QTest::mouseClick(site->cmdMoveNext(), Qt::LeftButton);
        ASSERT_EQ(site->Text1(23)->text(), s.plot);

        bool offered = false;
        whenModal<frmPlotNumber>([&offered](frmPlotNumber* dialog) {
            offered = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(site->cmdNewPlot(), Qt::LeftButton);
        ASSERT_TRUE(offered);
        EXPECT_TRUE(site->isVisible());
        EXPECT_EQ(site->Text1(23)->text(), s.plot);
        EXPECT_EQ(site->lblDataNavigator()->text(), s.navigator);
        EXPECT_EQ(w.txtPlotID()->text(), storedOf(QStringLiteral("PlotID"), QString::fromLatin1(s.plot)).toString());
        EXPECT_EQ(plotRows(), 12);
        EXPECT_EQ(gFullPlotCount, 12);

        QTest::mouseClick(site->Text1(1), Qt::LeftButton);
        QTest::keyClicks(site->Text1(1), QString::fromLatin1(s.surveyor));
        QTest::keyClick(site->Text1(1), Qt::Key_Tab);
        EXPECT_EQ(storedOf(QStringLiteral("SiteSurveyor"), QString::fromLatin1(s.plot)).toString(), s.surveyor);
    }
}
