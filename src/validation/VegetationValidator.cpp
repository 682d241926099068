#include "validation/FormValidators.h"

namespace kalto::validation {

namespace {

// A kind of layer and the life forms its species may have. These sets are
// the validator's own: life form 12 passes in a tree or shrub layer here,
// though the tree and shrub species drop-downs do not offer it.
struct LayerKind {
    const char* query;     // the saved query of the species it accepts
    const char* lifeforms; // their condition on USysAllSpecs
    const char* layers;    // the stored layer codes of the kind
    const char* label;
};

const LayerKind kLayerKinds[] = {
    {"JustTreeShrubSppQry", "USysAllSpecs.Lifeform BETWEEN 0 AND 4 OR USysAllSpecs.Lifeform = 12",
     "'1', '2', '3', '4', '5', 'A', 'B'", ",Layers (Tree/Shrub): "},
    {"JustHerbSppQry",
     "USysAllSpecs.Lifeform BETWEEN 5 AND 8 OR USysAllSpecs.Lifeform = 0 OR USysAllSpecs.Lifeform = 12", "'6'",
     ",Layers (Herb): "},
    {"JustMossSppQry", "USysAllSpecs.Lifeform BETWEEN 0 AND 4 OR USysAllSpecs.Lifeform BETWEEN 9 AND 11", "'7'",
     ",Layers (Moss): "},
};

// The species rows of the kind's layers that are none of its species; a
// missing or empty species finds none either. In no particular order.
QString checkSql(const LayerKind& kind)
{
    return QStringLiteral(
               "SELECT tblPlotData.PlotNumber, tblVegLayer.Layer, tblVegSpecies.Species"
               " FROM ((tblPlotData INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID)"
               " INNER JOIN tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID)"
               " LEFT JOIN %1 ON tblVegSpecies.Species = %1.Code"
               " WHERE tblPlotData.ProjectID = ? AND tblPlotData.Orlanti = ? AND tblVegLayer.Layer IN (%2)"
               " AND %1.Code IS NULL")
        .arg(QString::fromLatin1(kind.query), QString::fromLatin1(kind.layers));
}

}  // namespace

void ValidateVegForm(ValidationRun& run)
{
    for (const LayerKind& kind : kLayerKinds)
        run.recreateQuery(QString::fromLatin1(kind.query),
                          QStringLiteral("SELECT USysAllSpecs.Code, USysAllSpecs.Lifeform FROM USysAllSpecs WHERE ") +
                              QString::fromLatin1(kind.lifeforms));
    const QString first = QStringLiteral("Vegetation Form, PlotNumber: ");
    for (const LayerKind& kind : kLayerKinds) {
        const QString label = QString::fromLatin1(kind.label);
        for (const db::Row& r : run.select(checkSql(kind)))
            run.addLine(first + LineText(r[0]) + label + LineText(r[1]) + QStringLiteral(",Species: ") + LineText(r[2]));
    }
}

}  // namespace kalto::validation
