// Loading the code lists from the system database: entries joined by TAB,
// the Null test on each list's code column, the trailing empty element, the
// loaders' passes and early exits, and the lists of their own statements.
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/SpeciesLists.h"
#include "shell/CodeListFixture.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;
using kalto::test::CodeListFixture;
using kalto::test::FieldValues;

namespace {

// Fills a few rows of the system database's list tables, runs one loader, and compares the global
// string lists it fills with the exact entries expected. An entry is its columns joined by TAB,
// with a Null column as empty text, and a list that has entries ends with one empty element more.
// The lists are process-wide, so a test that loads twice relies on the second load replacing what
// the first one left. The last two tests load from the shipped database instead of from rows of
// their own.
const QString T = QStringLiteral("\t");

// Lists that must be empty after LoadSoilLists finds no rows. The names are looked up by list(),
// so each must match a description's name exactly, and a soil list left out here escapes that
// test.
const char* kSoilLists[] = {
    "gListRockType", "gListHumus", "gListHydroGeo", "gListHydroGeoSub", "gListFamPartSize", "gListRootRestrictingLayer",
    "gListWaterSource", "gListSoilDrain", "gListSoilMoistureSubClass", "gListOrgHorStructureKind", "gListStructureDegree",
    "gListVonPost", "gListMycelAb", "gListFecalAb", "gListPCFShape", "gListStructureGrade", "gListMinHorStructureKind",
    "gListStructureClass", "gListAspect", "gListTerrainTexture", "gListSurficialMaterial", "gListSurfaceExpr",
    "gListGeoProcess", "gListSoilGroup"};

// The same for LoadWildlifeLists. gListWildlifeSpecies belongs here although its rows come from
// USysWildlifeCode and not from USysTableOfListsWild.
const char* kWildlifeLists[] = {
    "gListNonHabitatDistance", "gListNonHabitatType", "gListSeason", "gListHabitatUse", "gListQualSuitCap",
    "gListHabitatFeature", "gListImpact", "gListLifeStage", "gListConfidence", "gListActivity", "gListDescriptor",
    "gListPrimeLifeReq", "gListManagementTech", "gListManagementFeasibility", "gListWildlifeSpecies"};

// Finds a global list by its name through the descriptions. The reference is to the live list, so
// it shows what the latest load left there.
const QStringList& list(const char* name)
{
    for (const CodeListDescription& d : codeListDescriptions())
        if (qstrcmp(d.name, name) == 0) return *d.list;
    // A misspelt name has to fail the test; an empty list returned here would pass the tests that
    // expect emptiness.
    throw std::runtime_error(std::string("no list ") + name);
}

}  // namespace

// Names and list pointers are gathered in two sets because either can repeat alone: a description
// copied with a new name but the old pointer gives 67 names and 66 lists.
TEST(CodeListDescriptions, NameSixtySevenDistinctLists)
{
    const auto& all = codeListDescriptions();
    EXPECT_EQ(all.size(), 67u);
    QSet<QString> names;
    QSet<const QStringList*> lists;
    for (const CodeListDescription& d : all) {
        names.insert(QString::fromLatin1(d.name));
        lists.insert(d.list);
        EXPECT_FALSE(d.columns.isEmpty()) << d.name;
    }
    EXPECT_EQ(names.size(), 67);
    EXPECT_EQ(lists.size(), 67) << "two descriptions fill the same list";
}

// Adds nothing of its own; it gives these tests their suite name, while the database, insert and
// clearListTables come from the base.
class CodeLists : public CodeListFixture {};

