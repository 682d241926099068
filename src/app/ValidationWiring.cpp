#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "projects/ProjectManager.h"
#include "shell/MdiForm.h"
#include "validation/ValidationTool.h"
#include "validation/Validators.h"

namespace kalto::app {

void ConnectValidationWindows(MdiForm& main)
{
    validation::RegisterFormValidators();
    ValidationToolTargets& tool = validationToolTargets();
    tool.showNotInList = [](const QString& labelText) { validation::ValidationTool()->showNotInList(labelText); };
    tool.show = [] { validation::ValidationTool()->showBeside(); };
    tool.isActive = [] {
        const validation::frmValidation* loaded = validation::LoadedValidationTool();
        return loaded && loaded->isActiveTool();
    };
    tool.showModal = [] { validation::ValidationTool()->showModal(); };
    tool.isShown = [] {
        const validation::frmValidation* loaded = validation::LoadedValidationTool();
        return loaded && loaded->isVisible();
    };
    projectManagerTargets().showValidationTool = [] { validation::ValidationTool()->showModal(); };
    QObject::connect(main.mnuValidateData(), &QAction::triggered, &main,
                     [] { validation::ValidationTool()->showModal(); });
}

}  // namespace kalto::app
