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

// The validation tool: the form validators, the data forms' not-in-list
// check and "V&alidation", the project manager's showing after a project was
// opened or created, and "&Validate Data".
void ConnectValidationWindows(MdiForm& main);

}  // namespace kalto::app
