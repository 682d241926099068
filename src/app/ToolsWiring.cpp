#include "app/Wiring.h"

#include "shell/MdiForm.h"
#include "tools/LookupLists.h"

namespace kalto::app {

void ConnectLookupWindows(MdiForm& main)
{
    mainWindowTargets().showLookupLists = [&main] { tools::ShowLookupLists(&main); };
}

}  // namespace kalto::app
