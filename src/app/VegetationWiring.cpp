#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/vegetation/VegForm.h"
#include "shell/MdiForm.h"

#include <QPushButton>

namespace kalto::app {

void ConnectVegetationWindows(MdiForm& main)
{
    veg::RegisterVegForm();
    QObject::connect(main.cmdVeg(), &QPushButton::clicked, &main, [&main] {
        OpenFormFromMainWindow(main, veg::kVegFormName, veg::kVegFormCaptionPrefix, true);
    });
}

}  // namespace kalto::app
