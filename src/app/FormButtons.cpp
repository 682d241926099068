#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "platform/ui/ScreenReaderGate.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

namespace kalto::app {

bool OpenFormFromMainWindow(MdiForm& main, const QString& formName, const QString& captionPrefix, bool hideBands,
                            bool sayPlot)
{
    ui::BusyCursor busy;
    // The main panel goes as the form comes up: one change for a reader.
    ui::WindowsChanging changing;
    PlotForm* form = PlotFormInstance(formName);
    if (!form)
        return false;
    if (!captionPrefix.isEmpty())
        form->setWindowTitle(captionPrefix + gCurrentProjectName);
    for (int picture = 1; picture <= (hideBands ? 3 : 1); ++picture)
        if (QWidget* w = main.Picture(picture))
            w->hide();
    return OpenPlotForm(formName, sayPlot);
}

}  // namespace kalto::app
