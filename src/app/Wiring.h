#pragma once
// The connections of each group of windows to the main window and to each
// other, made once at start-up by ConnectWindows.

#include <QString>

namespace kalto {
class MdiForm;
}

namespace kalto::app {

// The site form: "&Site" on the main window and the plot number builder's
// hand-over of a saved or cancelled plot.
void ConnectSiteWindows(MdiForm& main);
// The site form's classification dialogs: "Map &Unit Builder", "multiple SS"
// and "multi. SMR" (made by ConnectSiteWindows).
void ConnectSiteDialogs();

// "&Site" on the main window's panel: the first plot of a new project goes
// through the plot number builder; otherwise the site form shows the plot.
void OpenSiteFromMainWindow(MdiForm& main);

// The validation tool: the form validators, the data forms' not-in-list
// check and "V&alidation", the project manager's showing after a project was
// opened or created, and "&Validate Data".
void ConnectValidationWindows(MdiForm& main);

// A field-form button of the main window: the form's caption names the open
// project (when a prefix is given), the main panel hides (with the bands
// above and below it when asked), and the form opens as the switch buttons
// open it (saying its plot, unless sayPlot is false). False when no form of
// that name is registered.
bool OpenFormFromMainWindow(MdiForm& main, const QString& formName, const QString& captionPrefix, bool hideBands,
                            bool sayPlot = true);

// The vegetation form: "&Veg" on the main window; the other forms reach it
// by name.
void ConnectVegetationWindows(MdiForm& main);

// The soil form: "S&oil" on the main window; the other forms reach it by
// name.
void ConnectSoilWindows(MdiForm& main);

// The coarse woody debris form: "&Coarse Woody Debris" on the main window;
// the other forms reach it by name. Its volume report is its own.
void ConnectCoarseWoodyWindows(MdiForm& main);

// The wildlife habitat form: "&Wildlife   Habitat" on the main window; the
// other forms' "&WHA" buttons reach it by name.
void ConnectWildlifeWindows(MdiForm& main);

// The mensuration and tree attributes forms: "&Mensuration" and "T&ree
// Attributes for Wildlife" on the main window; the other forms reach them
// by name.
void ConnectTreeWindows(MdiForm& main);

// The project and plot editing dialog: the project manager's delete and
// rename buttons, the main window's "&Delete Plot" and "&Rename Plot", and
// the refresh of the open forms after plots were renamed or deleted.
void ConnectEditingWindows(MdiForm& main);

// The species tools: the Utilities menu's "Rename S&pecies Code" (the
// editing dialog's species mode, its synonym lookup and the vegetation
// grids shown again after it closes), and the synonym tool of ground
// inspection page 1 (the vegetation form opens its own).
void ConnectSpeciesWindows(MdiForm& main);

// The terrain builder's two openers: the soil form (kSoilForm) and page 1
// of the ground inspection form (kGroundInspectionPage1), found by name.
// Either form opens the builder with site::OpenTerrainBuilder; the builder
// fills its boxes txtTerrain(0) to (2) and hands the user back to it.
inline constexpr const char* kSoilForm = "frmSoil";
inline constexpr const char* kGroundInspectionPage1 = "frmORLANTI";
void ConnectTerrainWindows(MdiForm& main);

// Page 1 of the ground inspection form: "&GIF" on the main window reads the
// project's ground inspection plots and shows the first, or offers the
// plot number builder when there is none.
void ConnectGroundInspectionWindows(MdiForm& main);
void OpenGroundInspection(MdiForm& main);
// The plot number builder's plot (saved, or current after a cancel) on page 1.
void ShowGroundInspectionPlot(MdiForm& main, qint64 plotId);

// The project manager's "&Merge 2 Projects" and "&Split Project".
void ConnectMergeWindows(MdiForm& main);

// The project manager's exchange of whole projects with other files: its
// import and export buttons.
void ConnectExchangeWindows(MdiForm& main);

// The project manager's "Export XML": the XML export window for the chosen
// project.
void ConnectXmlWindows(MdiForm& main);

// The reporting window: "Reportin&g Tool" in the "&Utilities" menu.
void ConnectReportsWindows(MdiForm& main);

// The site-index exchange in the "&Bramtor" submenu: "E&xport to Bramtor"
// and "Export &All Projects" (the tree file), "I&mport Site Index" (its
// results read back into the trees).
void ConnectSiteIndexWindows(MdiForm& main);

// Copy Form and Paste Form: each data form's copy class behind its "Copy
// Form" and "Paste Form" buttons and the Edit popup's "Copy Form", and the
// paste window's "Paste" by the key of the form copied last.
void ConnectCopyPasteWindows(MdiForm& main);

// The Table Entry Tool: the main window's "&Table Entry Tool", and the Help
// menu's "Lookup Lists" (the code-list viewer, modal over the main window).
void ConnectToolsWindows(MdiForm& main);

}  // namespace kalto::app
