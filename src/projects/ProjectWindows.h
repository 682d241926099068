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

// Enables or disables the main window's buttons of the data forms other than
// the site form (once the first plot exists, they may be used).
void SetPlotFormButtonsEnabled(bool enabled);

}  // namespace kalto
