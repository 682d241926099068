#pragma once
// The project manager's "Export a Project to Excel" and "Import  From
// Excel": a project written to a workbook and a workbook read back as a new
// project, with the manager's lblImport telling the step.

namespace kalto {
class frmProjectManager;
}

namespace kalto::exchange {

void ExportExcel(frmProjectManager& manager);
void ImportExcel(frmProjectManager& manager);

}  // namespace kalto::exchange
