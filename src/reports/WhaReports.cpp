#include "reports/WhaReports.h"

#include "reports/ReportTable.h"

namespace kalto::reports {

namespace {

// A one-character digit test that is false for an empty or Null text.
QString isDigit(const QString& text)
{
    return u'(' + text + QStringLiteral(" GLOB '[0-9]')");
}

// Joins texts as the site columns want them: a Null part adds nothing.
QString joined(const QStringList& parts)
{
    QStringList safe;
    for (const QString& part : parts)
        safe << (part.startsWith(u'\'') ? part : QStringLiteral("ifnull(%1, '')").arg(part));
    return safe.join(QStringLiteral(" || "));
}

const QString kSlash = QStringLiteral("instr(StructuralStage, '/')");
const QString kBeforeSlash = QStringLiteral("substr(StructuralStage, instr(StructuralStage, '/') - 1, 1)");

}  // namespace

const std::vector<DerivedColumn>& DerivedSiteColumns()
{
    static const std::vector<DerivedColumn> columns{
        {"DISTCLS", "substr(SiteDisturbance1, 1, 1)"},
        {"DISSSCLS", "CASE WHEN instr(SiteDisturbance1, '.') > 0 THEN substr(SiteDisturbance1, 3, 1) END"},
        // A "." at the third position or later.
        {"DISSSCLS1", "CASE WHEN instr(substr(SiteDisturbance1, 3), '.') > 0 THEN substr(SiteDisturbance1, 5, 1) END"},
        {"STANDARD_EU",
         joined({"Ecosection", "' '", "BGC_zone", "' '", "BGC_subzone", "' '", "BGC_Vrt", "' '", "BGC_PHASE", "'  '",
                 "SiteSeries", "'/'", "SITEMC_S", "' '", "ifnull(SiteModifier1, ' ')", "' '",
                 "ifnull(SiteModifier2, ' ')", "' '", "STRCT_S"})},
        {"STRCT_M", "CASE WHEN STRCT1 IS NULL AND STRCT2 IS NULL THEN STRCT3 ELSE " + joined({"STRCT1", "STRCT2"}) +
                        " END"},
        {"Stand_A", "CASE WHEN STRCT1 IS NOT NULL OR STRCT2 IS NOT NULL THEN STRCT3 END"},
        {"BGC_subzone", "CASE WHEN length(SubZone) = 2 THEN SubZone || ' ' WHEN " + isDigit("substr(SubZone, 3, 1)") +
                            " THEN substr(SubZone, 1, 2) || ' ' WHEN " + isDigit("substr(SubZone, 4, 1)") +
                            " THEN substr(SubZone, 1, 3) END"},
        {"BGC_zone", "CASE length(Zone) WHEN 2 THEN Zone || '  ' WHEN 3 THEN Zone || ' ' WHEN 4 THEN Zone END"},
        {"BGC_Vrt", "CASE WHEN length(SubZone) > 2 THEN CASE WHEN " + isDigit("substr(SubZone, 3, 1)") +
                        " THEN substr(SubZone, 3, 1) WHEN " + isDigit("substr(SubZone, 4, 1)") +
                        " THEN substr(SubZone, 4, 1) ELSE ' ' END END"},
        // The character before the last is at position 1 or later.
        {"BGC_PHASE", "CASE WHEN length(SubZone) >= 2 AND " + isDigit("substr(SubZone, length(SubZone) - 1, 1)") +
                          " THEN substr(SubZone, -1) ELSE ' ' END"},
        {"SITEMC_S", "substr(MapUnit, 1, 2)"},
        {"STRCT_S", "substr(StructuralStage, 1, 1)"},
        {"STRCT1", "CASE WHEN " + kSlash + " = 0 AND NOT " + isDigit("substr(StructuralStage, -1)") +
                       " THEN substr(StructuralStage, -1) END"},
        // A "/" at the start has no character before it.
        {"STRCT2", "CASE WHEN " + kSlash + " > 1 AND NOT " + isDigit(kBeforeSlash) + " THEN " + kBeforeSlash + " END"},
        {"STRCT3", "CASE WHEN " + kSlash + " > 0 THEN substr(StructuralStage, -1) END"},
    };
    return columns;
}

QString WhaFilterPart(const QString& where)
{
    if (where.isEmpty())
        return QString();
    return QStringLiteral(" AND ") + where.mid(7);
}

QString PlotSiteSql(qint64 projectId, const QString& filterPart, DataType dataType, const QStringList& plotColumns)
{
    // The three that combine the others read them from the inner select.
    static const QStringList combined{"STANDARD_EU", "STRCT_M", "Stand_A"};
    QStringList inner;
    QStringList outer;
    for (const DerivedColumn& column : DerivedSiteColumns()) {
        if (combined.contains(column.name)) {
            outer << column.expression + QStringLiteral(" AS ") + column.name;
        } else {
            inner << column.expression + QStringLiteral(" AS ") + column.name;
            outer << column.name;
        }
    }
    for (const QString& column : plotColumns)
        outer << db::Database::quoteName(column);
    return QStringLiteral("SELECT ") + outer.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT ") +
           inner.join(QStringLiteral(", ")) + QStringLiteral(", tblPlotData.* FROM tblPlotData WHERE ProjectID=") +
           QString::number(projectId) + u' ' + filterPart + DataTypeCondition(dataType) + u')';
}

const QString& WoodyDebrisSql()
{
    static const QString sql = QStringLiteral(
        "SELECT tblCWDList.PlotID, Sum(tblCWDList.Volume) AS SumOfVolume FROM tblCWDList GROUP BY tblCWDList.PlotID");
    return sql;
}

const QString& UseSetsSql()
{
    static const QString sql = QStringLiteral(
        "SELECT PlotID, UseSpecies, EUSex1, EULifeStage1, EUActivity1, EUDescriptor1, EUNumberCount1, "
        "'Outside' AS In_Out FROM tblWildlifeHabitatUse "
        "UNION ALL SELECT PlotID, UseSpecies, EUSex2, EULifeStage2, EUActivity2, EUDescriptor2, EUNumberCount2, "
        "'Outside' FROM tblWildlifeHabitatUse "
        "UNION ALL SELECT PlotID, UseSpecies, PlotSex, PlotLifeStage, PlotActivity, PlotDescriptor, PlotNumberCount, "
        "'Inside' FROM tblWildlifeHabitatUse");
    return sql;
}

void CreateWhaQueries(db::Database& database, WhaKind kind, const QString& plotSiteSql)
{
    for (const QString& name : {kPlotSiteQueryName, kWoodyDebrisQueryName, kUseSetsQueryName})
        database.dropQuery(name);
    RecreateTempQuery(database, kPlotSiteQueryName, plotSiteSql);
    if (kind == WhaKind::Ratings)
        RecreateTempQuery(database, kWoodyDebrisQueryName, WoodyDebrisSql());
    if (kind == WhaKind::Use)
        RecreateTempQuery(database, kUseSetsQueryName, UseSetsSql());
}

const QString& WhaReportSql(WhaKind kind)
{
    static const QString site = QStringLiteral(
        "SELECT PreEUsite.STANDARD_EU, PreEUsite.Ecosection, PreEUsite.Zone, PreEUsite.BGC_subzone, PreEUsite.BGC_Vrt, "
        "PreEUsite.BGC_PHASE, PreEUsite.SiteSeries, PreEUsite.SITEMC_S, PreEUsite.SiteModifier1, "
        "PreEUsite.SiteModifier2, PreEUsite.STRCT_S, ");
    static const QString ratings = site + QStringLiteral(
        "ifnull(tblWildlifeHabitatList.WildlifeSpecies, '') || '_' || ifnull(tblWildlifeHabitatList.HabitatUse, '') "
        "|| '_' || ifnull(tblWildlifeHabitatList.Season, '') AS Spec_Habuse_SSN, tblWildlifeHabitatList.WildlifeSpecies, "
        "tblWildlifeHabitatList.HabitatUse, tblWildlifeHabitatList.Season, tblWildlifeHabitatList.PlotTypeFood, "
        "tblWildlifeHabitatList.PlotTypeSecurity, tblWildlifeHabitatList.PlotTypeThermal, PreEUsite.STRCT_M, "
        "PreEUsite.Stand_A, PreEUsite.StrataCoverHerb, PreEUsite.StrataCoverMoss, PreEUsite.StrataCoverShrub, "
        "PreEUsite.StrataCoverTree, PreEUsite.DISTCLS, PreEUsite.DISSSCLS, PreEUsite.DISSSCLS1, PreEUsite.PlotNumber, "
        "tblWildlifeHabitatList.PlotTypeComments, PreEUsite.PlotRepresenting, PreEUsite.Elevation, "
        "PreEUsite.SlopeGradient, PreEUsite.Aspect, PreEUsite.WildlifeTreeArea, PreEUsite.WildlifeTreeMinDBH, "
        "PreEUsite.WildlifeTreeNoTrees, PreEUsite.WildlifeTreeNoOfDead, PreEUsite.WildlifeTreeNoOfLive, "
        "PreEUsite.WildlifeTreeAvDBH, PreEUsite.WildlifeTreeAvLength, PreEUsite.WildlifeTreeAvLichenLoading, "
        "PreEUsite.WildlifeTreeComments, CWDsummary.SumOfVolume AS CWD_VOLUME, PreEUsite.WildlifeHabitatSurveyor "
        "FROM (PreEUsite INNER JOIN tblWildlifeHabitatList ON PreEUsite.PlotID = tblWildlifeHabitatList.PlotID) "
        "LEFT JOIN CWDsummary ON tblWildlifeHabitatList.PlotID = CWDsummary.PlotID");
    // A set whose sex is not filled in gives no row.
    static const QString use = site + QStringLiteral(
        "UnionEU.UseSpecies, UnionEU.EUSex1 AS SEX, UnionEU.EULifeStage1 AS LIFE_STAGE, UnionEU.EUActivity1 AS ACTIVITY, "
        "UnionEU.EUDescriptor1 AS DESCRIPTOR, UnionEU.EUNumberCount1, UnionEU.In_Out AS LOCATION, PreEUsite.STRCT_M, "
        "PreEUsite.Stand_A, PreEUsite.PlotNumber, PreEUsite.WildlifeHabitatSurveyor "
        "FROM PreEUsite LEFT JOIN UnionEU ON PreEUsite.PlotID = UnionEU.PlotID "
        "WHERE UnionEU.EUSex1 IS NOT NULL AND UnionEU.EUSex1 <> ''");
    static const QString management = site + QStringLiteral(
        "tblWildlifeManagement.ManagementSpecies, tblWildlifeManagement.ManagementUse, "
        "tblWildlifeManagement.ManagementSeason, tblWildlifeManagement.ManagementFC_LR, "
        "tblWildlifeManagement.ManagementCapability, tblWildlifeManagement.ManagementTechniques, "
        "tblWildlifeManagement.ManagementFeasibility, tblWildlifeManagement.ManagementComments, PreEUsite.PlotNumber, "
        "PreEUsite.WildlifeHabitatSurveyor "
        "FROM tblWildlifeManagement INNER JOIN PreEUsite ON tblWildlifeManagement.PlotID = PreEUsite.PlotID");
    switch (kind) {
    case WhaKind::Ratings: return ratings;
    case WhaKind::Use: return use;
    default: return management;
    }
}

}  // namespace kalto::reports
