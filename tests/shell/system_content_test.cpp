// The content the installation ships in "system.mdb": the species list, the
// code lists behind every drop-down, the classification units and the
// wildlife species, checked against the fields they fill and against each
// other.
#include "platform/db/Database.h"
#include "support/TestInstall.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// GoogleTest builds a fresh fixture for each TEST_F, so the tests share no state and may run in
// any order. Tests ask the shipped content through sys, mostly by way of column and count; user
// stands beside it as the source of field definitions and is consulted only where a test asks
// whether a value can be stored.
class SystemContent : public ::testing::Test {
protected:
    // Both paths come from the install member, which is fully constructed before GoogleTest calls
    // SetUp. The handles are null until this has run, so nothing in a fixture constructor could
    // use them.
    void SetUp() override
    {
        sys = Database::open(install.systemDatabasePath());
        user = Database::open(install.templatePath());
    }

    // Only the first selected column is kept, as text and in the order the query delivers. A
    // caller that compares an ordered list therefore needs ORDER BY in its SQL, and one that cares
    // about nulls must filter them there. Comparing the result with an empty QStringList, instead
    // of counting offenders, makes a failing test print the offending codes themselves.
    QStringList column(const QString& sql)
    {
        QStringList values;
        for (const Row& r : sys->query(sql)) values << r[0].toString();
        return values;
    }

    // Meant for SELECT count(*) statements: an aggregate without GROUP BY gives one row even when
    // nothing matches, so an empty match arrives as 0 and not as a missing result.
    int count(const QString& sql) { return sys->scalar(sql).toInt(); }

    // Declared ahead of the two handles on purpose of lifetime: members are destroyed in reverse
    // order, so both handles are released before the installation object they were opened from
    // goes away.
    test::TestInstall install;
    DatabasePtr sys;
    DatabasePtr user;
};

// A code list read from a whole list table: the column whose value decides
// whether a row gives an entry, and every column the entry is made of.
struct ListSource {
    // Used only as the label in failure messages; no query depends on it.
    const char* list;
    const char* table;
    // Plays three parts: a non-null value marks a row as belonging to the list, the values must be
    // unique, and they must be neither empty nor padded.
    const char* tested;
    // Each of these must be filled in at least one row of the list, not in every row. The tested
    // column need not come first, as SiteModifiers shows, where the group precedes the code.
    std::vector<const char*> columns;
};

