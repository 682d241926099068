#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/vegetation/SynonymTool.h"
#include "forms/vegetation/VegForm.h"
#include "projects/ProjectEditing.h"
#include "shell/MdiForm.h"

#include <QAction>

namespace kalto::app {

void ConnectSpeciesWindows(MdiForm& main)
{
    QObject::connect(main.mnuRenameSpeciesCode(), &QAction::triggered, &main, [&main] { ShowSpeciesRename(&main); });
    gif::groundInspectionTargets().synonymLookup = [] {
        veg::ShowSynonymTool(veg::kSynonymFromGroundInspection, gif::LoadedGroundInspectionForm());
    };
    projectEditingTargets().lookUpSynonym = [](const QString& code, QWidget* parent) {
        return veg::LookUpSynonym(code, parent);
    };
    projectEditingTargets().speciesRenameClosed = [&main] {
        // The user returns to the form the rename was opened over, not to
        // the main panel in front of it.
        PlotForm* cameFrom = nullptr;
        for (PlotForm* form : LoadedPlotForms())
            if (form->isVisible())
                cameFrom = form;
        // A form that has not shown a plot yet has nothing to show again.
        if (veg::VegForm* form = veg::LoadedVegForm()) {
            form->LoadTreeShrub();
            form->LoadHerb();
            form->LoadMoss();
        }
        if (cameFrom)
            cameFrom->showForm();
        else if (QWidget* panel = main.Picture(1))
            panel->show();
    };
}

}  // namespace kalto::app
