#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

namespace kalto::app {

bool OpenFormFromMainWindow(MdiForm& main, const QString& formName, const QString& captionPrefix, bool hideBands)
{
    ui::BusyCursor busy;
    PlotForm* form = PlotFormInstance(formName);
    if (!form)
        return false;
    if (!captionPrefix.isEmpty())
        form->setWindowTitle(captionPrefix + gCurrentProjectName);
    for (int picture = 1; picture <= (hideBands ? 3 : 1); ++picture)
        if (QWidget* w = main.Picture(picture))
            w->hide();
    return OpenPlotForm(formName);
}

}  // namespace kalto::app