// Several lists live side by side in one table, each in its own columns, so a row can carry a
// Moisture code and nothing for Realm. That is why an entry names a tested column and why the
// checks look only at rows where it is set.
const std::vector<ListSource>& wholeTableLists()
{
    // Built once on the first call and then handed out by reference. Table and column names are
    // spliced into SQL as they stand, so an entry must spell them as the database does. A list
    // whose rows are chosen by more than one column being non-null does not fit this form and is
    // checked in ListsWithTheirOwnStatementsYieldEntries.
    static const std::vector<ListSource> lists = {
        {"SiteModifiers", "USysTableOfListsEnv", "SiteModifiersCode", {"SiteModifiersCodeGroup", "SiteModifiersCode", "SiteModifiersDescription"}},
        {"StructuralStage", "USysTableOfListsEnv", "StructuralStageCode", {"StructuralStageCode", "StructuralStageDescription"}},
        {"TransDistrib", "USysTableOfListsEnv", "TransDistribCode", {"TransDistribCode", "TransDistribDescription"}},
        {"Ecosection", "USysTableOfListsEnv", "EcosectionCode", {"Ecosection", "EcosectionCode", "EcosectionDescription"}},
        {"Moisture", "USysTableOfListsEnv", "MoistureCode", {"MoistureCode", "MoistureDescription"}},
        {"Nutrient", "USysTableOfListsEnv", "NutrientCode", {"NutrientCode", "NutrientDescription"}},
        {"Successional", "USysTableOfListsEnv", "SuccessionalCode", {"SuccessionalCode", "SuccessionalDescription"}},
        {"Realm", "USysTableOfListsEnv", "RealmCode", {"RealmCode", "RealmDescription"}},
        {"SiteDisturbance", "USysTableOfListsEnv", "SiteDisturbanceCode", {"SiteDisturbanceCode", "SiteDisturbanceDescription"}},
        {"Meso", "USysTableOfListsEnv", "MesoCode", {"MesoCode", "MesoDescription"}},
        {"SurfaceShape", "USysTableOfListsEnv", "SurfaceShapeCode", {"SurfaceShapeCode", "SurfaceShapeDescription"}},
        {"SurfaceSize", "USysTableOfListsEnv", "SurfaceSizeCode", {"SurfaceSizeCode", "SurfaceSizeDescription"}},
        {"SurfaceType", "USysTableOfListsEnv", "SurfaceTypeCode", {"SurfaceTypeCode", "SurfaceTypeDescription"}},
        {"Exposure", "USysTableOfListsEnv", "ExposureCode", {"ExposureCode", "ExposureDescription"}},
        {"RockType", "USysTableOfListsSoil", "RockTypeCode", {"RockTypeCode", "RockTypeDescription"}},
        {"Humus", "USysTableOfListsSoil", "HumusCode", {"HumusCode", "HumusDescription"}},
        {"HydroGeo", "USysTableOfListsSoil", "HydroGeoCode", {"HydroGeoCode", "HydroGeoType", "HydroGeoDescription"}},
        {"HydroGeoSub", "USysTableOfListsSoil", "HydroGeoSubCode", {"HydroGeoSubSystemType", "HydroGeoSubType", "HydroGeoSubCode", "HydroGeoSubDescription"}},
        {"FamPartSize", "USysTableOfListsSoil", "FamPartSizeCode", {"FamPartSizeCode", "FamPartSizeDescription"}},
        {"RootRestrictingLayer", "USysTableOfListsSoil", "RootRestrictingLayerCode", {"RootRestrictingLayerCode", "RootRestrictingLayer"}},
        {"WaterSource", "USysTableOfListsSoil", "WaterSourceCode", {"WaterSourceCode", "WaterSourceDescription"}},
        {"SoilDrain", "USysTableOfListsSoil", "SoilDrainCode", {"SoilDrainCode", "SoilDrainDescription"}},
        {"SoilMoistureSubClass", "USysTableOfListsSoil", "SoilMoistureSubClassCode",
         {"SoilMoistureSubClassCode", "SoilMoistureSubClass", "SoilMoistureSubClassDescription", "SoilMoistureSubClassSaturation", "SoilMoistureSubClassMoist"}},
        {"OrgHorStructureKind", "USysTableOfListsSoil", "OrgHorStructureKindCode", {"OrgHorStructureKindCode", "OrgHorStructureKindDescription1", "OrgHorStructureKindDescription2"}},
        {"StructureDegree", "USysTableOfListsSoil", "StructureDegreeCode", {"StructureDegreeCode", "StructureDegreeDescription1", "StructureDegreeDescription2"}},
        {"VonPost", "USysTableOfListsSoil", "vonPostCode", {"vonPostCode", "vonPostDescription"}},
        {"MycelAb", "USysTableOfListsSoil", "MycelAbCode", {"MycelAbCode", "MycelAbDescription1", "MycelAbDescription2"}},
        {"FecalAb", "USysTableOfListsSoil", "FecalAbCode", {"FecalAbCode", "FecalAbDescription1", "FecalAbDescription2"}},
        {"PCFShape", "USysTableOfListsSoil", "PCFShapeCode", {"PCFShapeCode", "PCFShapeDescription"}},
        {"StructureGrade", "USysTableOfListsSoil", "StructureGradeCode", {"StructureGradeCode", "StructureGradeDescription"}},
        {"MinHorStructureKind", "USysTableOfListsSoil", "MinHorStructureKindCode", {"MinHorStructureKindCode", "MinHorStructureDescription1", "MinHorStructureDescription2"}},
        {"StructureClass", "USysTableOfListsSoil", "StructureClassCode", {"StructureClassCode", "MinHorStructureDescription1", "MinHorStructureDescription2"}},
        {"Aspect", "USysTableOfListsSoil", "AspectCode", {"AspectCode", "AspectDescription"}},
        {"TerrainTexture", "USysTableOfListsSoil", "TerrainTextureCode",
         {"TerrainTextureCode", "TerrainTextureDescription1", "TerrainTextureDescription2", "TerrainTextureDescription3"}},
        {"SurficialMaterial", "USysTableOfListsSoil", "SurficialMaterialCode",
         {"SurficialMaterialCode", "SurficialMaterialDescription1", "SurficialMaterialDescription2", "SurficialMaterialDescription3"}},
        {"SurfaceExpr", "USysTableOfListsSoil", "SurfaceExprCode", {"SurfaceExprCode", "SurfaceExprDescription1", "SurfaceExprDescription2"}},
        {"GeoProcess", "USysTableOfListsSoil", "GeoProcessCode",
         {"GeoProcessCode", "GeoProcessDescription1", "GeoProcessDescription2", "GeoProcessDescription3"}},
        {"CwdDecayClass", "USysTableOfListsWild", "CWDDecayClassCode", {"CWDDecayClassCode"}},
        {"CwdDiameterClass", "USysTableOfListsWild", "CWDDiameterClass", {"CWDDiameterClass", "CWDDiameterRange"}},
        {"NonHabitatDistance", "USysTableOfListsWild", "NonHabitatDistanceCode", {"NonHabitatDistanceCode", "NonHabitatDistance"}},
        {"NonHabitatType", "USysTableOfListsWild", "NonHabitatTypeCode", {"NonHabitatTypeCode", "NonHabitatType"}},
        {"Season", "USysTableOfListsWild", "SeasonCode", {"SeasonCode", "Season"}},
        {"HabitatUse", "USysTableOfListsWild", "HabitatUseCode", {"HabitatUseCode", "HabitatUseActivity", "HabitatUseDescription"}},
        {"QualSuitCap", "USysTableOfListsWild", "QualSuitCapCode", {"QualSuitCapCode", "Quality", "SuitabilityCapability"}},
        {"HabitatFeature", "USysTableOfListsWild", "HabitatFeatureCode", {"HabitatFeatureCode", "HabitatFeatureType", "HabitatFeatureDescription"}},
        {"Impact", "USysTableOfListsWild", "ImpactCode", {"ImpactCode", "ImpactDescription"}},
        {"LifeStage", "USysTableOfListsWild", "LifeStageCode", {"LifeStageCode", "LifeStage", "LifeStageDescription"}},
        {"Confidence", "USysTableOfListsWild", "ConfidenceCode", {"ConfidenceCode", "ConfidenceLevel", "ConfidenceDescription"}},
        {"Activity", "USysTableOfListsWild", "ActivityCode", {"ActivityCode", "Activity", "ActivityDescription"}},
        {"Descriptor", "USysTableOfListsWild", "DescriptorCode", {"DescriptorCode", "Descriptor"}},
        {"PrimeLifeReq", "USysTableOfListsWild", "PrimeLifeReqCode", {"PrimeLifeReqCode", "PrimeLifeRequisites", "PrimeLifeDefinition"}},
        {"ManagementTech", "USysTableOfListsWild", "ManagementTechCode", {"ManagementTechCode", "ManagementTechDescription"}},
        {"ManagementFeasibility", "USysTableOfListsWild", "ManagementFeasibilityCode", {"ManagementFeasibilityCode", "ManagementFeasibilityDescription"}},
        {"DefectOccurrence", "USysTableOfListsMen", "DefectOccurrenceCode", {"DefectOccurrenceCode", "DefectOccurrence"}},
        {"DamageSeverity", "USysTableOfListsMen", "DamageSeverityCode", {"DamageSeverityCode", "DamageSeverity"}},
        {"DamageType", "USysTableOfListsMen", "DamageTypeCode", {"DamageTypeCode", "DamageType"}},
        {"CrownClass", "USysTableOfListsMen", "CrownClassCode", {"CrownClassCode", "CrownClass"}},
        {"Appearance", "USysTableOfListsMen", "AppearanceCode", {"AppearanceCode", "Appearance"}},
        {"CrownCondition", "USysTableOfListsMen", "CrownConditionCode", {"CrownConditionCode", "CrownCondition"}},
        {"BarkRetention", "USysTableOfListsMen", "BarkRetentionCode", {"BarkRetentionCode", "BarkRetention"}},
        {"WoodCondition", "USysTableOfListsMen", "WoodConditionCode", {"WoodConditionCode", "WoodCondition"}},
    };
    return lists;
}

}  // namespace

