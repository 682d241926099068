#include "app/Wiring.h"

#include "exchange/projects/OlderReleaseImports.h"
#include "exchange/projects/ProjectExportCommands.h"
#include "exchange/projects/Release42Export.h"
#include "exchange/projects/Release22Staging.h"
#include "exchange/projects/Release5Import.h"
#include "exchange/projects/WorkbookCommands.h"
#include "projects/ProjectManager.h"
#include "reports/ReportsWindow.h"

namespace kalto::app {

void ConnectExchangeWindows(MdiForm&)
{
    projectManagerTargets().importK2 = [](frmProjectManager& manager) { exchange::ImportRelease22(manager); };
    projectManagerTargets().importK3 = [](frmProjectManager& manager) { exchange::ImportRelease30(manager); };
    projectManagerTargets().importK4 = [](frmProjectManager& manager) { exchange::ImportRelease42(manager); };
    projectManagerTargets().export4 = [](frmProjectManager& manager) { exchange::Export42(manager); };
    projectManagerTargets().importK5 = [](frmProjectManager& manager) { exchange::ImportRelease5(manager); };
    projectManagerTargets().exportK5 = [](frmProjectManager& manager) { exchange::ExportK5(manager); };
    projectManagerTargets().exportExcel = [](frmProjectManager& manager) { exchange::ExportExcel(manager); };
    projectManagerTargets().importExcel = [](frmProjectManager& manager) { exchange::ImportExcel(manager); };
    reports::reportsExportTargets().loadExport = [](reports::frmReportsA& window) { exchange::LoadExport(window); };
    reports::reportsExportTargets().exportWithFilter = [](reports::frmReportsA& window) {
        exchange::ExportK5WithFilter(window);
    };
}

}  // namespace kalto::app
