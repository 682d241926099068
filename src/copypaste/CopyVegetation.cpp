/*
 * Copies a plot's strata covers, surveyor, species listing and vegetation layers to the paste
 * window, and pastes them into the current plot. The copy takes the covers and the surveyor from
 * the form's boxes, and the listing and layers from the database; the probe works on stored data
 * alone. Layers are offered as four groups of layer codes, each a marker row. When such a row is
 * pasted, ReplaceLayers rebuilds the group's layers and species in the target through the work
 * table TmpVeg.
 */
#include "copypaste/CopyVegetation.h"

#include "copypaste/CopyProtocol.h"
#include "forms/vegetation/VegForm.h"
#include "shell/CopyBuffer.h"
#include "shell/Globals.h"

#include <QLineEdit>

namespace kalto::copypaste {

namespace {

// Layer codes are texts, since letters occur among them. No code stands in two groups, so each
// group can be pasted without touching another's layers: pasting Shrub replaces 4, 5 and B and
// leaves 1, 2, 3 and A alone.
struct LayerGroup {
    const char* key;
    const char* caption;
    const char* description;
    QStringList layers;
};

// In the order the copy looks at them.
const LayerGroup kGroups[] = {
    {"Tree", "_Tree Grid", "the tree layers", {"1", "2", "3", "A"}},
    {"Shrub", "_Shrub Grid", "the shrub layers", {"4", "5", "B"}},
    {"Herb", "_Herb Grid", "the herb layer", {"6"}},
    {"Moss", "_Moss Grid", "the moss layer", {"7"}},
};

struct HeaderBox {
    const char* key;
    const char* column;
};

const HeaderBox kBoxes[] = {
    {"txtTree", "StrataCoverTree"},   {"txtShrub", "StrataCoverShrub"}, {"txtHerb", "StrataCoverHerb"},
    {"txtMoss", "StrataCoverMoss"},   {"VEGSURVEYOR", "VegSurveyor"},
};

const QString kSppListingKey = QStringLiteral("SPPLISTING");

// One question mark for each value to bind: a count of 3 gives "?, ?, ?".
QString placeholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

// The join makes a layer count only when it has at least one species; an empty layer record is not
// data here. The PlotID comes first in the parameters, as its question mark does in the statement.
bool hasSpecies(qint64 plotId, const QStringList& layers)
{
    QVariantList params{plotId};
    for (const QString& layer : layers)
        params << layer;
    return !gUserDatabase
                ->query(QStringLiteral("SELECT 1 FROM tblVegLayer l JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID "
                                       "WHERE l.PlotID = ? AND l.Layer IN (%1) LIMIT 1")
                            .arg(placeholders(layers.size())),
                        params)
                .empty();
}

// The box of a header row on the form: the surveyor's key is not its name.
QLineEdit* headerBox(veg::VegForm& form, const QString& key)
{
    if (key == u"VEGSURVEYOR")
        return form.txtSurveyor();
    // For these four boxes the key of the row is the object name, so "txtTree" finds the tree
    // cover box. Any other key gives null, which the caller has to test.
    for (QLineEdit* box : {form.txtTree(), form.txtShrub(), form.txtHerb(), form.txtMoss()})
        if (box->objectName() == key)
            return box;
    return nullptr;
}

}  // namespace

// Replaces the target's layers of the given codes, or all its layers when none are given, by those
// of the source. The two plots must differ: the target's layers are deleted before the source is
// read, so a plot copied onto itself would lose them. Paste passes groups over in that case; a
// direct caller has to see to it. The steps depend on each other, and within Paste one transaction
// covers them.
void ReplaceLayers(qint64 target, qint64 source, const std::optional<QStringList>& layers)
{
    db::Database& database = *gUserDatabase;
    QString codes;
    QVariantList codeParams;
    // Without codes both the text and its parameters stay empty, so the delete and the select
    // cover the whole plot. The condition ends each WHERE, which is why its parameters are
    // appended last.
    if (layers) {
        codes = QStringLiteral(" AND tblVegLayer.Layer IN (%1)").arg(placeholders(layers->size()));
        for (const QString& layer : *layers)
            codeParams << layer;
    }
    // Each call starts with an empty work table. When Tree and Herb are pasted in one go, tree
    // rows left here would be inserted a second time by the Herb call.
    database.execute(QStringLiteral("DELETE FROM TmpVeg"));
    database.execute(QStringLiteral("DELETE FROM tblVegLayer WHERE tblVegLayer.PlotID = ?") + codes,
                     QVariantList{target} + codeParams);
    // The first question mark is a selected value, not a condition: it stamps the source's species
    // with the target's PlotID, so the later steps need no source. The inner joins leave out
    // layers without species.
    database.execute(QStringLiteral("INSERT INTO TmpVeg (Layer, Species, Cover, PlotID) "
                                    "SELECT tblVegLayer.Layer, tblVegSpecies.Species, tblVegSpecies.Cover, ? "
                                    "FROM (tblPlotData INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) "
                                    "INNER JOIN tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID "
                                    "WHERE tblVegLayer.PlotID = ?") +
                         codes + QStringLiteral(" ORDER BY tblVegSpecies.VegSpeciesID"),
                     QVariantList{target, source} + codeParams);
    // The grouping makes one layer record for each code, however many species it has: work rows
    // with the layers 1, 1 and 6 give two records. They must exist before the species, which take
    // their VegLayerID from them.
    database.execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) SELECT TmpVeg.PlotID, TmpVeg.Layer "
                                    "FROM TmpVeg GROUP BY TmpVeg.PlotID, TmpVeg.Layer"));
    // Each species finds its new layer by plot and layer code: the target
    // holds no other layer of these codes any more.
    database.execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) "
                                    "SELECT tblVegLayer.VegLayerID, TmpVeg.Species, TmpVeg.Cover "
                                    "FROM tblVegLayer INNER JOIN TmpVeg ON tblVegLayer.Layer = TmpVeg.Layer "
                                    "AND tblVegLayer.PlotID = TmpVeg.PlotID ORDER BY TmpVeg.rowid"));
}