TEST_F(SystemContent, SpeciesListCoversEveryLifeFormWithDistinctCodes)
{
    // A lower bound and not an exact number, so that adding species does not break the test while
    // a truncated table does.
    EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM USysAllSpecs")), 300);
    // Asks for at least one species in each of the thirteen life forms 0 to 12. The next check
    // covers the other direction, that no species lies outside that range.
    for (int lifeform = 0; lifeform <= 12; ++lifeform)
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM USysAllSpecs WHERE Lifeform = %1").arg(lifeform)), 0) << "life form " << lifeform;
    // The null test is needed beside NOT BETWEEN, because a comparison with null yields null and
    // the row would not be counted.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM USysAllSpecs WHERE Lifeform IS NULL OR Lifeform NOT BETWEEN 0 AND 12")), 0);
    // Codes are compared in upper case, so "Fd" and "FD" would count as the same code used twice.
    EXPECT_EQ(column(QStringLiteral("SELECT upper(Code) FROM USysAllSpecs GROUP BY upper(Code) HAVING count(*) > 1")), QStringList());
    // coalesce turns null into an empty string, so a null, an empty and an all-blank value are
    // caught by one comparison. The test Code <> trim(Code) adds codes with blanks around them,
    // such as "Fd " with a trailing blank, which would fail an exact lookup.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM USysAllSpecs WHERE trim(coalesce(Code, '')) = '' OR Code <> trim(Code)"
                                   " OR trim(coalesce(LatinName, '')) = '' OR trim(coalesce(CommonName, '')) = ''")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM USysAllSpecs WHERE UserAdded <> 0")), 0) << "delivered species only";
    // Reading the code back and comparing it with a one-element list checks two things at once:
    // exactly one row matches, and its spelling agrees in letter case, since QString comparison is
    // case-sensitive.
    for (const char* code : {"Fd", "Sx", "Sw", "Sxw", "Pl", "Cw", "Hw"})
        EXPECT_EQ(column(QStringLiteral("SELECT Code FROM USysAllSpecs WHERE Code = '%1'").arg(QLatin1String(code))),
                  QStringList{QString::fromLatin1(code)});
}

// Each row of the old-code table must point from a code that is no longer in the species list to
// one that is.
TEST_F(SystemContent, SupersededCodesLeadToDeliveredSpecies)
{
    // The LEFT JOIN keeps an old code whose new code matches no species and leaves the species
    // columns null. An inner join would drop exactly the rows the loop is meant to report.
    const auto rows = sys->query(QStringLiteral(
        "SELECT o.OldCode, o.NewCode, s.Code, s.UserAdded FROM USysAllSpecsOLD o LEFT JOIN USysAllSpecs s ON s.Code = o.NewCode"));
    // An assertion that ends the test, because the loop below would pass without checking anything
    // if the table were empty.
    ASSERT_GE(rows.size(), 10u);
    for (const Row& r : rows) {
        EXPECT_FALSE(r[2].isNull()) << r[0].toString().toStdString() << " leads to no species";
        EXPECT_EQ(r[3].toInt(), 0) << r[0].toString().toStdString() << " leads to a user-added species, which the synonym tool hides";
        // The two codes must differ by more than letter case, otherwise the replacement would lead
        // back to the same code.
        EXPECT_NE(r[0].toString().toUpper(), r[1].toString().toUpper());
    }
    // Together with the loop this also rules out chains: every new code is a current species and
    // no old code is, so a new code can never itself be an old one. A single lookup therefore
    // reaches the final code.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM USysAllSpecsOLD o JOIN USysAllSpecs s ON s.Code = o.OldCode")), 0)
        << "a superseded code still names a current species";
}

