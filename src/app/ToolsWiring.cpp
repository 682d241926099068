#include "app/Wiring.h"

#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"
#include "tools/TableEntryTool.h"

namespace kalto::app {

void ConnectToolsWindows(MdiForm&)
{
    mainWindowTargets().showTableEntryTool = [] { tools::TableEntryTool()->showTool(); };
}

}  // namespace kalto::app
