/*
 * Fills the in-memory code lists of the drop-downs from tables of the system database, driven by
 * static tables that say which statement to run, which columns form an entry and which rows
 * qualify. A loader clears its lists, then makes one or two passes; a pass runs one statement and
 * fills from a single scan the lists of that loader that read it. The lists are globals, so a
 * later load replaces what an earlier one left. Separately, outdated codes stored in the database
 * can be replaced, which shows in the lists only if it is done before they are loaded.
 */
#include "shell/CodeLists.h"

#include "platform/db/Database.h"
#include "shell/Globals.h"
#include "shell/SpeciesLists.h"

#include <sqlite3.h>

namespace kalto {

namespace {

// Groups the lists that are cleared and filled together. A list names its loader in listDefs, and
// kLoaders says which sources that loader reads.
enum class Loader { Site, Soil, Cwd, Wildlife, Mensuration, TreeAttribute };

// What one pass of a loader reads. Whole tables keep the order in which
// their rows were delivered; the statements keep their own ORDER BY.
enum class Source { EnvTable, SoilTable, WildTable, MenTable, RegionQuery, SoilGroupQuery, TreeSpeciesQuery, WildlifeSpeciesQuery };

struct SourceDef {
    Source source;
    // Used in error messages and in codeListDescriptions only; the statement below names its table
    // itself, so the two must be kept in step by hand.
    const char* table;
    const char* sql;
    bool ownStatement;  // every row the statement yields counts
};

// The list tables are wide: the columns of several lists stand side by side, so one row may hold
// an entry for one list and Null for another. That is why a whole table is read without a WHERE
// clause and each list tests its own columns.
const SourceDef kSources[] = {
    {Source::EnvTable, "USysTableOfListsEnv", "SELECT * FROM USysTableOfListsEnv ORDER BY rowid", false},
    {Source::SoilTable, "USysTableOfListsSoil", "SELECT * FROM USysTableOfListsSoil ORDER BY rowid", false},
    {Source::WildTable, "USysTableOfListsWild", "SELECT * FROM USysTableOfListsWild ORDER BY rowid", false},
    {Source::MenTable, "USysTableOfListsMen", "SELECT * FROM USysTableOfListsMen ORDER BY rowid", false},
    // One row per region with the greatest of its descriptions; rows
    // without a region make one group of their own.
    {Source::RegionQuery, "USysMapUnitList",
     "SELECT Region, Max(RegionDescription) AS MaxOFRegionDescription FROM USysMapUnitList"
     " GROUP BY Region ORDER BY Region",
     true},
    // A soil group is a row that names itself as its own group.
    {Source::SoilGroupQuery, "USysTableOfListsSoil",
     "SELECT SoilOrder, SoilGroupCode, SoilGroupDescription FROM USysTableOfListsSoil"
     " WHERE SoilGroupCode = SoilGroupSubCode ORDER BY rowid",
     true},
    {Source::TreeSpeciesQuery, "USysTableOfListsMen",
     "SELECT SpeciesCode, SpeciesDescription, SpeciesCommonName FROM USysTableOfListsMen"
     " WHERE SpeciesCode IS NOT NULL ORDER BY SpeciesCode, rowid",
     true},
    {Source::WildlifeSpeciesQuery, "USysWildlifeCode", "SELECT * FROM USysWildlifeCode ORDER BY WildCode, rowid", true},
};

// Finds the row by its Source value, not by position, so the order of kSources is free. A Source
// added to the enum without a row here ends in the exception as soon as a list or a pass uses it.
const SourceDef& sourceDef(Source source)
{
    for (const SourceDef& s : kSources)
        if (s.source == source) return s;
    throw db::DbError(db::errGeneric, QStringLiteral("Unknown code-list source."));
}

struct LoaderDef {
    Loader loader;
    // Run in this order, which matters where the flag below is set: only the first pass can end
    // the loader.
    std::vector<Source> passes;
    bool emptyFirstPassEndsLoader;  // the later passes then stay unread and their lists empty
};

// With an empty USysTableOfListsSoil, the Soil loader stops after its first pass and never runs
// the soil group statement. With no tree species, the Cwd loader leaves the decay and diameter
// classes empty even if their table has rows. The Site loader reads its second source whether or
// not there are regions. A source may serve two loaders, as the tree species do, and is then read
// once for each.
const LoaderDef kLoaders[] = {
    {Loader::Site, {Source::RegionQuery, Source::EnvTable}, false},
    {Loader::Soil, {Source::SoilTable, Source::SoilGroupQuery}, true},
    {Loader::Cwd, {Source::TreeSpeciesQuery, Source::WildTable}, true},
    {Loader::Wildlife, {Source::WildTable, Source::WildlifeSpeciesQuery}, true},
    {Loader::Mensuration, {Source::TreeSpeciesQuery, Source::MenTable}, false},
    {Loader::TreeAttribute, {Source::MenTable}, false},
};

struct ListDef {
    const char* name;
    QStringList* list;
    // Loader and source are matched together by runPass, so the source must be among the passes of
    // this loader in kLoaders; otherwise the list is cleared and never filled.
    Loader loader;
    Source source;
    // In entry order. At least one is needed, since testedColumns takes the first where a table's
    // list names none to test.
    QStringList columns;
    QStringList tested;  // empty: the first column for a table, every row for a statement of its own
};

// Makes the name and the pointer from one identifier, so that they cannot disagree.
#define NAMED(list) #list, &list

// Built at the first call and unchanged afterwards, so pointers to its elements, such as those a
// Filling keeps, stay valid for the rest of the run. The order here is also the order of
// codeListDescriptions.
const std::vector<ListDef>& listDefs()
{
    using L = Loader;
    using S = Source;
    // Tested columns are spelled out where the first column alone would not decide. For
    // gListEcosection a row with an Ecosection but a Null EcosectionCode gives no entry; for
    // gListSiteModifiers either the group or the code is enough.
    static const std::vector<ListDef> defs = {
        // Site.
        {NAMED(gListRegion), L::Site, S::RegionQuery, {"Region", "MaxOFRegionDescription"}, {}},
        {NAMED(gListSiteModifiers), L::Site, S::EnvTable, {"SiteModifiersCodeGroup", "SiteModifiersCode", "SiteModifiersDescription"},
         {"SiteModifiersCodeGroup", "SiteModifiersCode"}},
        {NAMED(gListStructuralStage), L::Site, S::EnvTable, {"StructuralStageCode", "StructuralStageDescription"}, {}},
        {NAMED(gListTransDistrib), L::Site, S::EnvTable, {"TransDistribCode", "TransDistribDescription"}, {}},
        {NAMED(gListEcosection), L::Site, S::EnvTable, {"Ecosection", "EcosectionCode", "EcosectionDescription"}, {"EcosectionCode"}},
        {NAMED(gListMoisture), L::Site, S::EnvTable, {"MoistureCode", "MoistureDescription"}, {}},
        {NAMED(gListNutrient), L::Site, S::EnvTable, {"NutrientCode", "NutrientDescription"}, {}},
        {NAMED(gListSuccessional), L::Site, S::EnvTable, {"SuccessionalCode", "SuccessionalDescription"}, {}},
        {NAMED(gListRealm), L::Site, S::EnvTable, {"RealmCode", "RealmDescription"}, {}},
        {NAMED(gListSiteDisturbance), L::Site, S::EnvTable, {"SiteDisturbanceCode", "SiteDisturbanceDescription"}, {}},
        {NAMED(gListMeso), L::Site, S::EnvTable, {"MesoCode", "MesoDescription"}, {}},
        {NAMED(gListSurfaceShape), L::Site, S::EnvTable, {"SurfaceShapeCode", "SurfaceShapeDescription"}, {}},
        {NAMED(gListSurfaceSize), L::Site, S::EnvTable, {"SurfaceSizeCode", "SurfaceSizeDescription"}, {}},
        {NAMED(gListSurfaceType), L::Site, S::EnvTable, {"SurfaceTypeCode", "SurfaceTypeDescription"}, {}},
        {NAMED(gListExposure), L::Site, S::EnvTable, {"ExposureCode", "ExposureDescription"}, {}},
        // Soil and terrain.
        {NAMED(gListRockType), L::Soil, S::SoilTable, {"RockTypeCode", "RockTypeDescription"}, {}},
        {NAMED(gListHumus), L::Soil, S::SoilTable, {"HumusCode", "HumusDescription"}, {}},
        {NAMED(gListHydroGeo), L::Soil, S::SoilTable, {"HydroGeoCode", "HydroGeoType", "HydroGeoDescription"}, {}},
        {NAMED(gListHydroGeoSub), L::Soil, S::SoilTable,
         {"HydroGeoSubSystemType", "HydroGeoSubType", "HydroGeoSubCode", "HydroGeoSubDescription"}, {"HydroGeoSubCode"}},
        {NAMED(gListFamPartSize), L::Soil, S::SoilTable, {"FamPartSizeCode", "FamPartSizeDescription"}, {}},
        {NAMED(gListRootRestrictingLayer), L::Soil, S::SoilTable, {"RootRestrictingLayerCode", "RootRestrictingLayer"}, {}},
        {NAMED(gListWaterSource), L::Soil, S::SoilTable, {"WaterSourceCode", "WaterSourceDescription"}, {}},
        {NAMED(gListSoilDrain), L::Soil, S::SoilTable, {"SoilDrainCode", "SoilDrainDescription"}, {}},
        {NAMED(gListSoilMoistureSubClass), L::Soil, S::SoilTable,
         {"SoilMoistureSubClassCode", "SoilMoistureSubClass", "SoilMoistureSubClassDescription",
          "SoilMoistureSubClassSaturation", "SoilMoistureSubClassMoist"},
         {}},
        {NAMED(gListOrgHorStructureKind), L::Soil, S::SoilTable,
         {"OrgHorStructureKindCode", "OrgHorStructureKindDescription1", "OrgHorStructureKindDescription2"}, {}},
        {NAMED(gListStructureDegree), L::Soil, S::SoilTable,
         {"StructureDegreeCode", "StructureDegreeDescription1", "StructureDegreeDescription2"}, {}},
        {NAMED(gListVonPost), L::Soil, S::SoilTable, {"vonPostCode", "vonPostDescription"}, {}},
        {NAMED(gListMycelAb), L::Soil, S::SoilTable, {"MycelAbCode", "MycelAbDescription1", "MycelAbDescription2"}, {}},
        {NAMED(gListFecalAb), L::Soil, S::SoilTable, {"FecalAbCode", "FecalAbDescription1", "FecalAbDescription2"}, {}},
        {NAMED(gListPCFShape), L::Soil, S::SoilTable, {"PCFShapeCode", "PCFShapeDescription"}, {}},
        {NAMED(gListStructureGrade), L::Soil, S::SoilTable, {"StructureGradeCode", "StructureGradeDescription"}, {}},
        {NAMED(gListMinHorStructureKind), L::Soil, S::SoilTable,
         {"MinHorStructureKindCode", "MinHorStructureDescription1", "MinHorStructureDescription2"}, {}},
        {NAMED(gListStructureClass), L::Soil, S::SoilTable,
         {"MinHorStructureKindCode", "StructureClassCode", "MinHorStructureDescription1", "MinHorStructureDescription2"},
         {"StructureClassCode"}},
        {NAMED(gListAspect), L::Soil, S::SoilTable, {"AspectCode", "AspectDescription"}, {}},
        {NAMED(gListTerrainTexture), L::Soil, S::SoilTable,
         {"TerrainTextureCode", "TerrainTextureDescription1", "TerrainTextureDescription2", "TerrainTextureDescription3"}, {}},
        {NAMED(gListSurficialMaterial), L::Soil, S::SoilTable,
         {"SurficialMaterialCode", "SurficialMaterialDescription1", "SurficialMaterialDescription2",
          "SurficialMaterialDescription3"},
         {}},
        {NAMED(gListSurfaceExpr), L::Soil, S::SoilTable, {"SurfaceExprCode", "SurfaceExprDescription1", "SurfaceExprDescription2"}, {}},
        {NAMED(gListGeoProcess), L::Soil, S::SoilTable,
         {"GeoProcessCode", "GeoProcessDescription1", "GeoProcessDescription2", "GeoProcessDescription3"}, {}},
        {NAMED(gListSoilGroup), L::Soil, S::SoilGroupQuery, {"SoilOrder", "SoilGroupCode", "SoilGroupDescription"}, {}},
        // Coarse woody debris.
        {NAMED(gListCwdTreeSpecies), L::Cwd, S::TreeSpeciesQuery, {"SpeciesCode", "SpeciesDescription", "SpeciesCommonName"}, {}},
        {NAMED(gListCwdDecayClass), L::Cwd, S::WildTable, {"CWDDecayClassCode"}, {}},
        {NAMED(gListCwdDiameterClass), L::Cwd, S::WildTable, {"CWDDiameterClass", "CWDDiameterRange"}, {}},
        // Wildlife habitat.
        {NAMED(gListNonHabitatDistance), L::Wildlife, S::WildTable, {"NonHabitatDistanceCode", "NonHabitatDistance"}, {}},
        {NAMED(gListNonHabitatType), L::Wildlife, S::WildTable, {"NonHabitatTypeCode", "NonHabitatType"}, {}},
        {NAMED(gListSeason), L::Wildlife, S::WildTable, {"SeasonCode", "Season"}, {}},
        {NAMED(gListHabitatUse), L::Wildlife, S::WildTable, {"HabitatUseCode", "HabitatUseActivity", "HabitatUseDescription"}, {}},
        {NAMED(gListQualSuitCap), L::Wildlife, S::WildTable, {"QualSuitCapCode", "Quality", "SuitabilityCapability"}, {}},
        {NAMED(gListHabitatFeature), L::Wildlife, S::WildTable,
         {"HabitatFeatureCode", "HabitatFeatureType", "HabitatFeatureDescription"}, {}},
        {NAMED(gListImpact), L::Wildlife, S::WildTable, {"ImpactCode", "ImpactDescription"}, {}},
        {NAMED(gListLifeStage), L::Wildlife, S::WildTable, {"LifeStageCode", "LifeStage", "LifeStageDescription"}, {}},
        {NAMED(gListConfidence), L::Wildlife, S::WildTable, {"ConfidenceCode", "ConfidenceLevel", "ConfidenceDescription"}, {}},
        {NAMED(gListActivity), L::Wildlife, S::WildTable, {"ActivityCode", "Activity", "ActivityDescription"}, {}},
        {NAMED(gListDescriptor), L::Wildlife, S::WildTable, {"DescriptorCode", "Descriptor"}, {}},
        {NAMED(gListPrimeLifeReq), L::Wildlife, S::WildTable, {"PrimeLifeReqCode", "PrimeLifeRequisites", "PrimeLifeDefinition"}, {}},
        {NAMED(gListManagementTech), L::Wildlife, S::WildTable, {"ManagementTechCode", "ManagementTechDescription"}, {}},
        {NAMED(gListManagementFeasibility), L::Wildlife, S::WildTable,
         {"ManagementFeasibilityCode", "ManagementFeasibilityDescription"}, {}},
        {NAMED(gListWildlifeSpecies), L::Wildlife, S::WildlifeSpeciesQuery, {"WildCode", "ComName", "SciName"}, {}},
        // Mensuration.
        {NAMED(gListTreeSpecies), L::Mensuration, S::TreeSpeciesQuery, {"SpeciesCode", "SpeciesDescription", "SpeciesCommonName"}, {}},
        {NAMED(gListDefectOccurrence), L::Mensuration, S::MenTable, {"DefectOccurrenceCode", "DefectOccurrence"}, {}},
        {NAMED(gListDamageSeverity), L::Mensuration, S::MenTable, {"DamageSeverityCode", "DamageSeverity"}, {}},
        {NAMED(gListDamageType), L::Mensuration, S::MenTable, {"DamageTypeCode", "DamageType"}, {}},
        {NAMED(gListMensurationCrownClass), L::Mensuration, S::MenTable, {"CrownClassCode", "CrownClass"}, {}},
        // Tree attributes.
        {NAMED(gListCrownClass), L::TreeAttribute, S::MenTable, {"CrownClassCode", "CrownClass"}, {}},
        {NAMED(gListAppearance), L::TreeAttribute, S::MenTable, {"AppearanceCode", "Appearance"}, {}},
        {NAMED(gListCrownCondition), L::TreeAttribute, S::MenTable, {"CrownConditionCode", "CrownCondition"}, {}},
        {NAMED(gListBarkRetention), L::TreeAttribute, S::MenTable, {"BarkRetentionCode", "BarkRetention"}, {}},
        {NAMED(gListWoodCondition), L::TreeAttribute, S::MenTable, {"WoodConditionCode", "WoodCondition"}, {}},
    };
    return defs;
}

#undef NAMED

// Turns the shorthand of ListDef into the columns really tested: gListMoisture names none and gets
// MoistureCode, gListEcosection keeps its EcosectionCode, and gListRegion, read by its own
// statement, stays empty, so that a row with a Null region still gives an entry.
QStringList testedColumns(const ListDef& def)
{
    if (!def.tested.isEmpty() || sourceDef(def.source).ownStatement) return def.tested;
    return {def.columns.front()};
}

// A list being filled during one pass: where its columns stand in the result.
struct Filling {
    const ListDef* def;
    // Result positions in the order of def->columns, so that the parts of an entry come out in
    // entry order whatever the order of the table's columns.
    std::vector<int> columns;
    std::vector<int> tested;
    // Gathered here and moved to the global list only when the whole source has been read.
    QStringList entries;
};

// Looks a column up by its name in the result, without regard to case, and returns the first
// match. For the region statement the name is the alias MaxOFRegionDescription, so the alias and
// the list's column must agree.
int columnIndex(const QStringList& names, const QString& column, const char* table)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(column, Qt::CaseInsensitive) == 0) return i;
    throw db::DbError(db::errUnknownField, QStringLiteral("Item not found in this collection. (%1.%2)")
                                               .arg(QLatin1String(table), column));
}