// Runs the same set of checks over every entry of wholeTableLists. They are all expectations that
// do not stop the test, so one run reports the problems of every list.
TEST_F(SystemContent, EveryListColumnHasValuesAndNoListRepeatsACode)
{
    for (const ListSource& l : wholeTableLists()) {
        const QString table = QString::fromLatin1(l.table);
        const QString tested = QString::fromLatin1(l.tested);
        // Adds the list name to any failure in this pass of the loop; the checks themselves would
        // otherwise not say which list they were working on.
        SCOPED_TRACE(l.list);
        EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL").arg(table, tested)), 2);
        // The column must be filled in a row that also has the tested code. A value that stands
        // only in rows without that code does not help, because those rows give no entry to this
        // list. Missing descriptions in single rows are tolerated; a column that is null
        // throughout the list is not.
        for (const char* c : l.columns)
            EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL AND %3 IS NOT NULL").arg(table, tested, QLatin1String(c))), 0)
                << c << " is never filled";
        // Trimming and upper-casing before grouping makes the check stricter than plain equality:
        // "a" and "A " would be reported as one repeated code.
        EXPECT_EQ(column(QStringLiteral("SELECT upper(trim(%2)) FROM %1 WHERE %2 IS NOT NULL GROUP BY upper(trim(%2)) HAVING count(*) > 1").arg(table, tested)),
                  QStringList());
        // No IS NOT NULL is needed here. For a null code both comparisons yield null, so rows that
        // belong only to other lists of the table are not counted.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE trim(%2) = '' OR %2 <> trim(%2)").arg(table, tested)), 0)
            << "an empty or padded code";
    }
}

// Covers the lists that are chosen by a condition over several columns or come from tables outside
// wholeTableLists. The minimum sizes guard against a statement that runs but finds almost nothing.
TEST_F(SystemContent, ListsWithTheirOwnStatementsYieldEntries)
{
    // Gives one row per region. max skips nulls, so the description is null only when no row of
    // the region has one. That it does not pick between different texts is ensured by
    // ClassificationUnitsAreUnambiguous, which allows one distinct description per region.
    const auto regions = sys->query(QStringLiteral(
        "SELECT Region, max(RegionDescription) FROM USysMapUnitList GROUP BY Region ORDER BY Region"));
    EXPECT_GE(regions.size(), 3u);
    for (const Row& r : regions) EXPECT_FALSE(r[0].isNull() || r[1].isNull());
    // A soil group is represented by the row whose group and subgroup codes are equal, for example
    // the one with HFP in both columns. The rows where the two differ are its subgroups and are
    // not counted here.
    EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM USysTableOfListsSoil WHERE SoilGroupCode = SoilGroupSubCode AND SoilOrder IS NOT NULL"
                                   " AND SoilGroupDescription IS NOT NULL")),
              10);
    EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM USysTableOfListsMen WHERE SpeciesCode IS NOT NULL AND SpeciesCommonName IS NOT NULL")), 20);
    EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM USysWildlifeCode WHERE WildCode IS NOT NULL AND ComName IS NOT NULL AND SciName IS NOT NULL")),
              50);
    // GROUP BY puts nulls into one group, so two rows without a code would be reported here as a
    // duplicate too.
    EXPECT_EQ(column(QStringLiteral("SELECT upper(WildCode) FROM USysWildlifeCode GROUP BY upper(WildCode) HAVING count(*) > 1")), QStringList());
}

