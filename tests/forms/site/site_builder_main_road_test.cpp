// The plot number builder on the main road through the real windows: a
// cancelled "Add a New &Plot Number" leaves the Site form on the plot it
// was on, and a program killed while the builder adds a plot leaves a plot
// without a number that the next opening of the project removes, while a
// plot without a number that holds data stays.

#include "forms/PlotForm.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteForm.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "support/KilledWriter.h"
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

// The builder adds its plot when it opens; a program killed then leaves
// that plot behind, with no number and nothing else. Opening the project
// through the project manager removes it; the plots without a number that
// hold a value or a tree stay, and the counts and the navigator know them.
TEST_F(SiteBuilderMainRoad, ThePlotOfABuilderKilledWhileAddingIsGoneAtTheNextOpening)
{
    const QString path = databaseWithTwelvePlots();
    {
        const db::DatabasePtr file = db::Database::open(path);
        file->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, Orlanti, SiteSurveyor) "
                                     "SELECT ProjectID, 0, 'Ann' FROM tblProjectManager"));
        file->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, Orlanti) SELECT ProjectID, 0 FROM tblProjectManager"));
        file->execute(QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM) VALUES (?, 1)"), {file->lastInsertId()});
        file->close();
    }
    const bool killed = KilledWhileWriting(
        {path},
        [this](const QStringList& given, const std::function<void()>& stopHere) {
            MdiForm& w = startWithProject(given[0]);
            site::SiteForm* site = openSite(w);
            if (!site)
                return;
            whenModal<frmPlotNumber>([stopHere](frmPlotNumber*) { stopHere(); });
            QTest::mouseClick(site->cmdNewPlot(), Qt::LeftButton);
        },
        QStringLiteral("the plot number builder adding a plot"));
    if (!killed)
        return;
    qint64 left = 0;
    {
        const db::DatabasePtr file = db::Database::open(path);
        ASSERT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData")).toInt(), 15);
        const std::vector<db::Row> last =
            file->query(QStringLiteral("SELECT PlotID, PlotNumber, SiteSurveyor FROM tblPlotData ORDER BY PlotID DESC LIMIT 1"));
        left = last[0][0].toLongLong();
        EXPECT_TRUE(last[0][1].isNull() && last[0][2].isNull()) << "the killed builder's plot, without a number";
        file->close();
    }

    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE PlotID = ?"), {left}).toInt(), 0);
    EXPECT_EQ(plotRows(), 14);
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblMensuration")).toInt(), 1);
    EXPECT_EQ(gFullPlotCount, 14);

    site::SiteForm* site = openSite(w);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 14");
    QTest::mouseClick(site->cmdMoveLast(), Qt::LeftButton);
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 14 of 14");
    EXPECT_EQ(site->Text1(23)->text(), "") << "the plot with the tree";
    EXPECT_NE(w.txtPlotID()->text(), QString::number(left));
    QTest::mouseClick(site->cmdMovePrevious(), Qt::LeftButton);
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 13 of 14");
    EXPECT_EQ(site->Text1(1)->text(), "Ann");
}