QString partText(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return QString();
    case SQLITE_TEXT:
        // The byte count is passed along, so the text is taken at its full length rather than up
        // to a first zero byte.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    default: return db::columnValue(stmt, column).toString();  // numbers as their decimal text
    }
}

// Reads one source and fills the lists of the pass. Returns the number of
// rows the source yielded.
int runPass(db::Database& database, Loader loader, Source source)
{
    const SourceDef& src = sourceDef(source);
    auto stmt = database.prepare(QString::fromLatin1(src.sql));
    QStringList names;
    // SELECT * gives the columns in whatever order the table has them; with the names taken from
    // the result, extra or reordered columns do no harm.
    for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));

    // Columns are resolved before the first row is fetched. A missing column is therefore reported
    // even when the table is empty, and no list of this pass has been touched by then.
    std::vector<Filling> fillings;
    for (const ListDef& def : listDefs()) {
        if (def.loader != loader || def.source != source) continue;
        Filling f{&def, {}, {}, {}};
        for (const QString& c : def.columns) f.columns.push_back(columnIndex(names, c, src.table));
        for (const QString& c : testedColumns(def)) f.tested.push_back(columnIndex(names, c, src.table));
        fillings.push_back(std::move(f));
    }

    // Counts the rows yielded, not the entries made: a table that has rows but nothing for these
    // lists does not count as empty in runLoader.
    int rows = 0;
    // Kept past the loop, since the loop ends both at the last row and on an error.
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        ++rows;
        for (Filling& f : fillings) {
            // With nothing to test, the row counts at once. Otherwise one tested column that is
            // not Null is enough, and an empty string is not Null, so it counts too.
            bool counts = f.tested.empty();
            for (int t : f.tested)
                if (sqlite3_column_type(stmt.get(), t) != SQLITE_NULL) counts = true;
            if (!counts) continue;
            QString entry;
            // The TAB goes in for a Null part as well, so each part keeps its place: "3", Null and
            // "x" give "3", two TABs and "x".
            for (size_t i = 0; i < f.columns.size(); ++i) {
                if (i > 0) entry += QLatin1Char('\t');
                entry += partText(stmt.get(), f.columns[i]);
            }
            f.entries << entry;
        }
    }
    // Only SQLITE_DONE means that every row was seen; without this check a read broken off halfway
    // would pass for a short but complete list.
    if (rc != SQLITE_DONE) database.fail(rc, QString::fromLatin1(src.sql));

    for (Filling& f : fillings) {
        // Two qualifying rows thus make three elements, while a list without entries stays at
        // none, not one.
        if (!f.entries.isEmpty()) f.entries << QString();  // the trailing empty element
        *f.def->list = std::move(f.entries);
    }
    return rows;
}

