#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/site/MapUnitBuilder.h"
#include "forms/site/MultiSiteDialog.h"
#include "forms/site/SiteForm.h"
#include "forms/site/SubDominantDialog.h"
#include "platform/ui/Ui.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectWindows.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QPushButton>

namespace kalto::app {

void OpenSiteFromMainWindow(MdiForm& main)
{
    if (gNoPlotsYet) {
        gPlotDialogGroundInspection = false;
        gPlotDialogAddNew = true;
        {
            frmPlotNumber dialog(&main);
            dialog.exec();
        }
        if (gCurrentPlotID == 0) {
            if (main.Picture(1))
                main.Picture(1)->show();
            return;
        }
    } else {
        // The site form shows the plot the main window carries.
        if (main.Picture(1))
            main.Picture(1)->hide();
        OpenPlotForm(site::kSiteFormName);
    }
    gCurrentFormName = "frmSite1";
    if (auto* paste = main.mnuPaste())
        paste->setEnabled(false);
}

namespace {

// The site form as the caller of its classification dialogs.
site::SiteDialogCaller siteFormCaller()
{
    return site::dialogCaller(site::kSiteFormMarker, LoadedPlotForm(site::kSiteFormName));
}

}  // namespace

void ConnectSiteDialogs()
{
    site::SiteFormTargets& targets = site::siteFormTargets();
    targets.mapUnitBuilder = [] { site::ShowMapUnitBuilder(siteFormCaller()); };
    targets.multipleSiteSeries = [] { site::ShowMultipleSiteSeries(siteFormCaller()); };
    targets.subdominantMoisture = [] { site::ShowSubdominantMoisture(siteFormCaller()); };
}

void ConnectSiteWindows(MdiForm& main)
{
    main.makeRoomFor({ui::twipsToPixels(site::kSiteFormWidth), ui::twipsToPixels(site::kSiteFormHeight)});
    ConnectSiteDialogs();
    QObject::connect(main.cmdSite(), &QPushButton::clicked, &main, [&main] { OpenSiteFromMainWindow(main); });
    site::RegisterSiteForm();
    plotNumberTargets().showSavedPlot = [&main](const PlotHandOver& handOver) {
        if (handOver.groundInspection) {
            ShowGroundInspectionPlot(main, handOver.plotId);
            return;
        }
        site::ShowSavedPlotOnSite(handOver);
        SetPlotFormButtonsEnabled(true);
    };
    plotNumberTargets().showPlotAfterCancel = [&main](bool groundInspection, qint64 plotId) {
        if (groundInspection)
            ShowGroundInspectionPlot(main, plotId);
        else
            site::ShowSiteAfterCancel(plotId);
    };
}

}  // namespace kalto::app
