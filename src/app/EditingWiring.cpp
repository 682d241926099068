#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "projects/ProjectEditing.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/MdiForm.h"

#include <QAction>

namespace kalto::app {

namespace {

// An entry still being typed in a form is checked and saved before the
// dialog can change the plots under it; a refused one stops the command.
bool commitOpenForms()
{
    for (PlotForm* form : LoadedPlotForms())
        if (form->isVisible() && !form->commitPendingEntry())
            return false;
    return true;
}

// Every open form on the plots of one kind shows the current row of its
// requeried recordset, and so counts its plots again.
void refreshPlotForms(bool groundInspection)
{
    const PlotKind kind = groundInspection ? PlotKind::GroundInspection : PlotKind::Full;
    for (PlotForm* form : LoadedPlotForms())
        if (form->definition().kind == kind)
            form->ReadGlobalRec();
}

}  // namespace

void ConnectEditingWindows(MdiForm& main)
{
    projectManagerTargets().showEditing = [&main](ProjectManagerTargets::EditMode mode, qint64 projectId,
                                                  const QString& projectName) {
        ShowProjectEditing(mode == ProjectManagerTargets::EditMode::Rename, projectId, projectName,
                           ProjectManagerWindow(), &main);
    };
    projectEditingTargets().plotsRequeried = [](bool groundInspection) { refreshPlotForms(groundInspection); };
    QObject::connect(main.mnuDeletePlot(), &QAction::triggered, &main, [&main] {
        if (commitOpenForms())
            ShowPlotEditing(false, &main);
    });
    QObject::connect(main.mnuRenamePlot(), &QAction::triggered, &main, [&main] {
        if (commitOpenForms())
            ShowPlotEditing(true, &main);
    });
}

}  // namespace kalto::app