// Whole tables keep their delivered row order; each list of a table takes
// only the rows where its own code column holds a value (empty text counts).
TEST_F(CodeLists, EntriesFollowRowOrderAndEachListTestsItsOwnCode)
{
    // Inserted as 30, 10, 20, 40 but expected in ID order. Row 20 has an empty code, which still
    // counts as a value and gives an entry starting with TAB.
    insert("USysTableOfListsWild", {{"ID", 30}, {"SeasonCode", "F"}, {"Season", "Fall"}, {"ImpactCode", "L"}, {"ImpactDescription", "Low"}});
    insert("USysTableOfListsWild", {{"ID", 10}, {"SeasonCode", "S"}, {"Season", "Spring"}});
    insert("USysTableOfListsWild", {{"ID", 20}, {"SeasonCode", ""}, {"Season", "No season"}, {"ImpactCode", "H"}});
    insert("USysTableOfListsWild", {{"ID", 40}, {"Season", "orphan description"}, {"ImpactCode", "M"}, {"ImpactDescription", QVariant()}});
    LoadWildlifeLists();
    // Row 40 has a Season but a Null SeasonCode, so it is absent here, yet its ImpactCode puts it
    // last in gListImpact.
    EXPECT_EQ(gListSeason, QStringList({"S" + T + "Spring", T + "No season", "F" + T + "Fall", ""}));
    EXPECT_EQ(gListImpact, QStringList({"H" + T, "L" + T + "Low", "M" + T, ""}));
    EXPECT_TRUE(gListHabitatUse.isEmpty()) << "a list without entries has not even the empty element";
}

TEST_F(CodeLists, ThreeQualifyingRowsGiveFourElementsTheLastEmpty)
{
    for (const char* code : {"0", "4", "8"}) insert("USysTableOfListsEnv", {{"MoistureCode", code}, {"MoistureDescription", "d"}});
    insert("USysTableOfListsEnv", {{"MesoCode", "M1"}, {"MesoDescription", "Crest"}});
    LoadSiteLists();
    // Stops the test on a wrong size, since last() and first() below may not be called on an empty
    // list.
    ASSERT_EQ(gListMoisture.size(), 4);
    EXPECT_EQ(gListMoisture.last(), QString());
    EXPECT_EQ(gListMoisture.first(), "0" + T + "d");
    EXPECT_EQ(gListMeso, QStringList({"M1" + T + "Crest", ""})) << "the row with a Null MoistureCode adds to gListMeso only";
}

TEST_F(CodeLists, NullPartsAreEmptyTextAndKeepTheirTabs)
{
    insert("USysTableOfListsEnv", {{"ExposureCode", "X"}});
    // Three of the five columns stay Null between the code and the last text, so four TABs stand
    // between "a" and "wet". Dropping a Null part would shift "wet" to another column.
    insert("USysTableOfListsSoil", {{"SoilMoistureSubClassCode", "a"}, {"SoilMoistureSubClassMoist", "wet"}});
    LoadSiteLists();
    LoadSoilLists();
    EXPECT_EQ(gListExposure, QStringList({"X" + T, ""}));
    EXPECT_EQ(gListSoilMoistureSubClass, QStringList({"a" + T + T + T + T + "wet", ""}));
}

