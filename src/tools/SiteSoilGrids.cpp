// The grids of the site and soil tables: "Site" and "Soil" over the plot rows,
// "Mineral Horizons" and "Organic Horizons" over the horizons of the plots.
#include "tools/DerivedColumns.h"
#include "tools/GridDefinitions.h"
#include "tools/TableChecks.h"

#include "forms/soil/SoilRules.h"
#include "platform/ui/DataGrid.h"

namespace kalto::tools {

namespace {

// Both names must stay as kSoilColumns spells them. The checks below find their columns by these
// texts and let the entry pass when there is no match.
const QString kSeepage = QStringLiteral("SeepageDepth");
const QString kWaterSource = QStringLiteral("WaterSource");

// A seepage is taken as the Soil form takes it: a number, trimmed, or NP,
// refused with the form's words.
void seepageCell(frmTable&, ui::DataGrid& grid, int col, bool& cancel)
{
    // This runs for every cell of the Soil grid, so other columns leave at once, and a refusal
    // already made by an earlier check is not followed by a second message.
    ui::GridColumn* c = grid.column(col);
    if (cancel || !c || c->caption() != kSeepage)
        return;
    const soil::SeepageEntry entry = soil::seepageFormat(c->text());
    if (!ShowVerdict(entry.verdict)) {
        cancel = true;
        return;
    }
    // The cell is rewritten only when the form's reading differs from what was typed, as when
    // surrounding blanks are trimmed. An emptied cell becomes Null, not an empty text.
    if (entry.text != c->text())
        c->setValue(entry.text.isEmpty() ? QVariant() : QVariant(entry.text));
}

// A seepage entered needs its water source, as on the Soil form; the row
// keeps its entries so that the water source can be given in it.
bool soilRowCheck(frmTable&, ui::DataGrid& grid)
{
    const ui::GridColumn* seepage = grid.column(kSeepage);
    const ui::GridColumn* water = grid.column(kWaterSource);
    // Only a changed seepage is tested, so a stored row without a water source can still be edited
    // in its other columns.
    if (!seepage || !water || !seepage->dataChanged())
        return true;
    return ShowVerdict(soil::seepageEntry(seepage->text(), water->text()).verdict);
}

// ProjectID is selected although the grid hides it, because PlotRowCheck writes the open project's
// key into that column. PlotID is not listed, as PlotLevelSource adds the key itself.
const QString kSiteColumns = QStringLiteral(
    "ProjectID, PlotNumber, Date, FieldNumber, SiteSurveyor, Location, Region, NtsMapSheet, UTMZone, UTMNorthing, "
    "UTMEasting, LatitudeDegree, LatitudeMinute, LatitudeSecond, LongitudeDegree, LongitudeMinute, LongitudeSecond, "
    "AirPhotoNum, XCoord, YCoord, MapUnit, PlotRepresenting, Zone, SubZone, SiteSeries, SiteSeries2, SiteSeries3, "
    "SiteSeriesRange, SiteSeriesPrcnt, SiteSeries2Prcnt, SiteSeries3Prcnt, TransDistrib, Ecosection, MoistureRegime, "
    "MoistureRegimeSub, MoistureRegimeRange, NutrientRegime, NutrientRegimeRange, SuccessionalStatus, "
    "StructuralStage, RealmClass, SiteDisturbance1, SiteDisturbance2, Elevation, SlopeGradient, Aspect, "
    "MesoSlopePosition, SurfaceTopography, SurfaceSize, SurfaceType, Exposure, PhotoRollNum, PhotoFrameNum, "
    "SubstrateDecWood, SubstrateBedrock, SubstrateRocks, SubstrateMineralSoil, SubstrateOrganicMatter, "
    "SubstrateWater, QELUnit, SiteSeriesSymbol, SiteModifier1, SiteModifier2, PolygonMapUnit");

// PlotNumber stands first so that the one frozen column of the Soil grid is the plot's number.
// ProjectID is left out, since no row is added through this grid.
const QString kSoilColumns = QStringLiteral(
    "PlotNumber, BedrockGeology, BedrockGeology2, BedrockGeology3, CoarseFragLith, CoarseFragLith2, "
    "CoarseFragLith3, SoilSurveyor, TerrainSurficial, TerrainUnderlying, TerrainProcess, TerrainSTexture1, TerrainSTexture2, "
    "TerrainSTexture3, TerrainUTexture1, TerrainUTexture2, TerrainUTexture3, TerrainSMaterial1, "
    "TerrainSMaterialStatus1, TerrainSMaterial2, TerrainSMaterialStatus2, TerrainSMaterial3, "
    "TerrainSMaterialStatus3, TerrainUMaterial1, TerrainUMaterialStatus1, TerrainUMaterial2, "
    "TerrainUMaterialStatus2, TerrainUMaterial3, TerrainUMaterialStatus3, TerrainSExpression1, "
    "TerrainSExpression2, TerrainSExpression3, TerrainUExpression1, TerrainUExpression2, TerrainUExpression3, "
    "TerrainSGeo1, TerrainSGeoStatus1, TerrainSGeo2, TerrainSGeoStatus2, TerrainUGeo1, TerrainUGeoStatus1, "
    "TerrainUGeo2, TerrainUGeoStatus2, TerrainMoreGeoInNotesFlag, SoilClassGroup, SoilClassSubGroup, HumusForm, "
    "HydroGeo, TerrainSGeo3, TerrainSGeoStatus3, TerrainUGeo3, TerrainUGeoStatus3, HydroGeoSub, RootingDepth, "
    "RootZoneParticleSize, RootRestrictingDepth, RootRestrictingType, WaterSource, SeepageDepth, SoilDrainage, "
    "FloodingRegime, pHMethodCodeOrganic, pHMethodCodeMineral");

// The names are bare because horizonRows puts the table in front of each. PlotID and the table's
// key do not belong here; they are appended there.
const QStringList kMineralColumns{
    QStringLiteral("PercentCoarseFragsGravel"), QStringLiteral("PercentCoarseFragsCobbles"),
    QStringLiteral("PercentCoarseFragsStones"), QStringLiteral("PercentCoarseFragsTotal"),
    QStringLiteral("DepthUpper"),               QStringLiteral("DepthLower"),
    QStringLiteral("StructureGrade"),           QStringLiteral("StructureKind"),
    QStringLiteral("StructureClass"),           QStringLiteral("RootsSize"),
    QStringLiteral("RootsAbundance"),           QStringLiteral("PercentCoarseFragsShape"),
    QStringLiteral("Texture"),                  QStringLiteral("ColourAspect"),
    QStringLiteral("Colour"),                   QStringLiteral("Horizon"),
};

// Several names, such as DepthUpper and Horizon, also occur in kMineralColumns; each list is
// qualified with its own table, so the two can change separately.
const QStringList kOrganicColumns{
    QStringLiteral("pHOrganic"),       QStringLiteral("DepthUpper"),     QStringLiteral("DepthLower"),
    QStringLiteral("RootsSize"),       QStringLiteral("RootsAbundance"), QStringLiteral("FecalAbundance"),
    QStringLiteral("MycelAbundance"),  QStringLiteral("vonPost"),        QStringLiteral("StructureDegree"),
    QStringLiteral("StructureKind"),   QStringLiteral("Horizon"),
};

// The horizons of the project's full plots, each with its plot's number and
// its own PlotID and key.
GridSource horizonRows(const QString& table, const QString& key, const QStringList& columns)
{
    // Every column is qualified because the plots and the horizons both have a PlotID, which would
    // be ambiguous in the joined statement. For the mineral table the text begins
    // "tblPlotData.PlotNumber, tblMineralHorizons.PercentCoarseFragsGravel" and ends
    // "tblMineralHorizons.PlotID, tblMineralHorizons.MinHrzID".
    QString select = QStringLiteral("tblPlotData.PlotNumber");
    for (const QString& c : columns)
        select += QStringLiteral(", ") + table + QLatin1Char('.') + c;
    // PlotID has to be in the result, as SettleRowPlot stores the chosen plot there. With the
    // empty order, a plot's horizons follow one another by their key.
    return PlotChildSource(select + QStringLiteral(", ") + table + QStringLiteral(".PlotID, ") + table + QLatin1Char('.') + key,
                           table, key, QString());
}

GridDefinition horizonGrid(const QString& choice, const QString& caption, const QString& table, const QString& key,
                           const QStringList& columns)
{
    GridDefinition def;
    def.choice = choice;
    // Both horizon tables pass the gate under the same key as the Soil grid, not under keys of
    // their own.
    def.formKey = QStringLiteral("Soil");
    def.caption = caption;
    def.source = horizonRows(table, key, columns);
    def.allowAddNew = true;
    def.allowDelete = true;
    // Only the table's key is named, since PlotColumn::Added already hides PlotNumber and PlotID.
    def.hiddenColumns = {key};
    def.plotColumn = PlotColumn::Added;
    // The frozen column is the added "Plot Number" in front, which keeps each horizon's plot in
    // view while scrolling sideways.
    def.frozenColumns = 1;
    // A new row, or one whose plot was changed, must resolve to exactly one plot of the project
    // before it is written; other rows pass untouched.
    def.rowCheck = PlotKeyFill;
    return def;
}

}  // namespace

// The order of the push_back calls is the order of the definitions, which has to follow the
// chooser. Each call stores a copy, so a field set after it would not reach the list.
void AddSiteAndSoilGrids(std::vector<GridDefinition>& list)
{
    GridDefinition site;
    site.choice = QStringLiteral("Site");
    site.formKey = QStringLiteral("Site");
    site.caption = QStringLiteral("Site");
    site.source = PlotLevelSource(kSiteColumns);
    site.allowAddNew = true;
    site.allowDelete = true;
    site.hiddenColumns = {QStringLiteral("ProjectID"), QStringLiteral("PlotID")};
    // These two are locked against typing; values for them are left to the afterCell hook.
    site.lockedColumns = {{QStringLiteral("QELUnit"), kLightYellow}, {QStringLiteral("MapUnit"), kLightYellow}};
    site.frozenColumns = 1;
    site.afterCell = DeriveSiteUnits;
    // Refuses a row without a plot number. When the number was changed, it also fills ProjectID
    // and marks the plot list for reloading.
    site.rowCheck = PlotRowCheck;
    // Asks plot by plot instead of once for the selection: with three rows selected and one
    // declined, two stay in the event; with none confirmed, the deletion is cancelled.
    site.deleteCheck = AskBeforeDeletingPlots;
    list.push_back(site);

    GridDefinition soil;
    soil.choice = QStringLiteral("Soil");
    soil.formKey = QStringLiteral("Soil");
    soil.caption = QStringLiteral("Soil");
    soil.source = PlotLevelSource(kSoilColumns);
    // The rows here are the plots themselves, not a separate soil table, so adding or deleting one
    // would add or delete the whole plot. That is left to the Site grid.
    soil.allowAddNew = false;
    soil.allowDelete = false;
    soil.hiddenColumns = {QStringLiteral("PlotID")};
    // PlotNumber is locked as well, since CheckCell looks for duplicate plot numbers only under
    // the choice "Site". Its green sets it apart from the yellow columns.
    soil.lockedColumns = {{QStringLiteral("TerrainSurficial"), kLightYellow},
                          {QStringLiteral("TerrainUnderlying"), kLightYellow},
                          {QStringLiteral("TerrainProcess"), kLightYellow},
                          {QStringLiteral("PlotNumber"), kLightGreen}};
    soil.checkBoxColumns = {QStringLiteral("TerrainMoreGeoInNotesFlag")};
    soil.frozenColumns = 1;
    soil.afterCell = DeriveTerrainStrings;
    // The cell check judges the seepage text alone as it is entered; the row check then compares
    // it with the water source, which may be filled in later in the same row.
    soil.cellCheck = seepageCell;
    soil.rowCheck = soilRowCheck;
    list.push_back(soil);

    GridDefinition mineral = horizonGrid(QStringLiteral("Mineral Horizons"), QStringLiteral("Soil - Mineral Horizons"),
                                         QStringLiteral("tblMineralHorizons"), QStringLiteral("MinHrzID"),
                                         kMineralColumns);
    // Added to what horizonGrid set, as only the mineral table has a total column; it is locked
    // and left to the afterCell hook.
    mineral.lockedColumns = {{QStringLiteral("PercentCoarseFragsTotal"), kLightYellow}};
    mineral.afterCell = DeriveCoarseFragmentTotal;
    list.push_back(mineral);

    // Without a derived column, the shared set-up is complete as horizonGrid returns it.
    list.push_back(horizonGrid(QStringLiteral("Organic Horizons"), QStringLiteral("Soil - Organic Horizons"),
                               QStringLiteral("tblOrganicHorizons"), QStringLiteral("OrgHrzID"), kOrganicColumns));
}

}  // namespace kalto::tools
