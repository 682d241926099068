#include "app/Wiring.h"

#include "exchange/projects/Release22Staging.h"
#include "exchange/projects/Release5Import.h"
#include "projects/ProjectManager.h"

namespace kalto::app {

void ConnectExchangeWindows(MdiForm&)
{
    projectManagerTargets().importK2 = [](frmProjectManager& manager) { exchange::ImportRelease22(manager); };
    projectManagerTargets().importK5 = [](frmProjectManager& manager) { exchange::ImportRelease5(manager); };
}

}  // namespace kalto::app