// Lists whose code is not their first column, and the one that tests two.
TEST_F(CodeLists, TestedColumnIsTheListsCodeNotAlwaysItsFirst)
{
    // One list with two rows for its table: one that must give an entry through its code alone,
    // and one that has other columns but must give none.
    struct Case {
        const char* listName;
        const char* table;
        FieldValues codeOnly;      // first column Null, code set
        QString codeOnlyEntry;
        FieldValues withoutCode;   // first column set, code Null: no entry
    };
    // The place of the code shows in the leading TABs: gListHydroGeoSub has it third of four
    // columns, so a row with only "H" gives two TABs, H and a third TAB.
    const Case cases[] = {
        {"gListSiteModifiers", "USysTableOfListsEnv", {{"SiteModifiersCode", "A"}, {"SiteModifiersDescription", "desc"}},
         T + "A" + T + "desc", {{"SiteModifiersDescription", "both codes Null"}}},
        {"gListEcosection", "USysTableOfListsEnv", {{"EcosectionCode", "E1"}, {"EcosectionDescription", "d"}},
         T + "E1" + T + "d", {{"Ecosection", "Coast"}, {"EcosectionDescription", "no code"}}},
        {"gListHydroGeoSub", "USysTableOfListsSoil", {{"HydroGeoSubCode", "H"}},
         T + T + "H" + T, {{"HydroGeoSubSystemType", "Fluvial"}, {"HydroGeoSubType", "t"}}},
        {"gListStructureClass", "USysTableOfListsSoil", {{"StructureClassCode", "f"}, {"MinHorStructureDescription1", "fine"}},
         T + "f" + T + "fine" + T, {{"MinHorStructureKindCode", "gr"}, {"MinHorStructureDescription1", "granular"}}},
    };
    for (const Case& c : cases) {
        // Each case starts from empty tables, so the expected list holds that case's one entry and
        // the closing empty element. Both loaders run because the cases are spread over the site
        // and the soil table.
        clearListTables();
        insert(c.table, c.codeOnly);
        insert(c.table, c.withoutCode);
        LoadSiteLists();
        LoadSoilLists();
        EXPECT_EQ(list(c.listName), QStringList({c.codeOnlyEntry, ""})) << c.listName;
    }
    // The site modifiers take a row where only the group is set.
    clearListTables();
    // With both codes Null the row was refused above; here the group alone admits it, and the two
    // Null columns after it leave two TABs.
    insert("USysTableOfListsEnv", {{"SiteModifiersCodeGroup", "Moisture"}});
    LoadSiteLists();
    EXPECT_EQ(gListSiteModifiers, QStringList({"Moisture" + T + T, ""}));
}

TEST_F(CodeLists, RegionsGroupWithTheGreatestDescription)
{
    // The two rows of R become one entry with "b", the greater description. Unlike the lists with
    // a Null test, a Null Region keeps its entry and comes first; Q has only a Null description
    // and ends in its TAB.
    insert("USysMapUnitList", {{"Region", "R"}, {"RegionDescription", "a"}});
    insert("USysMapUnitList", {{"Region", "R"}, {"RegionDescription", "b"}});
    insert("USysMapUnitList", {{"Region", "Q"}, {"RegionDescription", QVariant()}});
    insert("USysMapUnitList", {{"Region", QVariant()}, {"RegionDescription", "no region"}});
    LoadSiteLists();
    EXPECT_EQ(gListRegion, QStringList({T + "no region", "Q" + T, "R" + T + "b", ""}));
}

TEST_F(CodeLists, SoilGroupsAreTheRowsThatNameThemselvesAsGroup)
{
    // A row qualifies when its code equals its sub code without regard to case: DYB matches dyb,
    // O.HFP differs from HFP, and X has a Null sub code. Podzolic stays before Brunisolic, so the
    // order is that of the rows, not of the alphabet.
    insert("USysTableOfListsSoil", {{"SoilOrder", "Podzolic"}, {"SoilGroupCode", "HFP"}, {"SoilGroupDescription", "Humo-Ferric Podzol"}, {"SoilGroupSubCode", "HFP"}});
    insert("USysTableOfListsSoil", {{"SoilOrder", "Podzolic"}, {"SoilGroupCode", "O.HFP"}, {"SoilGroupDescription", "Orthic"}, {"SoilGroupSubCode", "HFP"}});
    insert("USysTableOfListsSoil", {{"SoilOrder", "Brunisolic"}, {"SoilGroupCode", "DYB"}, {"SoilGroupDescription", "Dystric Brunisol"}, {"SoilGroupSubCode", "dyb"}});
    insert("USysTableOfListsSoil", {{"SoilGroupCode", "X"}});
    LoadSoilLists();
    EXPECT_EQ(gListSoilGroup, QStringList({"Podzolic" + T + "HFP" + T + "Humo-Ferric Podzol",
                                           "Brunisolic" + T + "DYB" + T + "Dystric Brunisol", ""}));
}

