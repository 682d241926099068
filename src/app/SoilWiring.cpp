#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/soil/SoilForm.h"
#include "shell/Globals.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"

#include <QPushButton>

namespace kalto::app {

void OpenSoilFromMainWindow(MdiForm& main)
{
    PlotForm* form = PlotFormInstance(soil::kSoilFormName);
    if (!form)
        return;
    form->setWindowTitle(soil::kSoilCaptionPrefix + gCurrentProjectName);
    if (main.Picture(1))
        main.Picture(1)->hide();
    OpenPlotForm(soil::kSoilFormName);
}

void ConnectSoilWindows(MdiForm& main)
{
    soil::RegisterSoilForm();
    main.makeRoomFor({ui::twipsToPixels(soil::kSoilFormWidth), ui::twipsToPixels(soil::kSoilFormHeight)});
    QObject::connect(main.cmdSoil(), &QPushButton::clicked, &main, [&main] { OpenSoilFromMainWindow(main); });
}

}  // namespace kalto::app
