#pragma once
// The open project's plot recordsets: its full plots and its ground-inspection
// plots, each in PlotID order, carrying the project's columns beside the
// plot's, and written through to tblPlotData.

#include "platform/db/Recordset.h"

namespace kalto {

db::RecordsetPtr OpenFullPlots(const db::DatabasePtr& database, qint64 projectId);
db::RecordsetPtr OpenGroundInspectionPlots(const db::DatabasePtr& database, qint64 projectId);

}  // namespace kalto