// Every code must be storable in each field its drop-down fills.
TEST_F(SystemContent, CodesFitTheFieldsTheyFill)
{
    // One code column paired with one field it is stored in, the field written as table and column
    // joined by a dot.
    struct Target { const char* table; const char* code; const char* field; };
    // A code column appears once for each field it feeds, since the fields may differ in type or
    // size. SpeciesCode, for instance, is tried against the TreeSpp field of three tables. When a
    // drop-down gets a further target field, it needs its own line here.
    const Target targets[] = {
        {"USysTableOfListsEnv", "MoistureCode", "tblPlotData.MoistureRegime"},
        {"USysTableOfListsEnv", "MoistureCode", "tblPlotData.MoistureRegimeSub"},
        {"USysTableOfListsEnv", "NutrientCode", "tblPlotData.NutrientRegime"},
        {"USysTableOfListsEnv", "StructuralStageCode", "tblPlotData.StructuralStage"},
        {"USysTableOfListsEnv", "SiteModifiersCode", "tblPlotData.SiteModifier1"},
        {"USysTableOfListsEnv", "TransDistribCode", "tblPlotData.TransDistrib"},
        {"USysTableOfListsEnv", "EcosectionCode", "tblPlotData.Ecosection"},
        {"USysTableOfListsEnv", "SuccessionalCode", "tblPlotData.SuccessionalStatus"},
        {"USysTableOfListsEnv", "RealmCode", "tblPlotData.RealmClass"},
        {"USysTableOfListsEnv", "SiteDisturbanceCode", "tblPlotData.SiteDisturbance1"},
        {"USysTableOfListsEnv", "MesoCode", "tblPlotData.MesoSlopePosition"},
        {"USysTableOfListsEnv", "SurfaceShapeCode", "tblPlotData.SurfaceTopography"},
        {"USysTableOfListsEnv", "SurfaceSizeCode", "tblPlotData.SurfaceSize"},
        {"USysTableOfListsEnv", "SurfaceTypeCode", "tblPlotData.SurfaceType"},
        {"USysTableOfListsEnv", "ExposureCode", "tblPlotData.Exposure"},
        {"USysTableOfListsSoil", "RockTypeCode", "tblPlotData.BedrockGeology"},
        {"USysTableOfListsSoil", "RockTypeCode", "tblPlotData.CoarseFragLith"},
        {"USysTableOfListsSoil", "SoilGroupCode", "tblPlotData.SoilClassGroup"},
        {"USysTableOfListsSoil", "SoilGroupSubCode", "tblPlotData.SoilClassSubGroup"},
        {"USysTableOfListsSoil", "HumusCode", "tblPlotData.HumusForm"},
        {"USysTableOfListsSoil", "HydroGeoCode", "tblPlotData.HydroGeo"},
        {"USysTableOfListsSoil", "HydroGeoSubCode", "tblPlotData.HydroGeoSub"},
        {"USysTableOfListsSoil", "FamPartSizeCode", "tblPlotData.RootZoneParticleSize"},
        {"USysTableOfListsSoil", "RootRestrictingLayerCode", "tblPlotData.RootRestrictingType"},
        {"USysTableOfListsSoil", "WaterSourceCode", "tblPlotData.WaterSource"},
        {"USysTableOfListsSoil", "SoilDrainCode", "tblPlotData.SoilDrainage"},
        {"USysTableOfListsSoil", "SoilMoistureSubClassCode", "tblPlotData.SoilMoistureSubClass"},
        {"USysTableOfListsSoil", "HumuspHMethodCode", "tblPlotData.pHMethodCodeOrganic"},
        {"USysTableOfListsSoil", "TerrainTextureCode", "tblPlotData.TerrainSTexture1"},
        {"USysTableOfListsSoil", "SurficialMaterialCode", "tblPlotData.TerrainSMaterial1"},
        {"USysTableOfListsSoil", "SurfaceExprCode", "tblPlotData.TerrainSExpression1"},
        {"USysTableOfListsSoil", "GeoProcessCode", "tblPlotData.TerrainSGeo1"},
        {"USysTableOfListsSoil", "OrgHorStructureKindCode", "tblOrganicHorizons.StructureKind"},
        {"USysTableOfListsSoil", "StructureDegreeCode", "tblOrganicHorizons.StructureDegree"},
        {"USysTableOfListsSoil", "vonPostCode", "tblOrganicHorizons.vonPost"},
        {"USysTableOfListsSoil", "MycelAbCode", "tblOrganicHorizons.MycelAbundance"},
        {"USysTableOfListsSoil", "FecalAbCode", "tblOrganicHorizons.FecalAbundance"},
        {"USysTableOfListsSoil", "PCFShapeCode", "tblMineralHorizons.PercentCoarseFragsShape"},
        {"USysTableOfListsSoil", "MinHorStructureKindCode", "tblMineralHorizons.StructureKind"},
        {"USysTableOfListsSoil", "StructureClassCode", "tblMineralHorizons.StructureClass"},
        {"USysTableOfListsSoil", "StructureGradeCode", "tblMineralHorizons.StructureGrade"},
        {"USysTableOfListsSoil", "AspectCode", "tblMineralHorizons.ColourAspect"},
        {"USysTableOfListsMen", "SpeciesCode", "tblMensuration.TreeSpp"},
        {"USysTableOfListsMen", "SpeciesCode", "tblTreeAttributesWildlife.TreeSpp"},
        {"USysTableOfListsMen", "SpeciesCode", "tblCWDList.TreeSpp"},
        {"USysTableOfListsMen", "DefectOccurrenceCode", "tblMensuration.Conks"},
        {"USysTableOfListsMen", "DamageSeverityCode", "tblMensuration.DamageSeverity"},
        {"USysTableOfListsMen", "DamageTypeCode", "tblMensuration.DamageType"},
        {"USysTableOfListsMen", "CrownClassCode", "tblMensuration.CrownClass"},
        {"USysTableOfListsMen", "CrownClassCode", "tblTreeAttributesWildlife.CrownClass"},
        {"USysTableOfListsMen", "AppearanceCode", "tblTreeAttributesWildlife.Appearance"},
        {"USysTableOfListsMen", "CrownConditionCode", "tblTreeAttributesWildlife.CrownCondition"},
        {"USysTableOfListsMen", "BarkRetentionCode", "tblTreeAttributesWildlife.BarkRetention"},
        {"USysTableOfListsMen", "WoodConditionCode", "tblTreeAttributesWildlife.WoodCondition"},
        {"USysTableOfListsWild", "CWDDecayClassCode", "tblCWDList.DecayClass"},
        {"USysTableOfListsWild", "CWDDiameterClass", "tblCWDList.Diameter"},
        {"USysTableOfListsWild", "NonHabitatDistanceCode", "tblPlotData.NonHabitatDistance1"},
        {"USysTableOfListsWild", "NonHabitatTypeCode", "tblPlotData.NonHabitatType1"},
        {"USysTableOfListsWild", "SeasonCode", "tblWildlifeHabitatList.Season"},
        {"USysTableOfListsWild", "SeasonCode", "tblWildlifeManagement.ManagementSeason"},
        {"USysTableOfListsWild", "HabitatUseCode", "tblWildlifeHabitatList.HabitatUse"},
        {"USysTableOfListsWild", "HabitatUseCode", "tblWildlifeManagement.ManagementUse"},
        {"USysTableOfListsWild", "QualSuitCapCode", "tblWildlifeHabitatList.PlotTypeFood"},
        {"USysTableOfListsWild", "QualSuitCapCode", "tblWildlifeManagement.ManagementCapability"},
        {"USysTableOfListsWild", "HabitatFeatureCode", "tblWildlifeHabitatList.ContextHabitatFeature1"},
        {"USysTableOfListsWild", "ImpactCode", "tblWildlifeHabitatList.ContextImpact1"},
        {"USysTableOfListsWild", "ConfidenceCode", "tblWildlifeHabitatList.ContextConfidence1"},
        {"USysTableOfListsWild", "PrimeLifeReqCode", "tblWildlifeHabitatList.ContextFC_LR1"},
        {"USysTableOfListsWild", "LifeStageCode", "tblWildlifeHabitatUse.PlotLifeStage"},
        {"USysTableOfListsWild", "ActivityCode", "tblWildlifeHabitatUse.PlotActivity"},
        {"USysTableOfListsWild", "DescriptorCode", "tblWildlifeHabitatUse.PlotDescriptor"},
        {"USysTableOfListsWild", "ManagementTechCode", "tblWildlifeManagement.ManagementTechniques"},
        {"USysTableOfListsWild", "ManagementFeasibilityCode", "tblWildlifeManagement.ManagementFeasibility"},
        {"USysWildlifeCode", "WildCode", "tblWildlifeHabitatList.WildlifeSpecies"},
        {"USysWildlifeCode", "WildCode", "tblWildlifeHabitatUse.UseSpecies"},
        {"USysAllSpecs", "Code", "tblVegSpecies.Species"},
        {"USysMapUnitList", "Region", "tblPlotData.Region"},
        {"USysMapUnitList", "Zone", "tblPlotData.Zone"},
        {"USysMapUnitList", "SubZone", "tblPlotData.SubZone"},
        {"USysMapUnitList", "SiteSeries", "tblPlotData.SiteSeries"},
        {"USysMapUnitList", "SiteSeriesSymbol", "tblPlotData.SiteSeriesSymbol"},
        {"USysTableOfListsVegAtt", "AttributeTypeCode", "tblVegExtraInfo.VegExtraInfoCode"},
    };
    for (const Target& t : targets) {
        // The text must contain the dot: "tblPlotData.Zone" splits into the table in parts[0] and
        // the field in parts[1], and both are read without a length check.
        const QStringList parts = QString::fromLatin1(t.field).split(QLatin1Char('.'));
        const auto field = user->field(parts[0], parts[1]);
        // Has to be an assertion, as the result is dereferenced in the loop below. A field missing
        // from the template ends the test here, and the targets after it are not tried in that
        // run.
        ASSERT_TRUE(field) << t.field;
        // Takes every non-null value and passes it on as read, not converted to text, so the
        // conversion starts from the type the database delivers.
        for (const Row& r : sys->query(QStringLiteral("SELECT %2 FROM %1 WHERE %2 IS NOT NULL").arg(QLatin1String(t.table), QLatin1String(t.code)))) {
            // Relies on coerceForField throwing when a value does not suit the declared field. The
            // expectation does not stop the loop, so each code that does not fit is listed with
            // its target.
            EXPECT_NO_THROW(coerceForField(parts[1], field->declared(), r[0]))
                << t.table << "." << t.code << " " << r[0].toString().toStdString() << " cannot be stored in " << t.field;
        }
    }
}

