#include "app/Wiring.h"

#include "forms/wildlife/WildlifeForm.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"

#include <QPushButton>

namespace kalto::app {

void ConnectWildlifeWindows(MdiForm& main)
{
    wildlife::RegisterWildlifeForm();
    main.makeRoomFor({ui::twipsToPixels(wildlife::kWildlifeFormWidth), ui::twipsToPixels(wildlife::kWildlifeFormHeight)});
    QObject::connect(main.cmdWildlifeHabitat(), &QPushButton::clicked, &main,
                     [&main] { OpenFormFromMainWindow(main, wildlife::kWildlifeFormName, {}, true); });
}

}  // namespace kalto::app
