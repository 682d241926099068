#pragma once
// The process-wide state that the windows share, as one module: the open
// databases, the current project and its plot recordsets, and the plot
// hand-over between windows.

#include "platform/db/Recordset.h"

#include <QString>

namespace kalto {

// The installation.
inline QString gInstallFolder;          // from the registry value "Location"; ends with "/"
inline db::DatabasePtr gSystemDatabase;  // "system.mdb", open for the whole run
inline QString gSystemDatabasePath;

// The open user database. Its path keeps the case of the file system's
// name: file names on this system are case-sensitive, so a path in lower
// case could name another file or none.
inline db::DatabasePtr gUserDatabase;
inline QString gUserDatabasePath;
inline bool gDatabaseRefused = false;   // set when a database was refused for its version; never reset

// The current project.
inline qint64 gCurrentProjectID = 0;
inline QString gCurrentProjectName;
inline int gCurrentProjectType = 0;     // 0 ordinary, 1 site-index (SIQEL)
inline bool gStemAnalysis = false;

// The plot recordsets and their counts; the current row is the current plot.
inline db::RecordsetPtr gFullPlots;
inline int gFullPlotCount = 0;
inline db::RecordsetPtr gGroundInspectionPlots;
inline int gGroundInspectionPlotCount = 0;

// The plot hand-over between windows.
inline qint64 gCurrentPlotID = 0;
inline bool gNoPlotsYet = false;
inline bool gPlotDialogGroundInspection = false;
inline bool gPlotDialogAddNew = false;
// The scroll position of page 1 of the ground inspection form, kept while
// the terrain builder covers it.
inline int gGroundInspectionFrameTop = 0;

// The data or grid window in front, on which the main window's commands act.
inline QString gCurrentFormName;
inline bool gWildlifeFormsHidden = false;

// The program the site-index export writes for ("Bramtor"), set by the main
// window's "E&xport to Bramtor" and "Export &All Projects"; the export window
// reads it, and the check mark of "Export &All Projects" to export every
// project instead of the open one.
inline QString gExportTarget;

// Scratch caption of the wait or progress window within one operation.
inline QString gStatusText;

// Forgets the open project and its plot recordsets, so that nothing of it
// (its switches, its plots) can be written into a database opened or created
// afterwards.
inline void ForgetCurrentProject()
{
    gCurrentProjectID = 0;
    gCurrentProjectName.clear();
    gCurrentProjectType = 0;
    gStemAnalysis = false;
    gFullPlots.reset();
    gFullPlotCount = 0;
    gGroundInspectionPlots.reset();
    gGroundInspectionPlotCount = 0;
    gCurrentPlotID = 0;
    gNoPlotsYet = false;
    gPlotDialogGroundInspection = false;
    gPlotDialogAddNew = false;
    gGroundInspectionFrameTop = 0;
    gCurrentFormName.clear();
    gWildlifeFormsHidden = false;
}

}  // namespace kalto
