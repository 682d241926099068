#include "site_form_fixture.h"

#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QLineEdit>

namespace kalto::test {

bool hasFocusIn(const QWidget* control)
{
    const QWidget* f = QApplication::focusWidget();
    return control && f && (f == control || control->isAncestorOf(f));
}

void SiteFormTest::SetUp()
{
    FrameTest::SetUp();
    if (HasFatalFailure())
        return;
    site::RegisterSiteForm();
    plotNumberTargets().showSavedPlot = [](const PlotHandOver& handOver) { site::ShowSavedPlotOnSite(handOver); };
    plotNumberTargets().showPlotAfterCancel = [](bool, qint64 plotId) { site::ShowSiteAfterCancel(plotId); };
}

void SiteFormTest::TearDown()
{
    if (site && site->plotNumberEditor())
        delete site->plotNumberEditor();
    site::siteFormTargets() = {};
    gPlotDialogAddNew = false;
    gPlotDialogGroundInspection = false;
    gNoPlotsYet = false;
    gCurrentPlotID = 0;
    gCurrentFormName.clear();
    FrameTest::TearDown();
}

site::SiteForm* SiteFormTest::openSite()
{
    EXPECT_TRUE(OpenPlotForm(QStringLiteral("frmSite1")));
    site = qobject_cast<site::SiteForm*>(LoadedPlotForm(QStringLiteral("frmSite1")));
    if (site)
        letTimerRun(site);
    return site;
}

bool SiteFormTest::showPlot(const QString& plotNumber)
{
    for (int i = 0; i < 13; ++i) {
        if (site->Text1(23)->text() == plotNumber)
            return true;
        click(site->cmdMoveNext());
    }
    return site->Text1(23)->text() == plotNumber;
}

void SiteFormTest::countWrites()
{
    gUserDatabase->execute(QStringLiteral("CREATE TABLE testWrites (PlotID INTEGER)"));
    gUserDatabase->execute(QStringLiteral(
        "CREATE TRIGGER testWritesLog AFTER UPDATE ON tblPlotData BEGIN INSERT INTO testWrites VALUES (NEW.PlotID); END"));
}

int SiteFormTest::writes()
{
    return gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM testWrites")).toInt();
}

}  // namespace kalto::test
