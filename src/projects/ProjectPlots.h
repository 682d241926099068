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

}  // namespace kalto
