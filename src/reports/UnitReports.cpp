/*
 * Builds the queries behind the unit reports and turns one unit's plots on their side for the
 * grid. UnitCondition gives the condition that EnvironmentQuery joins to the filter;
 * RunEnvironmentReport runs the query and makes a row per field with a cell per plot, gathering
 * means on the way; ShowEnvironmentReport hands the rows to the grid. Parameters must be added in
 * the order of their ? marks in the text. The captions written in the select also serve as keys
 * for the mean and date fields.
 */
#include "reports/UnitReports.h"

#include "platform/ui/DataGrid.h"

#include <QRegularExpression>

namespace kalto::reports {

namespace {

bool isEmptyValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// The report's fields under their captions. Latitude and longitude join
// their parts with Null as empty, so that a plot without them shows "::".
const QString kEnvironmentSelect = QStringLiteral(
    "SELECT  PlotNumber ,  StructuralStage as [Structural Stage], MapUnit as [Map Unit], Elevation, "
    "SlopeGradient as [Slope Gradient], Aspect, MesoSlopePosition as [Meso Slope Position], "
    "SurfaceTopography as [Surface Topography], SurfaceSize as [Surface Size], SurfaceType as [Surface Type], "
    "MoistureRegime as [Moisture Regime], NutrientRegime as [Nutrient Regime], "
    "TerrainSurficial as [Terrain Surficial], TerrainUnderlying as [Terrain Underlying], "
    "BedrockGeology as [Bedrock Geology], BedrockGeology2 as [Bedrock Geology 2], "
    "BedrockGeology3 as [Bedrock Geology 3], CoarseFragLith as [Coarse Frag Lith], "
    " CoarseFragLith2 as [Coarse Frag Lith 2], CoarseFragLith3 as [Coarse Frag Lith 3],  "
    "[SoilClassSubGroup] AS SoilClass, RootZoneParticleSize as [Root Zone Particle Size], "
    "SoilDrainage as [Soil Drainage], HumusForm as [Humus Form], RootingDepth as [Rooting Depth], "
    "SeepageDepth as [Seepage Depth], RootRestrictingType as [Root Restricting Type], "
    "RootRestrictingDepth as [Root Restricting Depth], Exposure, "
    "SuccessionalStatus as [Successional Status] , SiteDisturbance1 as [Site Disturbance 1], "
    "SiteDisturbance2 as [Site Disturbance 2] , SiteDisturbance3 as [Site Disturbance 3], "
    "SubstrateDecWood as [Substrate Dec Wood], SubstrateBedrock as [Substrate Bedrock], "
    "SubstrateRocks as [Substrate Rocks], SubstrateMineralSoil as [Substrate Mineral Soil], "
    "SubstrateOrganicMatter as [Substrate Organic Matter], SubstrateWater as [Substrate Water], "
    "StrataCoverHerb as [Strata Cover Herb], StrataCoverMoss as [Strata Cover Moss], "
    "StrataCoverShrub as [Strata Cover Shrub], StrataCoverTree as [Strata Cover Tree], Date, Location, "
    "NtsMapSheet as [Nts Map Sheet], SiteSurveyor as [Site Surveyor], Ecosection, "
    "ifnull(LatitudeDegree, '') || ':' || ifnull(LatitudeMinute, '') || ':' || ifnull(LatitudeSecond, '') as Latitude, "
    "ifnull(LongitudeDegree, '') || ':' || ifnull(LongitudeMinute, '') || ':' || ifnull(LongitudeSecond, '') "
    "as Longitude, UTMZone as [UTM Zone], UTMNorthing as [UTM Northing], UTMEasting as [UTM Easting], "
    "AirPhotoNum as [Air Photo Num], XCoord as [X Coordinate], YCoord as [Y Coordinate], "
    "PhotoRollNum as [Photo Roll Num], PhotoFrameNum as [Photo Frame Num] "
    "From tblPlotData ");

// Has to equal the column's name in the select: RunEnvironmentReport compares the two to tell
// ShownValue which field is a date.
const QString kDateCaption = QStringLiteral("Date");

}  // namespace

QString UnitCaption(const QVariant& zone, const QVariant& subZone, const QVariant& siteSeries)
{
    const auto text = [](const QVariant& v) { return isEmptyValue(v) ? QString() : v.toString(); };
    QString caption = text(zone) + text(subZone);
    if (!isEmptyValue(siteSeries))
        caption += u'/' + siteSeries.toString();
    return caption;
}

// Writes a piece for each of the three fields, so the text is never empty, but adds a parameter
// only for a field that is given. Zone AB, no subzone and series 01 give a test of Zone, the Null
// or empty test of SubZone and a test of SiteSeries, with AB and 01 as parameters.
BoundClause UnitCondition(const QVariant& zone, const QVariant& subZone, const QVariant& siteSeries)
{
    struct Piece {
        const char* given;  // the piece of a field the unit gives
        const char* column;
        const QVariant& value;
    };
    const Piece pieces[] = {{"  Zone = ?", "Zone", zone},
                            {" SubZone= ?", "SubZone", subZone},
                            {" SiteSeries = ?", "SiteSeries", siteSeries}};
    BoundClause clause;
    for (const Piece& piece : pieces) {
        if (!clause.text.isEmpty())
            clause.text += QStringLiteral(" AND ");
        if (isEmptyValue(piece.value)) {
            // The brackets keep the Or from reaching past this field once the pieces are joined by
            // AND.
            clause.text += QStringLiteral(" (%1 Is Null Or %1 = '')").arg(QLatin1String(piece.column));
        } else {
            clause.text += QLatin1String(piece.given);
            clause.params << piece.value.toString();
        }
    }
    return clause;
}

// The texts of where and have bring their own keywords; when one is empty, WHERE or HAVING is
// written here. The project is tested in HAVING, which works because ProjectID is grouped on, so
// its value comes after those of where and have.
BoundClause UnitListQuery(const BoundClause& where, const BoundClause& have, qint64 projectId, DataType dataType,
                          bool vegetation)
{
    BoundClause query;
    // A Null field and an empty one are one unit, as the unit condition takes them.
    query.text = QStringLiteral(
        "SELECT tblPlotData.ProjectID, ifnull(tblPlotData.Zone, '') AS Zone, ifnull(tblPlotData.SubZone, '') AS SubZone, "
        "ifnull(tblPlotData.SiteSeries, '') AS SiteSeries, Count(tblPlotData.Zone) AS Total ");
    query.text += vegetation ? VegetationSource() : QStringLiteral("From tblPlotData ");
    // The kind condition starts with a blank and AND: mid(1) drops the blank to follow the filter,
    // mid(5) drops the joining word too, to follow WHERE. It is plain text and brings no
    // parameters.
    const QString kind = DataTypeCondition(dataType);
    if (!where.isEmpty()) {
        query.text += where.text;
        query.params << where.params;
        if (!kind.isEmpty())
            query.text += kind.mid(1) + u' ';
    } else if (!kind.isEmpty()) {
        query.text += QStringLiteral(" WHERE ") + kind.mid(5) + u' ';
    }
    query.text += QStringLiteral(
        "GROUP BY tblPlotData.ProjectID, ifnull(tblPlotData.Zone, '') COLLATE NOCASE, "
        "ifnull(tblPlotData.SubZone, '') COLLATE NOCASE, ifnull(tblPlotData.SiteSeries, '') COLLATE NOCASE ");
    if (!have.isEmpty()) {
        query.text += have.text + QStringLiteral(" AND tblPlotData.ProjectID = ?");
        query.params << have.params;
    } else {
        query.text += QStringLiteral("HAVING tblPlotData.ProjectID = ? ");
    }
    query.params << projectId;
    return query;
}

// --- The environment unit report ------------------------------------------------------------

const QStringList& EnvironmentMeanFields()
{
    // These must match the select's captions letter for letter; one that does not would leave its
    // mean blank without an error.
    static const QStringList fields{
        "Elevation", "Slope Gradient", "Aspect", "Moisture Regime", "Rooting Depth", "Seepage Depth",
        "Root Restricting Depth", "Substrate Dec Wood", "Substrate Bedrock", "Substrate Rocks",
        "Substrate Mineral Soil", "Substrate Organic Matter", "Substrate Water", "Strata Cover Herb",
        "Strata Cover Moss", "Strata Cover Shrub", "Strata Cover Tree"};
    return fields;
}

// The values 10, 0, Null and 20 give a sum of 30 and a count of 2, so a mean of 15. A negative
// value lowers the sum without being counted.
void FieldMean::add(const QVariant& value)
{
    double x = 0;
    if (value.isValid() && !value.isNull()) {
        if (ui::isNumber(value)) {
            x = value.toDouble();
        } else {
            static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
            if (number.match(value.toString()).hasMatch())
                x = value.toString().trimmed().toDouble();
        }
    }
    m_sum += x;
    if (x > 0)
        ++m_count;
}

QString FieldMean::text() const
{
    // The count alone would not do as a test: 5 and -8 leave a count of 1 but a sum of -3.
    if (!(m_sum > 0) || m_count == 0)
        return QString();
    return QString::number(m_sum / m_count, 'g', 15);
}

// The unit's text must not be empty, as AND or WHERE is written before it in either case.
// Parameters go filter, unit, project.
BoundClause EnvironmentQuery(const BoundClause& where, const BoundClause& unit, qint64 projectId, DataType dataType)
{
    BoundClause query;
    query.text = kEnvironmentSelect;
    if (!where.isEmpty()) {
        query.text += where.text + QStringLiteral(" AND ") + unit.text;
        query.params << where.params;
    } else {
        query.text += QStringLiteral(" WHERE ") + unit.text;
    }
    query.params << unit.params;
    query.text += QStringLiteral(" AND tblPlotData.ProjectID = ? ") + DataTypeCondition(dataType) +
                  QStringLiteral(" ORDER BY tblPlotData.PlotNumber");
    query.params << projectId;
    return query;
}

EnvironmentReport RunEnvironmentReport(db::Database& database, const BoundClause& query,
                                       const std::function<void(int, int)>& progress)
{
    EnvironmentReport report;
    std::vector<db::Row> plots = database.query(query.text, query.params);
    if (plots.empty())
        return report;
    const QStringList names = plots.front().names();
    // Field j is column j + 1 of the query, so PlotNumber has to stay first in the select.
    const int fields = int(names.size()) - 1;  // after PlotNumber
    const QStringList& meanFields = EnvironmentMeanFields();
    const auto size = size_t(fields);
    const int count = int(plots.size());
    // A row per field: its caption, its mean (set at the end), a cell per plot.
    report.rows.resize(size);
    for (int j = 0; j < fields; ++j) {
        QVariantList& row = report.rows[size_t(j)];
        row.reserve(count + 2);
        // The empty text holds cell 1 for the mean, so plot i lands in cell i + 2; with 3 plots a
        // row ends up with 5 cells.
        row << names[j + 1] << QString();
    }
    std::vector<FieldMean> means(size);
    std::vector<bool> isMean(size);
    std::vector<bool> isDate(size);
    for (int j = 0; j < fields; ++j) {
        isMean[size_t(j)] = meanFields.contains(names[j + 1]);
        isDate[size_t(j)] = names[j + 1] == kDateCaption;
    }
    report.plotNumbers.reserve(count);
    for (int i = 0; i < count; ++i) {
        db::Row& plot = plots[size_t(i)];
        report.plotNumbers << plot[0].toString();
        for (int j = 0; j < fields; ++j) {
            const QVariant& value = plot[j + 1];
            report.rows[size_t(j)].append(ShownValue(value, isDate[size_t(j)]));
            if (isMean[size_t(j)])
                means[size_t(j)].add(value);
        }
        plot = db::Row();  // its texts share the strings; the rest goes now
        // Calling an empty std::function throws, hence the test. A plot is reported once its cells
        // are in, the last one as count - 1.
        if (progress)
            progress(i, count);
    }
    // A field without a mean has an untouched FieldMean, whose text is empty, so its cell stays
    // blank.
    for (int j = 0; j < fields; ++j)
        report.rows[size_t(j)][1] = means[size_t(j)].text();
    return report;
}

// The columns have to follow the cells of a row: caption, mean, then the plots as plotNumbers
// lists them. The report comes by value, so its rows can be moved out.
void ShowEnvironmentReport(ui::DataGrid& grid, EnvironmentReport report)
{
    // The earlier state is put back at the end, so a caller that had already stopped redrawing
    // finds it still stopped.
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    std::vector<ui::DataGrid::ColumnSpec> columns{{QStringLiteral("Fields"), 2000, {}},
                                                  {QStringLiteral("Mean"), 1000, QStringLiteral("0.00")}};
    for (const QString& plot : report.plotNumbers)
        columns.push_back({plot, PlotColumnWidth(plot), {}});
    grid.replaceColumns(columns);
    for (QVariantList& row : report.rows)
        grid.addRow(std::move(row));
    grid.setRedraw(redraw);
}

}  // namespace kalto::reports
