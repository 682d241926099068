#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "projects/ProjectEditing.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/MdiForm.h"

#include <QAction>

#include <set>
#include <utility>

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

// The kinds of plot whose forms were refilled while the dialog was up.
std::set<PlotKind>& refreshedKinds()
{
    static std::set<PlotKind> kinds;
    return kinds;
}

// Every open form on the plots of one kind shows the current row of its
// requeried recordset, and so counts its plots again.
void refreshPlotForms(bool groundInspection)
{
    const PlotKind kind = groundInspection ? PlotKind::GroundInspection : PlotKind::Full;
    refreshedKinds().insert(kind);
    for (PlotForm* form : LoadedPlotForms())
        if (form->definition().kind == kind)
            form->ReadGlobalRec();
}

// A plot deleted or renumbered: once the dialog has gone, each form shown
// that was refilled says the plot it shows now, once, where the keys are.
void showPlotEditing(bool rename, MdiForm& main)
{
    if (!commitOpenForms())
        return;
    refreshedKinds().clear();
    ShowPlotEditing(rename, &main);
    const std::set<PlotKind> refreshed = std::exchange(refreshedKinds(), {});
    for (PlotForm* form : LoadedPlotForms())
        if (form->isVisible() && refreshed.count(form->definition().kind))
            form->sayPlotShown();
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
    QObject::connect(main.mnuDeletePlot(), &QAction::triggered, &main, [&main] { showPlotEditing(false, main); });
    QObject::connect(main.mnuRenamePlot(), &QAction::triggered, &main, [&main] { showPlotEditing(true, main); });
}

}  // namespace kalto::app
