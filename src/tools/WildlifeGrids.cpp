// The wildlife habitat tables: the habitat ratings, the evidence of use and
// the management rows, each below the plot-level fields of the wildlife
// habitat form. The comments, their flag and the keys are never shown and
// never written here.
#include "tools/GridDefinitions.h"
#include "tools/TableChecks.h"

namespace kalto::tools {

namespace {

struct WildlifeTable {
    const char* choice;
    const char* caption;
    const char* table;
    const char* key;
    const char* species;
    QStringList fields;  // shown after "Plot Number", the species code first
};

GridDefinition wildlifeGrid(const WildlifeTable& t)
{
    const QString table = QString::fromLatin1(t.table);
    const QString key = QString::fromLatin1(t.key);
    QStringList select{QStringLiteral("tblPlotData.PlotNumber")};
    for (const QString& field : t.fields)
        select << table + QLatin1Char('.') + field;
    select << table + QStringLiteral(".PlotID") << table + QLatin1Char('.') + key;

    GridDefinition def;
    def.choice = QString::fromLatin1(t.choice);
    def.kind = ChoiceKind::TwoGrid;
    def.formKey = QStringLiteral("Wildlife");
    def.caption = QString::fromLatin1(t.caption);
    def.source = PlotChildSource(select.join(QStringLiteral(", ")), table, key,
                                 table + QLatin1Char('.') + QString::fromLatin1(t.species));
    // Only what the grid shows, and the plot key, is ever written.
    def.source.writableColumns = t.fields;
    def.source.writableColumns << QStringLiteral("PlotID");
    def.allowAddNew = true;
    def.allowDelete = true;
    def.allowUpdate = true;
    def.hiddenColumns = {key, QStringLiteral("PlotID")};
    def.plotColumn = PlotColumn::Added;
    def.frozenColumns = 2;
    def.topCaption = QStringLiteral("Wildlife");
    def.topSource = PlotLevelSource(QStringLiteral(
        "PlotNumber, WHADate, NonHabitatDistance1, NonHabitatDistance2, NonHabitatType1, NonHabitatType2, "
        "WildlifeHabitatSurveyor"));
    def.rowCheck = PlotKeyFill;
    return def;
}

}  // namespace

void AddWildlifeGrids(std::vector<GridDefinition>& list)
{
    const WildlifeTable tables[] = {
        {"Wildlife", "Wildlife Habitat", "tblWildlifeHabitatList", "WildHabListID", "WildlifeSpecies",
         {"WildlifeSpecies", "HabitatUse", "Season", "PlotTypeFood", "PlotTypeSecurity", "PlotTypeThermal",
          "ContextHabitatFeature1", "ContextConfidence1", "ContextDistance1", "ContextFC_LR1", "ContextImpact1",
          "ContextHabitatFeature2", "ContextConfidence2", "ContextDistance2", "ContextFC_LR2", "ContextImpact2",
          "ContextFood", "ContextSecurity", "ContextThermal", "ContextSuitability"}},
        {"Wildlife Use", "Wildlife Use", "tblWildlifeHabitatUse", "WildHabUseID", "UseSpecies",
         {"UseSpecies", "PlotSex", "PlotLifeStage", "PlotActivity", "PlotDescriptor", "PlotNumberCount", "EUSex1",
          "EULifeStage1", "EUActivity1", "EUDescriptor1", "EUNumberCount1", "EuSex2", "EULifeStage2", "EUActivity2",
          "EUDescriptor2", "EUNumberCount2"}},
        {"Wildlife Management", "Wildlife Management", "tblWildlifeManagement", "WildHabManageID", "ManagementSpecies",
         {"ManagementSpecies", "ManagementUse", "ManagementSeason", "ManagementFC_LR", "ManagementCapability",
          "ManagementTechniques", "ManagementFeasibility"}},
    };
    for (const WildlifeTable& t : tables)
        list.push_back(wildlifeGrid(t));
}

}  // namespace kalto::tools
