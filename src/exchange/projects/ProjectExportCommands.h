#pragma once
// "Export Kalto 5.&0" of the project manager, and the two operations the
// reporting window runs in its export mode.
//
// The command exports the selected project (found by the ProjectID the
// list keeps beside the entry). Without a filter it writes the whole
// project at once; with one it turns the reporting window into a plot
// chooser on that project: "R&un" lists the plots that pass the filter
// (LoadExport) and "&Export" writes the listed plots (ExportK5WithFilter).
// The open project stays what it is throughout: the window keeps the
// exported project to itself.

#include <QtGlobal>

namespace kalto {
class frmProjectManager;
namespace reports {
class frmReportsA;
}
}  // namespace kalto

namespace kalto::exchange {

// The button's command.
void ExportK5(frmProjectManager& manager);

// The whole project into a new file: the save dialog, frmGauge from 0 to
// 17, no closing message.
void ExportK5NoFilter(qint64 projectId);

// Lists in the window's List1 the plots of its project of the data type
// chosen that pass its filter rows, in number order, with or without
// vegetation: each plot once, by its number, a twin with its kind and its
// place on the forms; each item carries the plot's PlotID.
void LoadExport(reports::frmReportsA& window);

// Writes the plots List1 shows, by their PlotIDs, into a new file: the save
// dialog, the window's own progress bar, then "Export Completed.".
void ExportK5WithFilter(reports::frmReportsA& window);

}  // namespace kalto::exchange
