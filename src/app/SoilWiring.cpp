#include "app/Wiring.h"

#include "forms/soil/SoilForm.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"

#include <QPushButton>

namespace kalto::app {

void ConnectSoilWindows(MdiForm& main)
{
    soil::RegisterSoilForm();
    main.makeRoomFor({ui::twipsToPixels(soil::kSoilFormWidth), ui::twipsToPixels(soil::kSoilFormHeight)});
    QObject::connect(main.cmdSoil(), &QPushButton::clicked, &main, [&main] {
        OpenFormFromMainWindow(main, soil::kSoilFormName, soil::kSoilCaptionPrefix, true);
    });
}

}  // namespace kalto::app
