#include "support/CoveredForm.h"

#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "shell/MdiForm.h"
#include "support/ModalDialog.h"
#include "tools/TableEntryTool.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>

namespace kalto::test {

site::SiteForm* openSiteForm(MdiForm& main)
{
    QApplication::setActiveWindow(&main);
    QTest::mouseClick(main.cmdSite(), Qt::LeftButton);
    auto* site = qobject_cast<site::SiteForm*>(LoadedPlotForm(site::kSiteFormName));
    if (!site || !waitFor([site] { return site->isVisible() && !site->Timer1()->isActive(); },
                          QStringLiteral("the Site form shown with its lists"), kStateBoundMs))
        return nullptr;
    return site;
}

bool putToolOverTheForm(MdiForm& main)
{
    mainWindowTargets().showTableEntryTool();
    const tools::frmTable* tool = tools::LoadedTableEntryTool();
    const QMdiSubWindow* front = main.mdiArea()->currentSubWindow();
    return tool && tool->isVisible() && front && front->widget() == tool;
}

}  // namespace kalto::test
