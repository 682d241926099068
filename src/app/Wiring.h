#pragma once
// The connections of each group of windows to the main window and to each
// other, made once at start-up by ConnectWindows.

namespace kalto {
class MdiForm;
}

namespace kalto::app {

// The site form: "&Site" on the main window and the plot number builder's
// hand-over of a saved or cancelled plot.
void ConnectSiteWindows(MdiForm& main);

// "&Site" on the main window's panel: the first plot of a new project goes
// through the plot number builder; otherwise the site form shows the plot.
void OpenSiteFromMainWindow(MdiForm& main);

// The project and plot editing dialog: the project manager's delete and
// rename buttons, the main window's "&Delete Plot" and "&Rename Plot", and
// the refresh of the open forms after plots were renamed or deleted.
void ConnectEditingWindows(MdiForm& main);

}  // namespace kalto::app
