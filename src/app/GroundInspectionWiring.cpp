#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionPage2.h"
#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "platform/ui/TextAccess.h"
#include "platform/ui/Ui.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <optional>

namespace kalto::app {

void OpenGroundInspection(MdiForm& main)
{
    if (!gUserDatabase)
        return;
    // The project's ground inspection plots, read afresh, on the first one.
    try {
        db::RecordsetPtr plots = OpenGroundInspectionPlots(gUserDatabase, gCurrentProjectID);
        if (plots->recordCount() > 0)
            plots->moveFirst();
        gGroundInspectionPlots = plots;
        gGroundInspectionPlotCount = plots->recordCount();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The ground inspection plots could not be read."));
        return;
    }
    gPlotDialogGroundInspection = true;
    gPlotDialogAddNew = gGroundInspectionPlotCount == 0;
    std::optional<FormComingUp> comingUp(std::in_place);
    // With no plot yet, the plot number builder comes up at once: the plot
    // said is the one made there.
    if (!OpenFormFromMainWindow(main, gif::kPage1Name, {}, false, gGroundInspectionPlotCount > 0))
        return;
    gif::GroundInspectionForm* page = gif::LoadedGroundInspectionForm();
    if (!page)
        return;
    page->ReadGlobalRec();
    comingUp.reset();
    if (gGroundInspectionPlotCount == 0) {
        // The project's first ground inspection plot is offered at once.
        {
            frmPlotNumber dialog(&main);
            dialog.exec();
        }
        page->ReadGlobalRec();
        page->sayPlotShown();
    }
}

void ShowGroundInspectionPlot(MdiForm& main, qint64 plotId)
{
    // A reader hears the boxes that changed and the plot, not every box.
    std::optional<ui::QuietRefill> quiet(std::in_place, &main);
    main.txtPlotID()->setText(QString::number(plotId));
    gif::GroundInspectionForm* page = gif::LoadedGroundInspectionForm();
    if (!page)
        return;
    if (main.Picture(1))
        main.Picture(1)->hide();
    page->ReadGlobalRec();
    if (QLineEdit* first = page->Text1(0); first && page->isVisible())
        first->setFocus(Qt::OtherFocusReason);
    quiet.reset();
    page->sayPlotShown();
}

void ConnectGroundInspectionWindows(MdiForm& main)
{
    gif::RegisterGroundInspectionForm();
    gif::RegisterGroundInspectionPage2();
    // "Page &2...": page 2 on page 1's plot, with page 1's validation label.
    gif::groundInspectionTargets().showPage2 = [] {
        FormComingUp comingUp;
        gif::GroundInspectionForm* page1 = gif::LoadedGroundInspectionForm();
        auto* page2 = qobject_cast<gif::GroundInspectionPage2*>(PlotFormInstance(gif::kPage2Name));
        if (!page1 || !page2)
            return;
        page2->setValidationLabel(page1->validationOn());
        page2->txtPlotID()->setText(page1->txtPlotID()->text());
        page2->showForm();
        page2->sayPlotShown();
    };
    main.makeRoomFor({ui::twipsToPixels(gif::kPage1Width), ui::twipsToPixels(gif::kPage1Height)});
    mainWindowTargets().showGroundInspection = [&main] { OpenGroundInspection(main); };
}

}  // namespace kalto::app
