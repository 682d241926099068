#pragma once
// Connects the project windows (project manager, new-project dialog, plot
// number builder, the validation switches' storage) to the main window.

namespace kalto {

class MdiForm;
class frmProjectManager;

void ConnectProjectWindows(MdiForm& main);

// The project manager while it exists (it is made when a database is opened
// or created and released when the user chooses a different database).
frmProjectManager* ProjectManagerWindow();

// "&Site" on the main window's panel: the first plot of a new project goes
// through the plot number builder; otherwise the site form shows the plot.
void OpenSiteFromMainWindow(MdiForm& main);

}  // namespace kalto
