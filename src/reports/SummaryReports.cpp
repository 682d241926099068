/*
 * Composes the SQL of the summaries and turns their rows into report tables. The query functions
 * touch no database: they return text with the project id as its one bound parameter, and
 * ReadSummary runs such a clause and reformats the average column if there is one. The life form
 * crosstab goes another way: LifeformQuerySql writes the id into the text, and
 * ReadLifeformCrosstab pivots the rows of Myqry, which must exist in the database before the call.
 * Both ways show averages through AverageText.
 */
#include "reports/SummaryReports.h"

#include "reports/Crosstab.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kalto::reports {

namespace {

// The project's species rows with their names from the species list. A
// code that is not in the list (kept while validation was off) stays, with
// empty names and life form: a summary never drops stored rows unseen.
const QString kSpeciesJoin = QStringLiteral(
    " FROM ((tblPlotData INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) "
    "INNER JOIN tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID) "
    "LEFT JOIN USysAllSpecs ON USysAllSpecs.Code = tblVegSpecies.Species WHERE tblPlotData.ProjectID = ?");

// The average of the group's covers; ReadSummary shows it as "0.000".
const QString kAverage = QStringLiteral("Avg(tblVegSpecies.Cover) AS AvgOfCover");
// Must stay equal to the alias in kAverage: ReadSummary finds the column by this name, and a
// mismatch would leave the averages unrounded without an error.
const QString kAverageColumn = QStringLiteral("AvgOfCover");

const QString kSpeciesNames = QStringLiteral("USysAllSpecs.Lifeform, USysAllSpecs.LatinName, USysAllSpecs.CommonName");

BoundClause withProject(const QString& sql, qint64 projectId)
{
    return BoundClause{sql, {projectId}};
}

}  // namespace

// Joining with || gives Null as soon as one part is Null, hence the ifnull. A Null SiteSeries has
// a Null length, which is not above 0, so it takes the ELSE branch like an empty one. Zone AB,
// subzone c and series 01 give ABc/01.
void RewriteQelUnits(db::Database& database)
{
    database.execute(QStringLiteral(
        "UPDATE tblPlotData SET QELUnit = ifnull(Zone, '') || ifnull(SubZone, '') || "
        "CASE WHEN length(SiteSeries) > 0 THEN '/' || SiteSeries ELSE '' END"));
}

// Groups on the stored QELUnit, so the counts follow edits of zone, subzone or site series only
// once RewriteQelUnits has run.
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

// Grouping is on the joined text without regard to case, so ABc and abC make one unit; the site
// series plays no part.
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

// Because of the left join, a species row with two attributes comes out twice, and one without
// attributes comes out once with Nulls.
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
    // Takes off the ? that ends kSpeciesJoin so that the number can stand there and the text needs
    // no bound value; the placeholder must stay the last character of the join.
    sql.chop(1);
    return sql + QString::number(projectId);
}

QString AverageText(double average)
{
    constexpr int kDecimals = 3;
    // Below 1e15 the thousandths reach 1e18 at most, which a qint64 still holds.
    if (!std::isfinite(average) || std::fabs(average) >= 1e15)
        return QString::number(average, 'f', kDecimals);
    // The value as the 15 significant digits it shows, then rounded on
    // those decimal digits, a half away from zero: an average of exactly
    // x.xxx5 goes up whatever the binary value beneath it.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(average));  // d.dddddddddddddde±XX
    QByteArray digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // For 2.0005 the exponent is 0 and kept is 4: the digits give 2000 units, the next digit is 5,
    // and the result is 2.001. For 0.0005 kept is 0, so the first digit alone decides and gives
    // 0.001. A negative kept means the value is too small to round up.
    const int kept = exponent + 1 + kDecimals;  // digits down to the last decimal
    qint64 units = 0;  // the result in thousandths
    if (kept >= 0) {
        for (int i = 0; i < kept; ++i)
            units = units * 10 + (i < digits.size() ? digits[i] - '0' : 0);
        if (kept < digits.size() && digits[kept] >= '5')
            ++units;
    }
    QString text = QString::number(units / 1000) + u'.' + QStringLiteral("%1").arg(units % 1000, kDecimals, 10, QChar(u'0'));
    // A small negative that rounds to nothing, such as -0.0004, shows 0.000 without a sign.
    if (average < 0 && units != 0)
        text.prepend(u'-');
    return text;
}

ReportTable ReadSummary(db::Database& database, const BoundClause& query)
{
    ReportTable table = ReadReport(database, query.text, query.params);
    const int column = int(table.columns.indexOf(kAverageColumn));
    // PlotsPerQelQuery and AllSpeciesQuery select no average, so their tables come back as read.
    if (column < 0)
        return table;
    // A double's text gives back the same double.
    table.cells.rewriteColumn(column, [](const QString& text) { return AverageText(text.toDouble()); });
    return table;
}

ReportTable ReadLifeformCrosstab(db::Database& database)
{
    ReportTable table;
    Crosstab crosstab(Crosstab::Aggregate::Avg);
    const std::vector<db::Row> rows = database.query(QStringLiteral(
        "SELECT Lifeform, Species, Cover FROM Myqry WHERE Species IS NOT NULL ORDER BY Lifeform"));
    for (const db::Row& row : rows)
        crosstab.add({ReportValue(row[0])}, row[1].toString(), row[2]);
    // Without rows the table has no columns either, not bare headings.
    if (crosstab.rowCount() == 0)
        return table;
    const QStringList& species = crosstab.columns();
    table.columns << QStringLiteral("Lifeform") << QStringLiteral("Total Of Species") << species;
    table.cells = ui::CellStore(int(table.columns.size()));
    for (int r = 0; r < crosstab.rowCount(); ++r) {
        QStringList row;
        row.reserve(species.size() + 2);
        row << crosstab.rowKey(r).constFirst() << QString::number(crosstab.entries(r));
        for (int c = 0; c < species.size(); ++c) {
            // No average for the pair leaves the cell empty, which keeps it apart from a true
            // average of 0.000.
            const std::optional<double> average = crosstab.cell(r, c);
            row << (average ? AverageText(*average) : QString());
        }
        table.cells.appendRow(row);
    }
    table.cells.finish();
    return table;
}

}  // namespace kalto::reports