TEST_F(CodeLists, EmptySoilTableLeavesEverySoilListEmpty)
{
    insert("USysTableOfListsSoil", {{"HumusCode", "Mor"}, {"SoilGroupCode", "HFP"}, {"SoilGroupSubCode", "HFP"}, {"AspectCode", "N"}});
    LoadSoilLists();
    // Proves that the first load filled a list; without it the loop below would pass even if the
    // second load cleared nothing.
    ASSERT_FALSE(gListHumus.isEmpty());
    clearListTables();
    LoadSoilLists();
    for (const char* name : kSoilLists) EXPECT_TRUE(list(name).isEmpty()) << name;
}

TEST_F(CodeLists, EmptyWildlifeTableLeavesTheWildlifeSpeciesEmptyToo)
{
    // The species has its row, but USysTableOfListsWild has none, and that ends the loader before
    // it reaches the species.
    insert("USysWildlifeCode", {{"WildCode", "M-URAM"}, {"ComName", "Black Bear"}, {"SciName", "Ursus americanus"}});
    LoadWildlifeLists();
    for (const char* name : kWildlifeLists) EXPECT_TRUE(list(name).isEmpty()) << name;
}

TEST_F(CodeLists, WildlifeSpeciesSortByCodeAndKeepARowWithoutCode)
{
    // This row is here only to let the loader go on to the species; see the test above.
    insert("USysTableOfListsWild", {{"SeasonCode", "W"}});
    insert("USysWildlifeCode", {{"WildCode", "M-URAM"}, {"ComName", "Black Bear"}, {"SciName", "Ursus americanus"}});
    insert("USysWildlifeCode", {{"WildCode", "B-BAEA"}, {"ComName", "Bald Eagle"}, {"SciName", QVariant()}});
    // No Null test applies to this list: the row without a code stays and sorts first, with an
    // empty part before its first TAB.
    insert("USysWildlifeCode", {{"WildCode", QVariant()}, {"ComName", "Unknown"}});
    LoadWildlifeLists();
    EXPECT_EQ(gListWildlifeSpecies, QStringList({T + "Unknown" + T, "B-BAEA" + T + "Bald Eagle" + T,
                                                 "M-URAM" + T + "Black Bear" + T + "Ursus americanus", ""}));
}

TEST_F(CodeLists, TreeSpeciesSortByCodeInBothLists)
{
    insert("USysTableOfListsMen", {{"SpeciesCode", "Sx"}, {"SpeciesDescription", "Picea"}, {"SpeciesCommonName", "hybrid spruce"}});
    insert("USysTableOfListsMen", {{"SpeciesCode", "Fd"}, {"SpeciesDescription", "Pseudotsuga"}, {"SpeciesCommonName", "Douglas-fir"}});
    // Without a SpeciesCode this row is in neither species list, but its CrownClassCode still
    // gives a crown class entry.
    insert("USysTableOfListsMen", {{"SpeciesDescription", "no code"}, {"CrownClassCode", "D"}, {"CrownClass", "Dominant"}});
    insert("USysTableOfListsWild", {{"CWDDecayClassCode", 3}, {"CWDDiameterClass", "1"}, {"CWDDiameterRange", "7.5-20"}});
    LoadDropDownLists();
    const QStringList expected = {"Fd" + T + "Pseudotsuga" + T + "Douglas-fir", "Sx" + T + "Picea" + T + "hybrid spruce", ""};
    EXPECT_EQ(gListTreeSpecies, expected);
    EXPECT_EQ(gListCwdTreeSpecies, expected);
    EXPECT_EQ(gListCrownClass, QStringList({"D" + T + "Dominant", ""}));
    EXPECT_EQ(gListMensurationCrownClass, gListCrownClass);
    EXPECT_EQ(gListCwdDecayClass, QStringList({"3", ""})) << "the decay class alone, as decimal text, without TAB";
    EXPECT_EQ(gListCwdDiameterClass, QStringList({"1" + T + "7.5-20", ""}));
}

