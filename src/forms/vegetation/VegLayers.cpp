#include "forms/vegetation/VegLayers.h"

#include "shell/SpeciesRename.h"

namespace kalto::veg {

namespace {

// The tree and shrub layer codes as an SQL list; Layer compares without
// regard to case, as the codes were always read.
const QString kTreeShrubLayerList = QStringLiteral("('1', '2', '3', 'A', '4', '5', 'B')");

// The plot's tree and shrub species, one row per species: its cover in each
// layer side by side and whether any of its rows has attributes.
const QString kTreeShrubPivot = QStringLiteral(
    "SELECT s.Species,"
    " MAX(CASE WHEN l.Layer = '1' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = '2' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = '3' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = 'A' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = '4' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = '5' THEN s.Cover END),"
    " MAX(CASE WHEN l.Layer = 'B' THEN s.Cover END),"
    " MAX(EXISTS (SELECT 1 FROM tblVegExtraInfo e WHERE e.VegSpeciesID = s.VegSpeciesID))"
    " FROM tblVegLayer l INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
    " WHERE l.PlotID = ? AND l.Layer IN ('1', '2', '3', 'A', '4', '5', 'B')"
    " GROUP BY s.Species ORDER BY s.Species");

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

std::vector<TreeShrubRow> ReadTreeShrubRows(db::Database& db, qint64 plotId)
{
    std::vector<TreeShrubRow> rows;
    for (const db::Row& r : db.query(kTreeShrubPivot, {plotId})) {
        TreeShrubRow row;
        row.species = textOf(r[0]);
        for (int i = 0; i < kTreeShrubLayerCount; ++i)
            row.covers[size_t(i)] = r[i + 1];
        row.hasAttributes = !r[8].isNull() && r[8].toLongLong() != 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString CoverText(const QVariant& cover)
{
    return textOf(cover);
}

QString TreeShrubRowText(const TreeShrubRow& row)
{
    QString text = row.species;
    for (const QVariant& cover : row.covers)
        text += u':' + CoverText(cover);
    if (row.hasAttributes)
        text += QStringLiteral(":Y");
    return text;
}

qint64 FindLayer(db::Database& db, qint64 plotId, const QString& layer)
{
    const QVariant id = db.scalar(
        QStringLiteral("SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ? AND Layer = ? ORDER BY VegLayerID LIMIT 1"),
        {plotId, layer});
    return id.isNull() ? 0 : id.toLongLong();
}

QString SpeciesCodeAsStored(const QString& typed)
{
    return typed.trimmed().toUpper();
}

qint64 EnsureLayer(db::Database& db, qint64 plotId, const QString& layer)
{
    if (const qint64 id = FindLayer(db, plotId, layer))
        return id;
    db.execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)"), {plotId, layer});
    return db.lastInsertId();
}

bool SpeciesInTreeShrubLayers(db::Database& db, qint64 plotId, const QString& species)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM tblVegLayer l INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
                                     " WHERE l.PlotID = ? AND l.Layer IN %1 AND s.Species = ? LIMIT 1")
                          .arg(kTreeShrubLayerList),
                      {plotId, species})
                .isNull();
}

bool SpeciesInLayer(db::Database& db, qint64 plotId, const QString& layer, const QString& species, qint64 exceptRow)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM tblVegLayer l INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
                                     " WHERE l.PlotID = ? AND l.Layer = ? AND s.Species = ? AND s.VegSpeciesID <> ? LIMIT 1"),
                      {plotId, layer, species, exceptRow})
                .isNull();
}

bool TreeShrubSpeciesHasAttributes(db::Database& db, qint64 plotId, const QString& species)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM tblVegLayer l INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
                                     " INNER JOIN tblVegExtraInfo e ON e.VegSpeciesID = s.VegSpeciesID"
                                     " WHERE l.PlotID = ? AND l.Layer IN %1 AND s.Species = ? LIMIT 1")
                          .arg(kTreeShrubLayerList),
                      {plotId, species})
                .isNull();
}

void SaveTreeShrubRow(db::Database& db, qint64 plotId, const TreeShrubEntry& entry)
{
    db::Transaction transaction(db);
    if (!entry.oldSpecies.isEmpty() && entry.oldSpecies != entry.species) {
        const std::vector<db::Row> layers = db.query(
            QStringLiteral("SELECT DISTINCT l.VegLayerID FROM tblVegLayer l INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
                           " WHERE l.PlotID = ? AND l.Layer IN %1 AND s.Species = ?")
                .arg(kTreeShrubLayerList),
            {plotId, entry.oldSpecies});
        for (const db::Row& layer : layers)
            RenameSpeciesInLayer(db, layer[0].toLongLong(), entry.oldSpecies, entry.species);
    }
    for (int i = 0; i < kTreeShrubLayerCount; ++i) {
        const std::optional<double>& cover = entry.covers[size_t(i)];
        if (!cover)
            continue;
        const QString& layer = kTreeShrubLayers[size_t(i)];
        if (float(*cover) == 0.0f) {
            db.execute(QStringLiteral("DELETE FROM tblVegSpecies WHERE Species = ? AND VegLayerID IN"
                                      " (SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ? AND Layer = ?)"),
                       {entry.species, plotId, layer});
            continue;
        }
        const qint64 layerId = EnsureLayer(db, plotId, layer);
        const QVariant row = db.scalar(
            QStringLiteral("SELECT VegSpeciesID FROM tblVegSpecies WHERE VegLayerID = ? AND Species = ? ORDER BY VegSpeciesID LIMIT 1"),
            {layerId, entry.species});
        if (row.isNull())
            db.execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)"),
                       {layerId, entry.species, *cover});
        else
            db.execute(QStringLiteral("UPDATE tblVegSpecies SET Species = ?, Cover = ? WHERE VegSpeciesID = ?"),
                       {entry.species, *cover, row});
    }
    transaction.commit();
}

void DeleteTreeShrubSpecies(db::Database& db, qint64 plotId, const QStringList& species)
{
    db::Transaction transaction(db);
    for (const QString& code : species)
        db.execute(QStringLiteral("DELETE FROM tblVegSpecies WHERE Species = ? AND VegLayerID IN"
                                  " (SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ? AND Layer IN %1)")
                       .arg(kTreeShrubLayerList),
                   {code, plotId});
    transaction.commit();
}

}  // namespace kalto::veg
