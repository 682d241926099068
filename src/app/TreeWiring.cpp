#include "app/Wiring.h"

#include "forms/PlotForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"

#include <QPushButton>

namespace kalto::app {

void ConnectTreeWindows(MdiForm& main)
{
    main.makeRoomFor({ui::twipsToPixels(trees::TreeGridForm::kDesignWidth),
                      ui::twipsToPixels(trees::TreeGridForm::kDesignHeight)});
    trees::RegisterMensurationForm();
    trees::RegisterTreeAttributesForm();
    QObject::connect(main.cmdMensuration(), &QPushButton::clicked, &main, [&main] {
        OpenFormFromMainWindow(main, trees::kMensurationFormName, trees::kMensurationCaptionPrefix, false);
    });
    QObject::connect(main.cmdTreeAttributes(), &QPushButton::clicked, &main, [&main] {
        OpenFormFromMainWindow(main, trees::kTreeAttributesFormName, QString(), true);
    });
}

}  // namespace kalto::app
