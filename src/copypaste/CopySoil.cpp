/*
 * Offers the current plot's stored soil values and its two horizon tables for pasting into another
 * plot. GetSoil serves as copy and as probe: both go through the same field table and horizon
 * queries, the copy gathering rows and the probe stopping at the first hit. PutSoil builds its
 * key-to-column map from that table too, so a field added there is copied, probed and pasted
 * alike. The horizons travel as marker rows; their data is read from the copied plot when the
 * paste runs.
 */
#include "copypaste/CopySoil.h"

#include "copypaste/CopyProtocol.h"
#include "forms/soil/SoilForm.h"
#include "shell/CopyBuffer.h"

namespace kalto::copypaste {

namespace {

// The key names the row in the paste window, the column is where the value is read and written.
// They may differ: phMethodCodeOrganic is the key for the column pHMethodCodeOrganic. The paste
// map compares keys with case, so a key has to be spelled the same in the copy and in the paste;
// taking both from this table ensures that.
struct SoilField {
    const char* key;
    const char* caption;
    const char* column;
};

// In the order the copy looks at them.
const SoilField kFields[] = {
    {"BedrockGeology", "Bedrock Geology", "BedrockGeology"},
    {"BedrockGeology2", "Bedrock Geology 2", "BedrockGeology2"},
    {"BedrockGeology3", "Bedrock Geology 3", "BedrockGeology3"},
    {"CoarseFragLith", "Coarse Frag Lith", "CoarseFragLith"},
    {"CoarseFragLith2", "Coarse Frag Lith 2", "CoarseFragLith2"},
    {"CoarseFragLith3", "Coarse Frag Lith 3", "CoarseFragLith3"},
    {"SoilSurveyor", "Soil Surveyor", "SoilSurveyor"},
    {"SoilClassGroup", "Soil Class Group", "SoilClassGroup"},
    {"SoilClassSubGroup", "Soil Class Sub Group", "SoilClassSubGroup"},
    {"HumusForm", "Humus Form", "HumusForm"},
    {"HydroGeo", "Hydro Geo", "HydroGeo"},
    {"HydroGeoSub", "Hydro Geo Sub", "HydroGeoSub"},
    {"RootingDepth", "Rooting Depth", "RootingDepth"},
    {"RootZoneParticleSize", "Root Zon eParticle Size", "RootZoneParticleSize"},
    {"RootZoneParticleSize2", "Root Zone Particle Size2", "RootZoneParticleSize2"},
    {"RootRestrictingDepth", "Root Restricting Depth", "RootRestrictingDepth"},
    {"RootRestrictingType", "Root Restricting Type", "RootRestrictingType"},
    {"WaterSource", "Water Source", "WaterSource"},
    {"SeepageDepth", "Seepage Depth", "SeepageDepth"},
    {"SoilDrainage", "Soil Drainage", "SoilDrainage"},
    {"FloodingRegime", "Flooding Regime", "FloodingRegime"},
    {"phMethodCodeOrganic", "ph Method Code Organic", "pHMethodCodeOrganic"},
    {"phMethodCodeMineral", "ph Method Code Mineral", "pHMethodCodeMineral"},
    {"SoilMoistureSubClass", "Soil Moisture Sub Class", "SoilMoistureSubClass"},
};

const QString kOrganicKey = QStringLiteral("OrganicHorizons");
const QString kMineralKey = QStringLiteral("MineralHorizons");

// OrgHrzID and PlotID are left out of the columns on purpose: the new rows get keys of their own
// and the target's PlotID. With no condition set, all of the plot's horizons in this table are
// replaced.
const ChildRows kOrganic{
    .table = QStringLiteral("tblOrganicHorizons"),
    .columns = {"pHOrganic", "DepthUpper", "DepthLower", "Comment", "RootsSize", "RootsAbundance", "FecalAbundance",
                "MycelAbundance", "vonPost", "StructureDegree", "StructureKind", "Horizon"},
    .key = QStringLiteral("OrgHrzID"),
};

// The mineral horizons carry their pH as the organic ones do.
const ChildRows kMineral{
    .table = QStringLiteral("tblMineralHorizons"),
    .columns = {"PercentCoarseFragsGravel", "PercentCoarseFragsCobbles", "PercentCoarseFragsStones",
                "PercentCoarseFragsTotal", "DepthUpper", "DepthLower", "Comments", "StructureGrade", "StructureKind",
                "StructureClass", "RootsSize", "RootsAbundance", "PercentCoarseFragsShape", "Texture", "ColourAspect",
                "Colour", "Horizon", "pHMineral"},
    .key = QStringLiteral("MinHrzID"),
};

// The table name is put into the text because SQL cannot bind a name as a parameter; the PlotID is
// bound.
bool hasHorizons(const ChildRows& horizons, qint64 plotId)
{
    return PlotHasRows(QStringLiteral("SELECT 1 FROM %1 WHERE PlotID = ?").arg(horizons.table), plotId);
}

}  // namespace

bool CopySoil::GetSoil(bool yesCopy)
{
    CreateCopyTable();
    gCopyPaste.CopyFrom = kSoilCopyKey;
    const std::optional<qint64> plot = CurrentPlotId(PlotKind::Full);
    if (!yesCopy) {
        for (const SoilField& f : kFields)
            if (StoredHoldsValue(PlotKind::Full, QString::fromLatin1(f.column)))
                return true;
        // Without a current row plot is empty, and the test in front keeps it from being
        // dereferenced; the probe then answers false.
        return plot && (hasHorizons(kOrganic, *plot) || hasHorizons(kMineral, *plot));
    }

    // This returns none when there is no current row, which is also when plot is empty, so plot
    // can be dereferenced below without another test. It also records the copied plot, which the
    // horizon groups need as their source.
    if (!BeginCopyInEmptyWindow(PlotKind::Full, soil::LoadedSoilForm()))
        return false;
    std::vector<CopyRow> rows;
    for (const SoilField& f : kFields)
        if (auto row = StoredRow(PlotKind::Full, QString::fromLatin1(f.column), QString::fromLatin1(f.key),
                                 QString::fromLatin1(f.caption)))
            rows.push_back(*row);
    if (hasHorizons(kOrganic, *plot))
        rows.push_back(GroupRow(kOrganicKey, QStringLiteral("_Organic Horizons Table")));
    if (hasHorizons(kMineral, *plot))
        rows.push_back(GroupRow(kMineralKey, QStringLiteral("_Mineral Horizons Table")));
    ListByCaption(soil::LoadedSoilForm(), rows);
    return false;
}

void CopySoil::PutSoil()
{
    PasteRecipe recipe{.formName = soil::kSoilFormName, .what = QStringLiteral("soil data")};
    recipe.probe = [this] { return GetSoil(false); };
    for (const SoilField& f : kFields)
        recipe.columns[QString::fromLatin1(f.key)] = QString::fromLatin1(f.column);
    // The key has to be the one GetSoil gave the marker row. CopyChildRows deletes the target's
    // horizons before it inserts the copies, so the order of target and source matters: swapped,
    // the copied plot would lose its own.
    recipe.groups[kOrganicKey] = {QStringLiteral("the organic horizons"),
                                [](qint64 target, qint64 source) { CopyChildRows(kOrganic, target, source); }};
    recipe.groups[kMineralKey] = {QStringLiteral("the mineral horizons"),
                                [](qint64 target, qint64 source) { CopyChildRows(kMineral, target, source); }};
    // The header values and the two horizon grids are loaded by separate calls, so pasted horizons
    // need the loads below as well. If the form is not a SoilForm the cast gives null and the
    // grids are passed over.
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        if (auto* soil = qobject_cast<soil::SoilForm*>(&form)) {
            soil->LoadMineral();
            soil->LoadOrganic(true);
        }
    };
    recipe.window = AfterPaste::Unload;
    Paste(recipe);
}

}  // namespace kalto::copypaste
