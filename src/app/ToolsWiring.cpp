#include "app/Wiring.h"

#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"
#include "tools/LookupLists.h"
#include "tools/TableEntryTool.h"

namespace kalto::app {

void ConnectToolsWindows(MdiForm& main)
{
    mainWindowTargets().showTableEntryTool = [] { tools::TableEntryTool()->showTool(); };
    tools::frmTable::vegetationWriteBackHook() = tools::WriteBackVegetationRows;
    mainWindowTargets().showLookupLists = [&main] { tools::ShowLookupLists(&main); };
}

}  // namespace kalto::app