TEST_F(CodeLists, NoTreeSpeciesCodeEndsTheWoodyDebrisLoaderOnly)
{
    insert("USysTableOfListsMen", {{"DamageTypeCode", "B"}, {"DamageType", "Broken top"}, {"WoodConditionCode", "1"}, {"WoodCondition", "sound"}});
    // The row has woody debris values and a SeasonCode. The debris lists must stay empty for want
    // of a tree species, while gListSeason below shows that the same row was there to read.
    insert("USysTableOfListsWild", {{"CWDDecayClassCode", 1}, {"CWDDiameterClass", "1"}, {"SeasonCode", "S"}});
    LoadDropDownLists();
    EXPECT_TRUE(gListCwdTreeSpecies.isEmpty());
    EXPECT_TRUE(gListCwdDecayClass.isEmpty());
    EXPECT_TRUE(gListCwdDiameterClass.isEmpty());
    EXPECT_TRUE(gListTreeSpecies.isEmpty());
    EXPECT_EQ(gListDamageType, QStringList({"B" + T + "Broken top", ""}));
    EXPECT_EQ(gListWoodCondition, QStringList({"1" + T + "sound", ""}));
    EXPECT_EQ(gListSeason, QStringList({"S" + T, ""}));
}

TEST_F(CodeLists, LoadingEndsByOpeningTheSpeciesSelections)
{
    // No list rows are inserted, so the early exits of the loaders must not keep the three
    // selections from being opened.
    LoadDropDownLists();
    EXPECT_TRUE(gTreeShrubSpecies && gHerbSpecies && gMossSpecies);
}

// A system database of another layout is reported, not read half-way.
TEST_F(CodeLists, MissingColumnIsReportedByName)
{
    db->dropColumn(QStringLiteral("USysTableOfListsWild"), QStringLiteral("Season"));
    try {
        LoadDropDownLists();
        // FAIL returns from the test instead of throwing a DbError, so the handler below cannot
        // hide it.
        FAIL() << "no error for a missing column";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), errUnknownField);
        EXPECT_TRUE(e.description().contains(QStringLiteral("Season"))) << e.description().toStdString();
    }
}

// The shipped system database: every list has its columns.
TEST(ShippedCodeLists, EveryListReadsWithoutError)
{
    // A named local lives to the end of the test; an unnamed temporary would be gone before the
    // load.
    CodeListFixture::Shipped shipped;
    EXPECT_NO_THROW(LoadDropDownLists());
}

// Every one of the 67 lists is read by some window, so none may be empty
// when loaded from the shipped system database. This holds only once the
// system database carries its full content.
TEST(ShippedCodeLists, EveryListTheFormsReadIsFilled)
{
    CodeListFixture::Shipped shipped;
    LoadDropDownLists();
    // Names are collected first, so that one failure tells all the empty lists at once.
    QStringList empty;
    for (const CodeListDescription& d : codeListDescriptions()) {
        // last() needs an element, so the closing empty element is checked only on lists that have
        // entries.
        if (d.list->isEmpty()) empty << QString::fromLatin1(d.name);
        else EXPECT_EQ(d.list->last(), QString()) << d.name;
    }
    EXPECT_TRUE(empty.isEmpty()) << "empty lists: " << empty.join(QStringLiteral(", ")).toStdString();
    // Ends the test on a null selection, which the calls below would dereference.
    ASSERT_TRUE(gTreeShrubSpecies && gHerbSpecies && gMossSpecies);
    EXPECT_GT(gTreeShrubSpecies->recordCount(), 0);
    EXPECT_GT(gHerbSpecies->recordCount(), 0);
    EXPECT_GT(gMossSpecies->recordCount(), 0);
}