bool CopyVegetation::GetVegetation(bool yesCopy)
{
    CreateCopyTable();
    gCopyPaste.CopyFrom = kVegetationCopyKey;
    veg::VegForm* form = veg::LoadedVegForm();
    const std::optional<qint64> plot = yesCopy ? BeginCopyInEmptyWindow(PlotKind::Full, form) : CurrentPlotId(PlotKind::Full);
    ShowCopyLabel(form, kCopyingData);
    if (!plot)
        return false;

    if (!yesCopy) {
        // The plot as stored: the boxes show these columns.
        for (const HeaderBox& box : kBoxes)
            if (StoredHoldsValue(PlotKind::Full, QString::fromLatin1(box.column)))
                return true;
        for (const LayerGroup& group : kGroups)
            if (hasSpecies(*plot, group.layers))
                return true;
        return false;
    }

    std::vector<CopyRow> rows;
    // The form may not be loaded; the listing and the layer groups are still offered then, as they
    // come from the database.
    if (form) {
        for (const HeaderBox& box : kBoxes) {
            const QLineEdit* edit = headerBox(*form, QString::fromLatin1(box.key));
            if (edit && !edit->text().isEmpty())
                rows.push_back({QString::fromLatin1(box.key), edit->toolTip(), edit->text()});
        }
    }
    if (auto listing = StoredRow(PlotKind::Full, QStringLiteral("SppListing"), kSppListingKey, QStringLiteral("SPP Listing")))
        rows.push_back(*listing);
    // A group is offered only when the plot has species in its layers: a
    // paste never clears what the copy did not carry.
    for (const LayerGroup& group : kGroups)
        if (hasSpecies(*plot, group.layers))
            rows.push_back(GroupRow(QString::fromLatin1(group.key), QString::fromLatin1(group.caption)));
    ListByCaption(form, rows);
    return false;
}

void CopyVegetation::PutVegetation()
{
    PasteRecipe recipe{.formName = veg::kVegFormName, .what = QStringLiteral("vegetation data")};
    recipe.probe = [this] { return GetVegetation(false); };
    for (const HeaderBox& box : kBoxes)
        recipe.columns[QString::fromLatin1(box.key)] = QString::fromLatin1(box.column);
    recipe.columns[kSppListingKey] = QStringLiteral("SppListing");
    for (const LayerGroup& group : kGroups) {
        // The lambda holds its own copy of the codes. As a list is always passed, ReplaceLayers
        // never falls back to replacing the whole plot's layers.
        const QStringList layers = group.layers;
        recipe.groups[QString::fromLatin1(group.key)] = {
            QString::fromLatin1(group.description),
            [layers](qint64 target, qint64 source) { ReplaceLayers(target, source, layers); }};
    }
    recipe.refresh = [](PlotForm& form) {
        form.ReadGlobalRec();
        if (auto* veg = qobject_cast<veg::VegForm*>(&form)) {
            veg->LoadHerb();
            veg->LoadMoss();
            veg->LoadTreeShrub();
        }
    };
    recipe.window = AfterPaste::Unload;
    Paste(recipe);
}

}  // namespace kalto::copypaste
