#pragma once
// The open project's plot recordsets: its full plots and its ground-inspection
// plots, each in PlotID order, carrying the project's columns beside the
// plot's, and written through to tblPlotData.

#include "platform/db/Recordset.h"

namespace kalto {

db::RecordsetPtr OpenFullPlots(const db::DatabasePtr& database, qint64 projectId);
db::RecordsetPtr OpenGroundInspectionPlots(const db::DatabasePtr& database, qint64 projectId);

// One plot by its key, with the columns of the plot recordsets and written
// through to tblPlotData the same way, standing on that plot (no row when it
// is gone). A window opened for a plot reads and writes it here, so its
// entries land on that plot whichever plot the forms move to meanwhile.
db::RecordsetPtr OpenPlotRow(const db::DatabasePtr& database, qint64 plotId);

// Removes the plots of the project that a program stopped while the plot
// number builder added them left behind: plots with no number (Null or
// empty), every other field as a new plot has it (the key, ProjectID and
// the ground-inspection flag aside), and no row in any table that hangs
// off a plot. Every other plot stays, numberless or not. All or nothing;
// a file that cannot be written, or any other failure, leaves the plots as
// they are and is not reported: the project opens all the same. Only a
// Cancel at the wait window is thrown (db::DbError errCancelled). Returns
// how many plots went.
int RemovePlotsLeftByBuilder(db::Database& database, qint64 projectId);
// The same for every project of the database, as it is opened: each project
// is looked at through two searches of the index on its numbers. `swept`,
// where given, tells whether every such plot is gone now (false for a file
// that cannot be written, and where a removal failed).
int RemovePlotsLeftByBuilder(db::Database& database, bool* swept = nullptr);

// The open project's full plots read again into gFullPlots (opened anew on
// gUserDatabase when none is held), standing on the first plot; counts them
// into gFullPlotCount and sets gNoPlotsYet. Every window that changed the
// project's plots behind the recordset's back reloads them here. Throws
// db::DbError; the count and flag are then left as they were.
void ReloadFullPlots();

}  // namespace kalto
