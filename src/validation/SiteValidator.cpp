#include "validation/SiteValidator.h"

#include <functional>

namespace kalto::validation {

namespace {

struct CodedColumn {
    const char* column;
    const char* listPrefix;
    bool groundInspection;  // also checked on ground-inspection plots
};

// The coded site columns, in the order their lines come.
const CodedColumn kCodedColumns[] = {
    {"TransDistrib", "TransDistrib", true},
    {"Ecosection", "Ecosection", true},
    {"MoistureRegime", "Moisture", true},
    {"MoistureRegimeSub", "Moisture", false},
    {"NutrientRegime", "Nutrient", true},
    {"SuccessionalStatus", "Successional", true},
    {"StructuralStage", "StructuralStage", true},
    {"RealmClass", "Realm", true},
    {"SiteDisturbance1", "SiteDisturbance", true},
    {"SiteDisturbance2", "SiteDisturbance", true},
    {"SiteDisturbance3", "SiteDisturbance", true},
    {"MesoSlopePosition", "Meso", true},
    {"SurfaceTopography", "SurfaceShape", true},
    {"SurfaceSize", "SurfaceSize", true},
    {"SurfaceType", "SurfaceType", true},
    {"Exposure", "Exposure", true},
    {"SiteModifier1", "SiteModifiers", true},
    {"SiteModifier2", "SiteModifiers", true},
};

const QString kFirst = QStringLiteral("Site Form, PlotNumber: ");

using RowText = std::function<QString(const db::Row&)>;

struct Check {
    QString sql;
    RowText line;
    // Whether a returned row is offending; every row when empty.
    std::function<bool(const db::Row&)> offending;
};

QString at(const db::Row& row, int column)
{
    return LineText(row[column]);
}

// The classification columns of the hierarchy checks' lines.
const QString kClassification = QStringLiteral(
    "SELECT tblPlotData.PlotNumber, tblPlotData.Region, tblPlotData.Zone, tblPlotData.SubZone");

// A classification level that no unit of the list carries together with the
// levels above it: the plot's column is filled and no unit matches. The last
// of `levels` is the level tested; a site series column of the plot matches
// the list's SiteSeries. A Null level above matches no unit, as in a join.
QString hierarchySql(const QString& select, const QStringList& levels)
{
    const auto listColumn = [](const QString& plotColumn) {
        return plotColumn.startsWith(u"SiteSeries") ? QStringLiteral("SiteSeries") : plotColumn;
    };
    QStringList match;
    for (const QString& level : levels)
        match << QStringLiteral("USysMapUnitList.%1 = tblPlotData.%2").arg(listColumn(level), level);
    return select +
           QStringLiteral(" FROM tblPlotData WHERE tblPlotData.ProjectID = ? AND tblPlotData.%1 IS NOT NULL"
                          " AND tblPlotData.%1 <> '' AND tblPlotData.Orlanti = ?"
                          " AND NOT EXISTS (SELECT 1 FROM USysMapUnitList WHERE %2) ORDER BY tblPlotData.PlotNumber")
               .arg(levels.last(), match.join(QStringLiteral(" AND ")));
}

std::vector<Check> siteChecks(bool groundInspection)
{
    std::vector<Check> checks;
    for (const CodedColumn& c : kCodedColumns) {
        if (groundInspection && !c.groundInspection)
            continue;
        const QString column = QString::fromLatin1(c.column);
        const QString prefix = QString::fromLatin1(c.listPrefix);
        checks.push_back({CodeCheckSql({.column = column,
                                        .table = QStringLiteral("tblPlotData"),
                                        .childColumn = {},
                                        .listTable = QStringLiteral("USysTableOfListsEnv"),
                                        .listColumn = prefix + QStringLiteral("Code")}),
                          [column](const db::Row& r) {
                              return kFirst + at(r, 0) + u',' + column + QStringLiteral(": ") + at(r, 1);
                          },
                          {}});
    }

    const QString withSeries = kClassification + QStringLiteral(", tblPlotData.SiteSeries");
    checks.push_back({hierarchySql(withSeries, {QStringLiteral("Region")}),
                      [](const db::Row& r) { return kFirst + at(r, 0) + QStringLiteral(",Region: ") + at(r, 1); },
                      {}});
    checks.push_back({hierarchySql(withSeries, {QStringLiteral("Region"), QStringLiteral("Zone")}),
                      [](const db::Row& r) {
                          return kFirst + at(r, 0) + QStringLiteral(",Region: ") + at(r, 1) + QStringLiteral(",Zone: ") +
                                 at(r, 2) + u' ';
                      },
                      {}});
    checks.push_back({hierarchySql(withSeries,
                                   {QStringLiteral("Region"), QStringLiteral("Zone"), QStringLiteral("SubZone")}),
                      [](const db::Row& r) {
                          return kFirst + at(r, 0) + QStringLiteral(",Region: ") + at(r, 1) + QStringLiteral(",Zone: ") +
                                 at(r, 2) + QStringLiteral(",Subzone: ") + at(r, 3);
                      },
                      {}});
    for (const QString& series : {QStringLiteral("SiteSeries"), QStringLiteral("SiteSeries2"), QStringLiteral("SiteSeries3")}) {
        checks.push_back({hierarchySql(kClassification + QStringLiteral(", tblPlotData.") + series,
                                       {QStringLiteral("Region"), QStringLiteral("Zone"), QStringLiteral("SubZone"), series}),
                          [series](const db::Row& r) {
                              return kFirst + at(r, 0) + QStringLiteral(",Region: ") + at(r, 1) +
                                     QStringLiteral(",Zone: ") + at(r, 2) + QStringLiteral(",Subzone: ") + at(r, 3) +
                                     u',' + series + QStringLiteral(": ") + at(r, 4);
                          },
                          {}});
    }

    // The symbol the list gives for the plot's classification, when both
    // are known and differ as text (letter case counts).
    checks.push_back(
        {kClassification +
             QStringLiteral(", tblPlotData.SiteSeries, tblPlotData.SiteSeriesSymbol AS CurrentSSS,"
                            " USysMapUnitList.SiteSeriesSymbol AS CorrectSSS"
                            " FROM tblPlotData LEFT JOIN USysMapUnitList ON tblPlotData.Region = USysMapUnitList.Region"
                            " AND tblPlotData.Zone = USysMapUnitList.Zone AND tblPlotData.SubZone = USysMapUnitList.SubZone"
                            " AND tblPlotData.SiteSeries = USysMapUnitList.SiteSeries"
                            " WHERE tblPlotData.ProjectID = ? AND tblPlotData.Orlanti = ? AND tblPlotData.SiteSeries <> '00'"
                            " ORDER BY tblPlotData.PlotNumber"),
         [](const db::Row& r) {
             return kFirst + at(r, 0) + QStringLiteral(",Region: ") + at(r, 1) + QStringLiteral(",Zone: ") + at(r, 2) +
                    QStringLiteral(",Subzone: ") + at(r, 3) + QStringLiteral(",Site Series: ") + at(r, 4) +
                    QStringLiteral(",Site Series Symbol: ") + at(r, 6);
         },
         [](const db::Row& r) {
             const QVariant& current = r[5];
             const QVariant& correct = r[6];
             if (current.isNull() || !current.isValid() || correct.isNull() || !correct.isValid())
                 return false;
             return current.toString() != correct.toString();
         }});
    return checks;
}

}  // namespace

void ValidateSiteForm(ValidationRun& run)
{
    for (const Check& check : siteChecks(run.groundInspection()))
        for (const db::Row& row : run.select(check.sql))
            if (!check.offending || check.offending(row))
                run.addLine(check.line(row));
}

}  // namespace kalto::validation
