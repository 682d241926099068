#include "projects/ProjectPlots.h"

#include "shell/Globals.h"

namespace kalto {

namespace {

const char* const kPlotColumns =
    "SELECT tblProjectManager.*, tblPlotData.* FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID ";

db::RecordsetPtr openPlots(const db::DatabasePtr& database, qint64 projectId, bool groundInspection)
{
    // The plot's columns come last so that a name both tables hold reads the
    // same value either way (ProjectID), while edits go to tblPlotData.
    return db::Recordset::open(database,
                               QString::fromLatin1(kPlotColumns) +
                                   "WHERE tblProjectManager.ProjectID = ? AND (tblPlotData.Orlanti <> 0) = ? "
                                   "ORDER BY tblPlotData.PlotID",
                               {projectId, groundInspection ? 1 : 0}, {"tblPlotData", "PlotID", false});
}

}  // namespace

db::RecordsetPtr OpenFullPlots(const db::DatabasePtr& database, qint64 projectId)
{
    return openPlots(database, projectId, false);
}

db::RecordsetPtr OpenGroundInspectionPlots(const db::DatabasePtr& database, qint64 projectId)
{
    return openPlots(database, projectId, true);
}

db::RecordsetPtr OpenPlotRow(const db::DatabasePtr& database, qint64 plotId)
{
    db::RecordsetPtr row = db::Recordset::open(database, QString::fromLatin1(kPlotColumns) + "WHERE tblPlotData.PlotID = ?",
                                               {plotId}, {"tblPlotData", "PlotID", false});
    if (row->recordCount() > 0)
        row->moveFirst();
    return row;
}

void ReloadFullPlots()
{
    if (gFullPlots)
        gFullPlots->requery();
    else
        gFullPlots = OpenFullPlots(gUserDatabase, gCurrentProjectID);
    const int count = gFullPlots->recordCount();
    if (count > 0)
        gFullPlots->moveFirst();
    gFullPlotCount = count;
    gNoPlotsYet = count == 0;
}

}  // namespace kalto
