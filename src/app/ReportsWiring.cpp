#include "app/Wiring.h"

#include "platform/ui/Ui.h"
#include "reports/ReportsWindow.h"
#include "shell/MdiForm.h"

namespace kalto::app {

void ConnectReportsWindows(MdiForm& main)
{
    main.makeRoomFor({ui::twipsToPixels(reports::kReportsWidth), ui::twipsToPixels(reports::kReportsHeight)});
    QObject::connect(main.mnuReportingTool(), &QAction::triggered, &main, [&main] {
        // As the other tools: the entry in front goes in before the window is put over it.
        if (main.commitEntryInFront())
            reports::OpenReportingTool();
    });
    // The filtered export fills reports::reportsExportTargets() (ExchangeWiring).
}

}  // namespace kalto::app
