#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"

#include <QPushButton>

namespace kalto::app {

void ConnectCoarseWoodyWindows(MdiForm& main)
{
    main.makeRoomFor({ui::twipsToPixels(trees::kCoarseWoodyFormWidth), ui::twipsToPixels(trees::kCoarseWoodyFormHeight)});
    trees::RegisterCoarseWoodyForm();
    QObject::connect(main.cmdCWD(), &QPushButton::clicked, &main,
                     [&main] { OpenFormFromMainWindow(main, trees::kCoarseWoodyFormName, QString(), true); });
}

}  // namespace kalto::app
