#include "validation/FormValidators.h"

namespace kalto::validation {

namespace {

struct WildlifeCode {
    const char* table;
    const char* column;
    const char* listColumn;
    const char* label;
};

const char* const kSpeciesList = "USysWildlifeCode";
const char* const kWildList = "USysTableOfListsWild";

// The checks before the habitat ratings, in the order their lines come:
// the species against the wildlife species, the rest against their lists.
const WildlifeCode kBeforeRatings[] = {
    {"tblWildlifeHabitatList", "WildlifeSpecies", "WildCode", ",Wildlife Species: "},
    {"tblWildlifeHabitatUse", "UseSpecies", "WildCode", ",Wildlife Species: "},
    {"tblWildlifeManagement", "ManagementSpecies", "WildCode", ",Wildlife Species: "},
    {"tblPlotData", "NonHabitatDistance1", "NonHabitatDistanceCode", ",NonHabitat Distance1: "},
    {"tblPlotData", "NonHabitatDistance2", "NonHabitatDistanceCode", ",NonHabitat Distance2: "},
    {"tblPlotData", "NonHabitatType1", "NonHabitatTypeCode", ",NonHabitat Type1: "},
    {"tblPlotData", "NonHabitatType2", "NonHabitatTypeCode", ",NonHabitat Type2: "},
    {"tblWildlifeHabitatList", "Season", "SeasonCode", ",Season: "},
    {"tblWildlifeManagement", "ManagementSeason", "SeasonCode", ",Management Season: "},
    {"tblWildlifeHabitatList", "HabitatUse", "HabitatUseCode", ",Habitat Use: "},
    {"tblWildlifeManagement", "ManagementUse", "HabitatUseCode", ",Management Use: "},
};

const WildlifeCode kAfterRatings[] = {
    {"tblWildlifeManagement", "ManagementCapability", "QualSuitCapCode", ",Management Capability: "},
    {"tblWildlifeHabitatList", "ContextHabitatFeature1", "HabitatFeatureCode", ",Context Habitat Feature1: "},
    {"tblWildlifeHabitatList", "ContextHabitatFeature2", "HabitatFeatureCode", ",Context Habitat Feature2: "},
    {"tblWildlifeHabitatList", "ContextImpact1", "ImpactCode", ",Context Impact1: "},
    {"tblWildlifeHabitatList", "ContextImpact2", "ImpactCode", ",Context Impact2: "},
    {"tblWildlifeHabitatUse", "PlotLifeStage", "LifeStageCode", ",Plot Life Stage: "},
    {"tblWildlifeHabitatUse", "EULifeStage1", "LifeStageCode", ",EU Life Stage1: "},
    {"tblWildlifeHabitatUse", "EULifeStage2", "LifeStageCode", ",EU Life Stage2: "},
    {"tblWildlifeHabitatList", "ContextConfidence1", "ConfidenceCode", ",Context Confidence1: "},
    {"tblWildlifeHabitatList", "ContextConfidence2", "ConfidenceCode", ",Context Confidence2: "},
    {"tblWildlifeHabitatUse", "PlotActivity", "ActivityCode", ",Plot Activity: "},
    {"tblWildlifeHabitatUse", "EUActivity1", "ActivityCode", ",EU Activity1: "},
    {"tblWildlifeHabitatUse", "EUActivity2", "ActivityCode", ",EU Activity2: "},
    {"tblWildlifeHabitatUse", "PlotDescriptor", "DescriptorCode", ",Plot Descriptor: "},
    {"tblWildlifeHabitatUse", "EUDescriptor1", "DescriptorCode", ",EU Descriptor1: "},
    {"tblWildlifeHabitatUse", "EUDescriptor2", "DescriptorCode", ",EU Descriptor2: "},
    {"tblWildlifeHabitatList", "ContextFC_LR1", "PrimeLifeReqCode", ",Context FC_LR1: "},
    {"tblWildlifeHabitatList", "ContextFC_LR2", "PrimeLifeReqCode", ",Context FC_LR2: "},
    {"tblWildlifeManagement", "ManagementFC_LR", "PrimeLifeReqCode", ",Management FC_LR: "},
    {"tblWildlifeManagement", "ManagementTechniques", "ManagementTechCode", ",Management Techniques: "},
    {"tblWildlifeManagement", "ManagementFeasibility", "ManagementFeasibilityCode", ",Management Feasibility: "},
};

// The habitat ratings, gathered into one column by MyUnionQry.
const char* const kRatings[] = {"PlotTypeFood",   "PlotTypeSecurity", "PlotTypeThermal",   "ContextFood",
                                "ContextThermal", "ContextSecurity",  "ContextSuitability"};

const QString kFirst = QStringLiteral("WHA Form, PlotNumber: ");

void check(ValidationRun& run, const WildlifeCode& c)
{
    const QString listColumn = QString::fromLatin1(c.listColumn);
    const bool species = listColumn == u"WildCode";
    const bool season = listColumn == u"SeasonCode";
    const QString label = QString::fromLatin1(c.label);
    run.checkCodes({.column = QString::fromLatin1(c.column),
                    .table = QString::fromLatin1(c.table),
                    .childColumn = {},
                    .listTable = QString::fromLatin1(species ? kSpeciesList : kWildList),
                    .listColumn = listColumn,
                    .skipEmpty = true,
                    .sorted = false,
                    // A season whose list row has no description is reported too.
                    .listFilled = season ? QStringLiteral("Season") : QString()},
                   [&](const db::Row& r) { return kFirst + LineText(r[0]) + label + LineText(r[1]); });
}

// Every rating of the run's habitat rows, with the column it came from. The
// view holds the run's project and plot kind, which a view cannot take as
// parameters; both are numbers of the program's own.
QString ratingsSql(const ValidationRun& run)
{
    QStringList selections;
    for (const char* rating : kRatings)
        selections << QStringLiteral(
                          "SELECT tblPlotData.PlotNumber, tblWildlifeHabitatList.%1 AS PlotTypeFood, '%1' AS FieldType"
                          " FROM tblPlotData INNER JOIN tblWildlifeHabitatList"
                          " ON tblPlotData.PlotID = tblWildlifeHabitatList.PlotID"
                          " WHERE tblPlotData.ProjectID = %2 AND tblWildlifeHabitatList.%1 IS NOT NULL"
                          " AND tblPlotData.Orlanti = %3")
                          .arg(QString::fromLatin1(rating))
                          .arg(run.projectId())
                          .arg(run.plotFlag());
    return selections.join(QStringLiteral(" UNION ALL "));
}

}  // namespace

void ValidateWHAForm(ValidationRun& run)
{
    for (const WildlifeCode& c : kBeforeRatings)
        check(run, c);

    run.recreateQuery(QStringLiteral("MyUnionQry"), ratingsSql(run));
    const QString sql = QStringLiteral(
        "SELECT MyUnionQry.PlotNumber, MyUnionQry.FieldType, MyUnionQry.PlotTypeFood FROM MyUnionQry"
        " WHERE MyUnionQry.PlotTypeFood IS NOT NULL AND MyUnionQry.PlotTypeFood <> ''"
        " AND MyUnionQry.PlotTypeFood NOT IN"
        " (SELECT QualSuitCapCode FROM USysTableOfListsWild WHERE QualSuitCapCode IS NOT NULL)");
    for (const db::Row& r : run.select(sql, {}))
        run.addLine(kFirst + LineText(r[0]) + QStringLiteral(",Field Type: ") + LineText(r[1]) +
                    QStringLiteral(",Plot Type Food: ") + LineText(r[2]));

    for (const WildlifeCode& c : kAfterRatings)
        check(run, c);
}

}  // namespace kalto::validation