// Checks the complete scale, not just the presence of its codes: a missing, additional or swapped
// class makes the lists unequal.
TEST_F(SystemContent, ClassScalesRunInTheirNaturalOrder)
{
    struct Case { const char* table; const char* code; QStringList expected; };
    // The order is that of the scale and not of the alphabet. Sorted by code, the drainage classes
    // would run i, m, p, r, v, w, x instead of x, r, w, m, i, p, v.
    const Case cases[] = {
        {"USysTableOfListsEnv", "MoistureCode", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"USysTableOfListsEnv", "NutrientCode", {"A", "B", "C", "D", "E", "F"}},
        {"USysTableOfListsSoil", "SoilDrainCode", {"x", "r", "w", "m", "i", "p", "v"}},
        {"USysTableOfListsWild", "CWDDecayClassCode", {"1", "2", "3", "4", "5"}},
        {"USysTableOfListsWild", "QualSuitCapCode", {"1", "2", "3", "4", "5", "6"}},
        {"USysTableOfListsWild", "ConfidenceCode", {"1", "2", "3"}},
    };
    // Ordering by rowid compares the stored order of the rows. Sorting by the code would hide rows
    // entered in the wrong sequence and could not reproduce the drainage scale at all.
    for (const Case& c : cases)
        EXPECT_EQ(column(QStringLiteral("SELECT %2 FROM %1 WHERE %2 IS NOT NULL ORDER BY rowid").arg(QLatin1String(c.table), QLatin1String(c.code))),
                  c.expected)
            << c.code;
    // The impact codes go into number columns of the rating grid.
    for (const QString& code : column(QStringLiteral("SELECT ImpactCode FROM USysTableOfListsWild WHERE ImpactCode IS NOT NULL"))) {
        // toInt reports failure through this flag, and its return value is not needed. A code such
        // as "3" passes, while "3a" or an empty text leaves the flag false.
        bool ok = false;
        code.toInt(&ok);
        EXPECT_TRUE(ok) << code.toStdString();
    }
}

