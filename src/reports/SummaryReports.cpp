#include "reports/SummaryReports.h"

#include "reports/Crosstab.h"

namespace kalto::reports {

namespace {

// The project's species rows with their names from the species list. A
// code that is not in the list (kept while validation was off) stays, with
// empty names and life form: a summary never drops stored rows unseen.
const QString kSpeciesJoin = QStringLiteral(
    " FROM ((tblPlotData INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) "
    "INNER JOIN tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID) "
    "LEFT JOIN USysAllSpecs ON USysAllSpecs.Code = tblVegSpecies.Species WHERE tblPlotData.ProjectID = ?");

// The average of the group's covers as "0.000"; nothing when none has a value.
const QString kAverage = QStringLiteral(
    "CASE WHEN Avg(tblVegSpecies.Cover) IS NULL THEN NULL ELSE printf('%.3f', Avg(tblVegSpecies.Cover)) END "
    "AS AvgOfCover");

const QString kSpeciesNames = QStringLiteral("USysAllSpecs.Lifeform, USysAllSpecs.LatinName, USysAllSpecs.CommonName");

BoundClause withProject(const QString& sql, qint64 projectId)
{
    return BoundClause{sql, {projectId}};
}

}  // namespace

void RewriteQelUnits(db::Database& database)
{
    database.execute(QStringLiteral(
        "UPDATE tblPlotData SET QELUnit = ifnull(Zone, '') || ifnull(SubZone, '') || "
        "CASE WHEN length(SiteSeries) > 0 THEN '/' || SiteSeries ELSE '' END"));
}

BoundClause PlotsPerQelQuery(qint64 projectId)
{
    return withProject(QStringLiteral(
        "SELECT tblProjectManager.ProjectName, tblPlotData.QELUnit, Count(tblPlotData.PlotNumber) AS PlotNumber_Count "
        "FROM tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
        "WHERE tblProjectManager.ProjectID = ? "
        "GROUP BY tblProjectManager.ProjectID, tblProjectManager.ProjectName, tblPlotData.QELUnit "
        "ORDER BY tblProjectManager.ProjectName, tblPlotData.QELUnit"),
                       projectId);
}

BoundClause PlotNumberSpeciesQuery(qint64 projectId)
{
    return withProject(QStringLiteral("SELECT tblPlotData.PlotNumber, tblVegSpecies.Species, ") + kSpeciesNames +
                           QStringLiteral(", ") + kAverage + kSpeciesJoin +
                           QStringLiteral(" GROUP BY tblPlotData.PlotNumber, tblVegSpecies.Species, ") + kSpeciesNames,
                       projectId);
}

BoundClause QelSpeciesQuery(qint64 projectId)
{
    return withProject(QStringLiteral("SELECT ifnull(tblPlotData.Zone, '') || ifnull(tblPlotData.SubZone, '') AS "
                                      "QELUnit1, tblVegSpecies.Species, ") +
                           kSpeciesNames + QStringLiteral(", ") + kAverage + kSpeciesJoin +
                           QStringLiteral(" GROUP BY ifnull(tblPlotData.Zone, '') || ifnull(tblPlotData.SubZone, '') "
                                          "COLLATE NOCASE, tblVegSpecies.Species, ") +
                           kSpeciesNames,
                       projectId);
}

BoundClause AllSpeciesQuery(qint64 projectId)
{
    return withProject(QStringLiteral("SELECT tblVegSpecies.Species, ") + kSpeciesNames + kSpeciesJoin +
                           QStringLiteral(" GROUP BY tblVegSpecies.Species, ") + kSpeciesNames +
                           QStringLiteral(" ORDER BY tblVegSpecies.Species"),
                       projectId);
}

BoundClause QelPlotLayerSpeciesQuery(qint64 projectId)
{
    return withProject(
        QStringLiteral(
            "SELECT ifnull(tblPlotData.Zone, '') || ifnull(tblPlotData.SubZone, '') AS QEL, tblPlotData.PlotNumber, "
            "tblVegLayer.Layer, tblVegSpecies.Species, USysAllSpecs.LatinName, USysAllSpecs.CommonName, "
            "USysAllSpecs.Lifeform, tblVegSpecies.Cover, tblVegExtraInfo.VegExtraInfoCode, tblVegExtraInfo.ValueCode "
            "FROM ((tblPlotData INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) "
            "INNER JOIN tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID) "
            "LEFT JOIN tblVegExtraInfo ON tblVegSpecies.VegSpeciesID = tblVegExtraInfo.VegSpeciesID "
            "LEFT JOIN USysAllSpecs ON USysAllSpecs.Code = tblVegSpecies.Species "
            "WHERE tblPlotData.ProjectID = ? "
            "ORDER BY QEL COLLATE NOCASE, tblPlotData.PlotNumber, tblVegSpecies.Species"),
        projectId);
}

QString LifeformQuerySql(qint64 projectId)
{
    QString sql = QStringLiteral("SELECT USysAllSpecs.Lifeform, tblVegSpecies.Species, tblVegSpecies.Cover") +
                  kSpeciesJoin;
    sql.chop(1);
    return sql + QString::number(projectId);
}

QString AverageText(double average)
{
    return QString::number(average, 'f', 3);
}

ReportTable ReadLifeformCrosstab(db::Database& database)
{
    ReportTable table;
    Crosstab crosstab(Crosstab::Aggregate::Avg);
    const std::vector<db::Row> rows = database.query(QStringLiteral(
        "SELECT Lifeform, Species, Cover FROM Myqry WHERE Species IS NOT NULL ORDER BY Lifeform"));
    for (const db::Row& row : rows)
        crosstab.add({ReportValue(row[0])}, row[1].toString(), row[2]);
    if (crosstab.rowCount() == 0)
        return table;
    const QStringList& species = crosstab.columns();
    table.columns << QStringLiteral("Lifeform") << QStringLiteral("Total Of Species") << species;
    for (int r = 0; r < crosstab.rowCount(); ++r) {
        QString text = crosstab.rowKey(r).constFirst() + u'\t' + QString::number(crosstab.entries(r)) + u'\t';
        for (int c = 0; c < species.size(); ++c) {
            if (const std::optional<double> average = crosstab.cell(r, c))
                text += AverageText(*average);
            text += u'\t';
        }
        table.rows << text;
    }
    return table;
}

}  // namespace kalto::reports
