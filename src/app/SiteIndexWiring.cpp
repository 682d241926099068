#include "app/Wiring.h"

#include "exchange/siteindex/CardImport.h"
#include "exchange/siteindex/ExportWindow.h"
#include "exchange/siteindex/ImportWindow.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"

namespace kalto::app {

void ConnectSiteIndexWindows(MdiForm& main)
{
    main.makeRoomFor({ui::twipsToPixels(exchange::kImportWidth), ui::twipsToPixels(exchange::kImportHeight)});
    mainWindowTargets().showSiteIndexExport = [&main](const QString& caption, const QString&) {
        // The mark of "Export &All Projects" is settled before the window opens.
        exchange::OpenTreeExport(caption, main.mnuExportAllProjects()->isChecked());
    };
    mainWindowTargets().showSiteIndexImport = [] {
        exchange::OpenSiteIndexImport()->offerSiteIndexOnly();
    };
    exchange::cardImports().importEnv = [](exchange::frmImport& window) { exchange::ImportEnvZORP(window); };
    exchange::cardImports().importVeg = [](exchange::frmImport& window) { exchange::ImportVegZORP(window); };
}

}  // namespace kalto::app