// The codes listed are a required minimum. Others may be present, unlike in
// ClassScalesRunInTheirNaturalOrder, where the whole list has to match.
TEST_F(SystemContent, CodesTheProgramTestsForArePresent)
{
    struct Case { const char* sql; QStringList codes; };
    // These literals repeat values that program code compares with, so a code renamed in the
    // content has to be changed here and in that program code together.
    const Case cases[] = {
        // The site form's slope and aspect check compares with these exactly.
        {"SELECT MesoCode FROM USysTableOfListsEnv WHERE MesoCode IS NOT NULL", {"CR", "UP", "MD", "LW", "TO", "DP", "LV"}},
        // The terrain builder enables or disables subclasses by these letters.
        {"SELECT GeoProcessCode FROM USysTableOfListsSoil WHERE GeoProcessCode IS NOT NULL",
         {"A", "B", "I", "J", "M", "F", "R", "X", "Z", "C", "D", "E", "H", "K", "L", "N", "P", "S", "U", "V", "W"}},
        // The site-index export converts by these zones.
        {"SELECT DISTINCT Zone FROM USysMapUnitList", {"CWH", "MH", "CDF"}},
        {"SELECT SpeciesCode FROM USysTableOfListsMen WHERE SpeciesCode IS NOT NULL", {"Fd", "Sx", "Sw", "Sxw", "Pl", "Cw", "Hw", "U"}},
        // The species attribute dialog knows these types.
        {"SELECT AttributeTypeCode FROM USysTableOfListsVegAtt WHERE AttributeTypeCode IS NOT NULL", {"LL", "AF", "DC", "UT", "VI", "PV", "PG", "SS"}},
    };
    for (const Case& c : cases) {
        // The whole column is read once per case and then searched. The search is case-sensitive,
        // so "fd" would not satisfy the required "Fd".
        const QStringList present = column(QString::fromLatin1(c.sql));
        for (const QString& code : c.codes) EXPECT_TRUE(present.contains(code)) << c.sql << ": " << code.toStdString();
    }
}

TEST_F(SystemContent, WoodyDebrisDiameterClassesAreTheVolumeClasses)
{
    // The piece volume is computed from the class value, so the classes are
    // the five-centimetre bands named by their middle diameter.
    QStringList expected;
    // Yields 10, 15, 20 and so on up to and including 135, which makes 26 classes. Being five
    // centimetres wide and named by its middle, class 10 stands for 7.5 to 12.5.
    for (int c = 10; c <= 135; c += 5) expected << QString::number(c);
    // Compares values and stored order in one step. The rows are ordered by rowid because sorting
    // them as text would place "100" before "15".
    EXPECT_EQ(column(QStringLiteral("SELECT CWDDiameterClass FROM USysTableOfListsWild WHERE CWDDiameterClass IS NOT NULL ORDER BY rowid")), expected);
}

// Two separate agreements are checked: described tree codes against the species list, and the
// codes marked for conversion against the tree codes of the same table.
TEST_F(SystemContent, TreeSpeciesAgreeWithTheSpeciesList)
{
    // Named tree species are trees of the species list; the unknown codes have no Latin name.
    const auto rows = sys->query(QStringLiteral(
        "SELECT m.SpeciesCode, s.Lifeform FROM USysTableOfListsMen m LEFT JOIN USysAllSpecs s ON s.Code = m.SpeciesCode"
        " WHERE m.SpeciesCode IS NOT NULL AND m.SpeciesDescription IS NOT NULL"));
    // Stops an empty or nearly empty result from passing the loop unnoticed. Rows without a
    // description are already excluded by the statement, so the unknown code U may be absent from
    // the species list.
    ASSERT_GE(rows.size(), 20u);
    for (const Row& r : rows) {
        // A code with no matching species comes out of the LEFT JOIN with a null life form. It is
        // mapped to -1, because 0 is itself a valid life form and the two cases should not be
        // confused; either way the check for 1 or 2 fails.
        const int lifeform = r[1].isNull() ? -1 : r[1].toInt();
        EXPECT_TRUE(lifeform == 1 || lifeform == 2) << r[0].toString().toStdString();
    }
    // Codes converted for the site-index program are tree species; spruce hybrids are converted separately.
    const QStringList converted = column(QStringLiteral("SELECT ConvertSpp4Bramtor FROM USysTableOfListsMen WHERE ConvertSpp4Bramtor IS NOT NULL"));
    // Without this, an empty column would satisfy the loop below and the final check that the
    // spruce hybrids are absent.
    ASSERT_FALSE(converted.isEmpty());
    const QStringList species = column(QStringLiteral("SELECT SpeciesCode FROM USysTableOfListsMen WHERE SpeciesCode IS NOT NULL"));
    // The values of the conversion column are looked up among the SpeciesCode values of the whole
    // table, not in their own row, so the two columns need not line up row by row.
    for (const QString& c : converted) EXPECT_TRUE(species.contains(c)) << c.toStdString();
    EXPECT_TRUE(converted.contains(QStringLiteral("Fd")));
    EXPECT_FALSE(converted.contains(QStringLiteral("Sx")) || converted.contains(QStringLiteral("Sxw")));
}

// The first query returns the subgroups whose group has no row of its own, that is, no row where
// group and subgroup codes both equal the group code. Such subgroups would hang under a group the
// user cannot pick.
TEST_F(SystemContent, SoilSubgroupsBelongToDeliveredGroups)
{
    // The soil form lists the rows of the chosen group as its subgroups.
    EXPECT_EQ(column(QStringLiteral("SELECT s.SoilGroupSubCode FROM USysTableOfListsSoil s WHERE s.SoilGroupCode IS NOT NULL AND NOT EXISTS"
                                    " (SELECT 1 FROM USysTableOfListsSoil g WHERE g.SoilGroupCode = s.SoilGroupCode AND g.SoilGroupSubCode = g.SoilGroupCode)")),
              QStringList());
    // Subgroup codes must be unique over the whole table and not only within their group, so a
    // subgroup code alone identifies its row. This covers the groups' own rows as well, since they
    // carry their code in the same column.
    EXPECT_EQ(column(QStringLiteral("SELECT upper(SoilGroupSubCode) FROM USysTableOfListsSoil WHERE SoilGroupSubCode IS NOT NULL"
                                    " GROUP BY upper(SoilGroupSubCode) HAVING count(*) > 1")),
              QStringList());
    // The count includes the row of the group itself, so three rows mean the group and at least
    // two subgroups.
    EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM USysTableOfListsSoil WHERE SoilGroupCode = 'HFP'")), 3)
        << "a group offers its subgroups";
}

