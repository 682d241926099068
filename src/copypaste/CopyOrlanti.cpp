/*
 * Copies the stored values and the vegetation of a ground inspection plot into the paste window,
 * and pastes ticked rows into another such plot. One table of columns serves the listing, the
 * probe and the paste recipe, so a column added there takes part in all three. GetOrlanti1 walks
 * that table in one loop that either collects rows or stops at the first value found. The
 * vegetation is a single group row whose contents are read only when the paste runs.
 */
#include "copypaste/CopyOrlanti.h"

#include "copypaste/CopyProtocol.h"
#include "copypaste/CopyVegetation.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "shell/CopyBuffer.h"

namespace kalto::copypaste {

namespace {

// The column name is also the key of the copied row, so the recipe maps each name to itself.
struct PageField {
    const char* column;  // also the key
    const char* caption;
};

// In the order the copy looks at them. A few captions are the column names
// themselves ("SoilDrainage").
const PageField kFields[] = {
    {"GroundVisual", "Ground Visual"},
    {"AirPhotoNum", "Air Photo Number"},
    {"XCoord", "XCoord"},
    {"YCoord", "YCoord"},
    {"Date", "Date"},
    {"SiteSurveyor", "Surveyor"},
    {"NtsMapSheet", "Nts Mapsheet"},
    {"PolygonNumber", "Polygon Number"},
    {"UTMZone", "UTM Zone"},
    {"UTMNorthing", "UTM Northing"},
    {"UTMEasting", "UTM Easting"},
    {"LatitudeDegree", "Latitude Degree"},
    {"LatitudeMinute", "Latitude Minute"},
    {"LatitudeSecond", "Latitude Second"},
    {"LongitudeDegree", "Longitude Degree"},
    {"LongitudeMinute", "Longitude Minute"},
    {"LongitudeSecond", "Longitude Second"},
    {"Aspect", "Aspect"},
    {"Elevation", "Elevation"},
    {"SlopeGradient", "Slope Gradient"},
    {"MoistureRegime", "Moisture Regime"},
    {"NutrientRegime", "Nutrient Regime"},
    {"MoistureRegimeSub", "Moisture Regime Sub"},
    {"MesoSlopePosition", "Meso Slope Position"},
    {"SoilDrainage", "SoilDrainage"},
    {"MineralSoilTexture", "Mineral Soil Texture"},
    {"OrganicSoilTexture", "Organic Soil Texture"},
    {"OrganicHorizonThickness", "Organic Horizon Thickness"},
    {"HumusForm", "Humus Form"},
    {"RootRestrictingDepth", "Root Restricting Depth"},
    {"RootRestrictingType", "Root Restricting Type"},
    {"CoarseFragContent", "Coarse Frag Content"},
    {"EcosystemComponent", "Ecosystem Component"},
    {"Zone", "Zone"},
    {"SubZone", "Subzone"},
    {"Ecosection", "Ecosection"},
    {"SiteSeries", "Site Series"},
    {"SiteModifier1", "Site Modifier 1"},
    {"SiteModifier2", "Site Modifier 2"},
    {"StructuralStage", "Structural Stage"},
    {"CrownClosure", "Crown Closure"},
    {"EC1PercentCover", "EC1 Percent Cover"},
    {"EC2PercentCover", "EC2 Percent Cover"},
    {"EC3PercentCover", "EC3 Percent Cover"},
    {"EC1SiteSeries", "EC1 Site Series"},
    {"EC2SiteSeries", "EC2 Site Series"},
    {"EC3SiteSeries", "EC3 Site Series"},
    {"EC1SiteModifier", "EC1 Site Modifier"},
    {"EC2SiteModifier", "EC2 Site Modifier"},
    {"EC3SiteModifier", "EC3 Site Modifier"},
    {"EC1StructuralStage", "EC1 Structural Stage"},
    {"EC2StructuralStage", "EC2 Structural Stage"},
    {"EC3StructuralStage", "EC3 Structural Stage"},
    {"TC1PercentCover", "TC1 Percent Cover"},
    {"TC2PercentCover", "TC2 Percent Cover"},
    {"TC3PercentCover", "TC3 Percent Cover"},
    {"TC1Classification", "TC1 Classification"},
    {"TC2Classification", "TC2 Classification"},
    {"TC3Classification", "TC3 Classification"},
    {"StrataCoverTree", "Strata Cover Tree"},
    {"StrataCoverHerb", "Strata Cover Herb"},
    {"StrataCoverShrub", "Strata Cover Shrub"},
    {"StrataCoverMoss", "Strata Cover Moss"},
    {"SppListing", "Spp Listing"},
    {"QELUnit", "QEL Unit"},
    {"TerrainComponent", "Terrain Component"},
};

// Every plot carries a kind of species listing: it is no reason to ask.
const QString kNotProbed = QStringLiteral("SppListing");

// This must differ from every column in kFields: Paste looks a key up among the columns first and
// would then never reach the group.
const QString kVegetationKey = QStringLiteral("Vegetation");

bool hasSpecies(qint64 plotId)
{
    // The inner join leaves out layers without species, so a plot with nothing but empty layers
    // counts as having no vegetation.
    return PlotHasRows(QStringLiteral("SELECT 1 FROM tblVegLayer l INNER JOIN tblVegSpecies s ON l.VegLayerID = s.VegLayerID "
                                      "WHERE l.PlotID = ?"),
                       plotId);
}

void hideCopyLabel(PlotForm* page)
{
    if (!page)
        return;
    page->lblCopy()->hide();
    // repaint() draws at once, whereas a plain hide() would only show when control returns to the
    // event loop.
    page->lblCopy()->repaint();
}

}  // namespace

bool CopyOrlanti::GetOrlanti1(bool yesCopy)
{
    CreateCopyTable();
    gCopyPaste.CopyFrom = kGroundInspection1CopyKey;
    PlotForm* page = LoadedPlotForm(gif::kPage1Name);
    const std::optional<qint64> plot =
        yesCopy ? BeginCopyInEmptyWindow(PlotKind::GroundInspection, page) : CurrentPlotId(PlotKind::GroundInspection);
    // Without a plot a copy has already shown and emptied the paste window, so that window stays
    // open with no rows.
    if (!plot) {
        hideCopyLabel(page);
        return false;
    }

    std::vector<CopyRow> rows;
    for (const PageField& f : kFields) {
        const QString column = QString::fromLatin1(f.column);
        if (!yesCopy) {
            // The probe needs only a yes or no, so it skips the conversion to text. The kind of
            // species listing is passed over here but is still listed by a copy.
            if (column != kNotProbed && StoredHoldsValue(PlotKind::GroundInspection, column))
                return true;
        } else if (std::optional<CopyRow> row =
                       StoredRow(PlotKind::GroundInspection, column, column, QString::fromLatin1(f.caption))) {
            rows.push_back(*row);
        }
    }
    // The query comes after the columns, so a probe that has already found a stored value never
    // runs it.
    if (hasSpecies(*plot)) {
        if (!yesCopy)
            return true;
        // The underscore brings this row to the top of the sorted list: when case does not count,
        // letters compare as lower case, and '_' is 95 against 97 for 'a'.
        rows.push_back(GroupRow(kVegetationKey, QStringLiteral("_Vegetation Grid")));
    }
    hideCopyLabel(page);
    // The probe arrives here only with an empty list, for which ListByCaption does nothing.
    ListByCaption(page, rows);
    return false;
}

void CopyOrlanti::PutOrlanti1()
{
    PasteRecipe recipe{.formName = gif::kPage1Name,
                   .kind = PlotKind::GroundInspection,
                   .what = QStringLiteral("ground inspection data")};
    recipe.probe = [this] { return GetOrlanti1(false); };
    for (const PageField& f : kFields)
        recipe.columns[QString::fromLatin1(f.column)] = QString::fromLatin1(f.column);
    // Paste leaves this out when the copied plot is also the target, but the column values are
    // written even then.
    recipe.groups[kVegetationKey] = {QStringLiteral("the vegetation"), [](qint64 target, qint64 source) {
                                       ReplaceLayers(target, source, std::nullopt);
                                   }};
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        if (auto* page = qobject_cast<gif::GroundInspectionForm*>(&form))
            page->LoadGrids();
    };
    // Once the window is unloaded its rows are gone, so another paste finds nothing until a new
    // copy is made.
    recipe.window = AfterPaste::Unload;
    Paste(recipe);
}

}  // namespace kalto::copypaste