// Clears every list of the loader before anything can fail. After an exception or an early end, a
// list is therefore either filled by a finished pass or empty, never left with entries of an
// earlier load.
void runLoader(Loader loader)
{
    for (const ListDef& def : listDefs())
        if (def.loader == loader) def.list->clear();
    if (!gSystemDatabase) throw db::DbError(db::errGeneric, QStringLiteral("The system database is not open."));
    for (const LoaderDef& l : kLoaders) {
        if (l.loader != loader) continue;
        for (size_t pass = 0; pass < l.passes.size(); ++pass) {
            const int rows = runPass(*gSystemDatabase, loader, l.passes[pass]);
            // Zero rows in a later pass have no effect; that pass simply leaves its lists empty.
            if (rows == 0 && pass == 0 && l.emptyFirstPassEndsLoader) return;
        }
    }
}

}  // namespace

// Each loader may be run again by itself to refresh its lists; those of the other loaders are not
// touched.
void LoadSiteLists() { runLoader(Loader::Site); }
void LoadSoilLists() { runLoader(Loader::Soil); }
void LoadCwdLists() { runLoader(Loader::Cwd); }
void LoadWildlifeLists() { runLoader(Loader::Wildlife); }
void LoadMensurationLists() { runLoader(Loader::Mensuration); }
void LoadTreeAttributeLists() { runLoader(Loader::TreeAttribute); }