// A unit must be found by its region, zone and subzone together with either the site series or the
// symbol, so both combinations have to be unique.
TEST_F(SystemContent, ClassificationUnitsAreUnambiguous)
{
    EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM USysMapUnitList")), 50);
    // The inner query gives one row for each repeated combination and the outer one counts them,
    // so the figure is the number of ambiguous keys and not of the rows involved.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM USysMapUnitList GROUP BY Region, Zone, SubZone, SiteSeries HAVING count(*) > 1)")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM USysMapUnitList GROUP BY Region, Zone, SubZone, SiteSeriesSymbol HAVING count(*) > 1)")), 0);
    // count(DISTINCT) ignores nulls: a region may leave the description out in some rows, but may
    // not give two different ones. The region list depends on this when it takes
    // max(RegionDescription).
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM USysMapUnitList GROUP BY Region HAVING count(DISTINCT RegionDescription) > 1)")), 0);
    // Gathers the conditions on single rows, so one bad row of any kind makes the count non-zero.
    // The nulls are asked for explicitly because a comparison such as Zone <> upper(Zone) does not
    // become true for a null zone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM USysMapUnitList WHERE UserAdded <> 0 OR SiteSeries = '00' OR Zone <> upper(Zone)"
                                   " OR Region IS NULL OR Zone IS NULL OR SubZone IS NULL OR SiteSeries IS NULL OR SiteSeriesSymbol IS NULL"
                                   " OR length(SiteSeriesSymbol) > 3")),
              0)
        << "the builder supplies the unclassified 00 row and shows zones in upper case";
}

TEST_F(SystemContent, AttributeTypesHaveTheirValues)
{
    // Each statement must select the value to be stored first and the text shown for it second;
    // the loop relies on these positions.
    struct Case { const char* sql; };
    // The two phenology code columns each hold separate scales for TreeShrub and Herbs, told apart
    // by the type column, so each scale gets its own statement and must be complete by itself. In
    // the last statement the joined text is null as soon as either part is null, so the check on
    // the second column covers both parts.
    const Case cases[] = {
        {"SELECT LichenLoadingCode, LichenLoadingDescription FROM USysTableOfListsVegAtt WHERE LichenLoadingCode IS NOT NULL"},
        {"SELECT DistributionCode, DistributionDescription FROM USysTableOfListsVegAtt WHERE DistributionCode IS NOT NULL"},
        {"SELECT UtilizationRatings, UtilizationDescription FROM USysTableOfListsVegAtt WHERE UtilizationRatings IS NOT NULL"},
        {"SELECT Coding4Vigour, Coding4VigourDescription FROM USysTableOfListsVegAtt WHERE Coding4Vigour IS NOT NULL"},
        {"SELECT PhenologyCodesPV, PhenologyCodesDescriptionPV FROM USysTableOfListsVegAtt WHERE PhenologyCodesPV IS NOT NULL AND PhenologyTypePV = 'TreeShrub'"},
        {"SELECT PhenologyCodesPV, PhenologyCodesDescriptionPV FROM USysTableOfListsVegAtt WHERE PhenologyCodesPV IS NOT NULL AND PhenologyTypePV = 'Herbs'"},
        {"SELECT PhenologyCodesPG, PhenologyCodesDescriptionPG FROM USysTableOfListsVegAtt WHERE PhenologyCodesPG IS NOT NULL AND PhenologyTypePG = 'TreeShrub'"},
        {"SELECT PhenologyCodesPG, PhenologyCodesDescriptionPG FROM USysTableOfListsVegAtt WHERE PhenologyCodesPG IS NOT NULL AND PhenologyTypePG = 'Herbs'"},
        {"SELECT SubdominantNumberCode, SubdominantCodes || ' - ' || SubdominantDescription FROM USysTableOfListsVegAtt WHERE SubdominantNumberCode IS NOT NULL"},
    };
    // The values of all these lists are tried against this one field, so its definition is fetched
    // once before the loop. The assertion protects the dereference inside it.
    const auto valueField = user->field(QStringLiteral("tblVegExtraInfo"), QStringLiteral("ValueCode"));
    ASSERT_TRUE(valueField);
    for (const Case& c : cases) {
        const auto rows = sys->query(QString::fromLatin1(c.sql));
        EXPECT_GE(rows.size(), 3u) << c.sql;
        for (const Row& r : rows) {
            EXPECT_FALSE(r[1].isNull()) << c.sql;
            // Tries the raw value, not its text form, against the declaration of the field, as
            // CodesFitTheFieldsTheyFill does for the other lists.
            EXPECT_NO_THROW(coerceForField(QStringLiteral("ValueCode"), valueField->declared(), r[0])) << c.sql;
        }
    }
    // Holds for every attribute type in the table, not only those the program is known to test
    // for. "LL" passes, while "Ll" and "LLL" fail.
    for (const QString& type : column(QStringLiteral("SELECT AttributeTypeCode FROM USysTableOfListsVegAtt WHERE AttributeTypeCode IS NOT NULL")))
        EXPECT_TRUE(type.size() == 2 && type == type.toUpper()) << type.toStdString();
}