namespace {

// A code an earlier installation's list held where the form offers another.
struct ListCodeChange {
    // Table and column names are put into the SQL text, as SQLite binds only values to parameters,
    // so they must be plain identifiers. The two codes are bound.
    const char* table;
    const char* codeColumn;
    const char* earlier;
    const char* current;
};

// Each row is judged by itself, so one column may be changed while the other is left alone.
const ListCodeChange kListCodeChanges[] = {
    {"USysTableOfListsSoil", "MycelAbCode", "N", "X"},
    {"USysTableOfListsSoil", "FecalAbCode", "N", "X"},
};

}  // namespace

void UpdateSystemLists(db::Database& system) noexcept
{
    try {
        // Only a list that still holds the earlier code and lacks the current
        // one is changed, so that nothing is written on every start.
        std::vector<const ListCodeChange*> due;
        // A column holding "N" and no "X" gives a count above 0 and is due. One holding both gives
        // 0, as changing it would list "X" twice, and so does one without "N", which is the state
        // after a successful update.
        for (const ListCodeChange& c : kListCodeChanges) {
            const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND NOT EXISTS "
                                               "(SELECT 1 FROM %1 WHERE %2 = ?)")
                                    .arg(QLatin1String(c.table), QLatin1String(c.codeColumn));
            if (system.scalar(sql, {QLatin1String(c.earlier), QLatin1String(c.current)}).toInt() > 0)
                due.push_back(&c);
        }
        // Leaves before a transaction is begun, so an up-to-date database is only read.
        if (due.empty())
            return;
        // One transaction for all due changes; the commit is reached only when every UPDATE has
        // succeeded. Note the order of the bound values: the new code comes first here, for SET,
        // whereas the query above binds the earlier code first.
        db::Transaction transaction(system);
        for (const ListCodeChange* c : due)
            system.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                               .arg(QLatin1String(c->table), QLatin1String(c->codeColumn)),
                           {QLatin1String(c->current), QLatin1String(c->earlier)});
        transaction.commit();
    } catch (const db::DbError& e) {
        // A failure ends here as a warning, so the caller carries on with the codes the database
        // already holds.
        qWarning("kalto5: the code lists of %s could not be brought up to date: %s",
                 qPrintable(system.path()), qPrintable(e.description()));
    }
}

// A DbError from one loader passes straight to the caller: the lists loaded before it stay filled,
// and the loaders after it do not run.
void LoadDropDownLists()
{
    LoadSiteLists();
    LoadSoilLists();
    LoadCwdLists();
    LoadWildlifeLists();
    LoadMensurationLists();
    LoadTreeAttributeLists();
    LoadSpeciesLists();
}

// Built once, at the first call. The list pointers lead to the live globals, so a caller sees
// their present contents, also after a reload.
const std::vector<CodeListDescription>& codeListDescriptions()
{
    static const std::vector<CodeListDescription> descriptions = [] {
        std::vector<CodeListDescription> result;
        // The tested columns are given as resolved, not as written in listDefs, so a reader need
        // not know the first-column shorthand: gListSeason shows SeasonCode, and an empty set
        // really means that every row counts.
        for (const ListDef& def : listDefs())
            result.push_back({def.name, def.list, sourceDef(def.source).table, def.columns, testedColumns(def)});
        return result;
    }();
    return descriptions;
}

}  // namespace kalto
