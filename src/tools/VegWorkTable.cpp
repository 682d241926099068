#include "tools/VegWorkTable.h"

#include "forms/vegetation/VegLayers.h"
#include "platform/ui/TypedNumber.h"
#include "shell/SpeciesRename.h"

#include <algorithm>

namespace kalto::tools {

using db::Database;
using db::DbError;

namespace {

QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// A cover as tblVegSpecies stores it: a number when the text is one.
QVariant storableCover(const QVariant& cover)
{
    if (cover.isNull())
        return {};
    if (const auto number = ui::readTypedNumber(cover.toString()))
        return *number;
    return cover;
}

// The work table's layer as a CASE over the stored code.
QString shownLayerSql(const QString& column)
{
    QString sql = QStringLiteral("CASE %1").arg(column);
    for (const LayerNotation& n : LayerNotations())
        sql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(n.stored, n.layer);
    return sql + QStringLiteral(" ELSE %1 END").arg(column);
}

void requireProjectPlot(Database& db, const QVariant& plotId, qint64 projectId, const QString& plotNumber)
{
    if (plotId.isNull() || db.scalar(QStringLiteral("SELECT 1 FROM tblPlotData WHERE PlotID = ? AND ProjectID = ?"),
                                     {plotId, projectId})
                               .isNull())
        throw DbError(db::errConstraint,
                      QStringLiteral("The plot \"%1\" is not a plot of the project the vegetation rows were loaded for.")
                          .arg(plotNumber));
}

}  // namespace

const std::vector<LayerNotation>& LayerNotations()
{
    static const std::vector<LayerNotation> notations = {
        {QStringLiteral("A1"), QStringLiteral("Tree"), QStringLiteral("1")},
        {QStringLiteral("A2"), QStringLiteral("Tree"), QStringLiteral("2")},
        {QStringLiteral("A3"), QStringLiteral("Tree"), QStringLiteral("3")},
        {QStringLiteral("Total_A"), QStringLiteral("Tree"), QStringLiteral("A")},
        {QStringLiteral("B1"), QStringLiteral("Shrub"), QStringLiteral("4")},
        {QStringLiteral("B2"), QStringLiteral("Shrub"), QStringLiteral("5")},
        {QStringLiteral("Total_B"), QStringLiteral("Shrub"), QStringLiteral("B")},
        {QStringLiteral("C"), QStringLiteral("Herb"), QStringLiteral("6")},
        {QStringLiteral("D"), QStringLiteral("Moss"), QStringLiteral("7")},
    };
    return notations;
}

QString ShownLayer(const QString& stored)
{
    for (const LayerNotation& n : LayerNotations())
        if (n.stored.compare(stored, Qt::CaseInsensitive) == 0)
            return n.layer;
    return stored;
}

QString StoredLayer(const QString& shown)
{
    for (const LayerNotation& n : LayerNotations())
        if (n.layer.compare(shown, Qt::CaseInsensitive) == 0)
            return n.stored;
    return shown;
}

bool LayerAccepted(const QString& typed, const QString& loadedLayer)
{
    const auto& all = LayerNotations();
    return std::any_of(all.begin(), all.end(),
                       [&](const LayerNotation& n) { return n.layer.compare(typed, Qt::CaseInsensitive) == 0; })
        || (!loadedLayer.isEmpty() && typed == loadedLayer);
}

QString VegWorkTable::GridSql()
{
    return QStringLiteral("SELECT RowKey, PlotNumber, PlotID, Layer, Species, Cover FROM temp.%1 ORDER BY PlotID, Layer")
        .arg(kTable);
}

namespace {

// The triggers that note which rows the grid wrote or deleted, so that the
// write-back looks at those alone; made after a fill, which they must not see.
const char* const kTriggers[] = {"TableEntryVegInserted", "TableEntryVegUpdated", "TableEntryVegDeleted"};

}  // namespace

void VegWorkTable::create() const
{
    // TmpVeg's columns; the species and plot number as wide as where they
    // are stored, so that the grid's size rule meets them.
    // The Loaded columns keep the stored row as it was read, so that a
    // write-back can tell whether another window changed it since.
    // A key is never given twice: the note of a deleted row must not be
    // taken for a row added after it.
    m_database->execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (RowKey INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "ProjectName COLLATE NOCASE, PlotID LONG, PlotNumber VARCHAR(15) COLLATE NOCASE, "
                                       "Layer COLLATE NOCASE, Species VARCHAR(8) COLLATE NOCASE, Cover, VegSpeciesID LONG, "
                                       "LoadedPlotID LONG, LoadedLayer, LoadedSpecies, LoadedCover)")
                            .arg(kTable));
    m_database->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.%1_PlotID ON %1 (PlotID, Layer)").arg(kTable));
    // A row written or deleted since the fill; DeletedID: the stored row of
    // a deleted one, and the Deleted columns that row as it was read.
    m_database->execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (RowKey INTEGER PRIMARY KEY, DeletedID LONG, "
                                       "DeletedPlotID LONG, DeletedLayer, DeletedSpecies, DeletedCover)")
                            .arg(kChangedTable));
}

void VegWorkTable::fill(const db::DatabasePtr& database, qint64 projectId)
{
    m_database.reset();
    m_projectId = 0;
    if (!database)
        return;
    m_database = database;
    try {
        create();
        db::Transaction transaction(*m_database);
        for (const char* trigger : kTriggers)
            m_database->execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(QLatin1String(trigger)));
        m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kTable));
        m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kChangedTable));
        m_database->execute(
            QStringLiteral("INSERT INTO temp.%1 (ProjectName, PlotID, PlotNumber, Layer, Species, Cover, VegSpeciesID, "
                           "LoadedPlotID, LoadedLayer, LoadedSpecies, LoadedCover) "
                           "SELECT m.ProjectName, p.PlotID, p.PlotNumber, %2, s.Species, s.Cover, s.VegSpeciesID, "
                           "l.PlotID, l.Layer, s.Species, s.Cover "
                           "FROM tblProjectManager m INNER JOIN tblPlotData p ON m.ProjectID = p.ProjectID "
                           "INNER JOIN tblVegLayer l ON l.PlotID = p.PlotID "
                           "INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID "
                           "WHERE p.ProjectID = ? AND coalesce(p.Orlanti, 0) = 0")
                .arg(kTable, shownLayerSql(QStringLiteral("l.Layer"))),
            {projectId});
        m_database->execute(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON %2 BEGIN "
                                           "INSERT OR IGNORE INTO %3 (RowKey) VALUES (NEW.RowKey); END")
                                .arg(QLatin1String(kTriggers[0]), kTable, kChangedTable));
        m_database->execute(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE ON %2 BEGIN "
                                           "INSERT OR IGNORE INTO %3 (RowKey) VALUES (NEW.RowKey); END")
                                .arg(QLatin1String(kTriggers[1]), kTable, kChangedTable));
        m_database->execute(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON %2 BEGIN "
                                           "INSERT OR REPLACE INTO %3 (RowKey, DeletedID, DeletedPlotID, DeletedLayer, DeletedSpecies, "
                                           "DeletedCover) VALUES (OLD.RowKey, OLD.VegSpeciesID, OLD.LoadedPlotID, "
                                           "OLD.LoadedLayer, OLD.LoadedSpecies, OLD.LoadedCover); END")
                                .arg(QLatin1String(kTriggers[2]), kTable, kChangedTable));
        transaction.commit();
    } catch (...) {
        m_database.reset();
        throw;
    }
    m_projectId = projectId;
}

bool VegWorkTable::hasEdits() const
{
    if (!m_database || !m_database->isOpen())
        return false;
    return !m_database->scalar(QStringLiteral("SELECT 1 FROM temp.%1 LIMIT 1").arg(kChangedTable)).isNull();
}

void VegWorkTable::writeBack()
{
    if (!m_database)
        return;
    if (!m_database->isOpen())
        throw DbError(db::errNotUpdatable, QStringLiteral("The database of the vegetation rows is no longer open."));
    Database& db = *m_database;
    refuseChangedSinceRead();
    // Each row the grid wrote or deleted, with the stored row it was loaded from.
    const auto touched = db.query(
        QStringLiteral("SELECT c.RowKey, c.DeletedID, w.RowKey, w.VegSpeciesID, w.PlotID, w.PlotNumber, w.Layer, "
                       "w.Species, w.Cover, s.VegSpeciesID, l.PlotID, l.Layer, s.Species "
                       "FROM temp.%1 c LEFT JOIN temp.%2 w ON w.RowKey = c.RowKey "
                       "LEFT JOIN tblVegSpecies s ON s.VegSpeciesID = w.VegSpeciesID "
                       "LEFT JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID ORDER BY c.RowKey")
            .arg(kChangedTable, kTable));
    if (touched.empty())
        return;

    db::Transaction transaction(db);
    const QString setKey = QStringLiteral("UPDATE temp.%1 SET VegSpeciesID = ? WHERE RowKey = ?").arg(kTable);

    // Deleted rows go first, with their attributes; their place may be
    // taken by a row moved or added below.
    for (const db::Row& row : touched)
        if (row[2].isNull() && !row[1].isNull())
            db.execute(QStringLiteral("DELETE FROM tblVegSpecies WHERE VegSpeciesID = ?"), {row[1]});

    // A row given another plot, layer or species moves under a code of its
    // own first, so that rows trading places never meet on the way.
    struct Move {
        qint64 rowKey, id;
        QVariant plotId;
        QString layer, species, placeholder;
        QVariant cover;
    };
    std::vector<Move> moves;
    std::vector<const db::Row*> added;
    int placeholders = 0;
    for (const db::Row& row : touched) {
        if (row[2].isNull())
            continue;
        if (row[9].isNull()) {  // new, or its stored row is gone
            added.push_back(&row);
            continue;
        }
        const qint64 id = row[9].toLongLong();
        const QVariant cover = storableCover(row[8]);
        const bool moved = row[4] != row[10] || StoredLayer(text(row[6])) != text(row[11]) || text(row[7]) != text(row[12]);
        if (!moved) {
            db.execute(QStringLiteral("UPDATE tblVegSpecies SET Cover = ? WHERE VegSpeciesID = ?"), {cover, id});
            continue;
        }
        if (row[4] != row[10])
            requireProjectPlot(db, row[4], m_projectId, text(row[5]));
        const QString placeholder = QStringLiteral("~%1").arg(++placeholders);
        db.execute(QStringLiteral("UPDATE tblVegSpecies SET Species = ? WHERE VegSpeciesID = ?"), {placeholder, id});
        moves.push_back({row[2].toLongLong(), id, row[4], text(row[6]), text(row[7]), placeholder, cover});
    }
    // Under its layer (made when the plot lacks it), then given its code: a
    // layer that holds the code already takes the row in, as the vegetation
    // form merges a species entered twice.
    const auto place = [&](qint64 id, const QVariant& plotId, const QString& layer, const QString& placeholder,
                           const QString& species, const QVariant& cover) {
        const qint64 layerId = veg::EnsureLayer(db, plotId.toLongLong(), StoredLayer(layer));
        db.execute(QStringLiteral("UPDATE tblVegSpecies SET VegLayerID = ?, Cover = ? WHERE VegSpeciesID = ?"),
                   {layerId, cover, id});
        RenameSpeciesInLayer(db, layerId, placeholder, species);
        return db.scalar(QStringLiteral("SELECT VegSpeciesID FROM tblVegSpecies WHERE VegLayerID = ? AND Species = ? "
                                        "ORDER BY VegSpeciesID LIMIT 1"),
                         {layerId, species})
            .toLongLong();
    };
    for (const Move& m : moves)
        if (const qint64 now = place(m.id, m.plotId, m.layer, m.placeholder, m.species, m.cover); now != m.id)
            db.execute(setKey, {now, m.rowKey});
    for (const db::Row* row : added) {
        const db::Row& r = *row;
        requireProjectPlot(db, r[4], m_projectId, text(r[5]));
        const QString placeholder = QStringLiteral("~%1").arg(++placeholders);
        const qint64 layerId = veg::EnsureLayer(db, r[4].toLongLong(), StoredLayer(text(r[6])));
        db.execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)"),
                   {layerId, placeholder, storableCover(r[8])});
        const qint64 now = place(db.lastInsertId(), r[4], text(r[6]), placeholder, text(r[7]), storableCover(r[8]));
        db.execute(setKey, {now, r[2]});
    }
    // What was written is what counts as loaded from now on.
    const QString storedOf = QStringLiteral("(SELECT %1 FROM tblVegSpecies s INNER JOIN tblVegLayer l ON "
                                            "l.VegLayerID = s.VegLayerID WHERE s.VegSpeciesID = temp.%2.VegSpeciesID)");
    db.execute(QStringLiteral("UPDATE temp.%1 SET LoadedPlotID = %3, LoadedLayer = %4, LoadedSpecies = %5, "
                              "LoadedCover = %6 WHERE RowKey IN (SELECT RowKey FROM temp.%2)")
                   .arg(kTable, kChangedTable, storedOf.arg(QStringLiteral("l.PlotID"), kTable),
                        storedOf.arg(QStringLiteral("l.Layer"), kTable), storedOf.arg(QStringLiteral("s.Species"), kTable),
                        storedOf.arg(QStringLiteral("s.Cover"), kTable)));
    db.execute(QStringLiteral("DELETE FROM temp.%1").arg(kChangedTable));
    transaction.commit();
}

void VegWorkTable::refuseChangedSinceRead()
{
    Database& db = *m_database;
    // The stored rows behind the rows the grid wrote or deleted, now and as
    // they were read: another window may have changed or deleted them since.
    const auto changed = db.query(
        QStringLiteral(
            "SELECT c.RowKey, w.RowKey IS NULL, coalesce(w.VegSpeciesID, c.DeletedID), "
            "coalesce(w.LoadedPlotID, c.DeletedPlotID), coalesce(w.LoadedSpecies, c.DeletedSpecies), "
            "s.VegSpeciesID, l.PlotID, l.Layer, s.Species, s.Cover, p.PlotNumber "
            "FROM temp.%1 c LEFT JOIN temp.%2 w ON w.RowKey = c.RowKey "
            "LEFT JOIN tblVegSpecies s ON s.VegSpeciesID = coalesce(w.VegSpeciesID, c.DeletedID) "
            "LEFT JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID "
            "LEFT JOIN tblPlotData p ON p.PlotID = coalesce(w.LoadedPlotID, c.DeletedPlotID) "
            "WHERE coalesce(w.VegSpeciesID, c.DeletedID) IS NOT NULL AND NOT ("
            "  (s.VegSpeciesID IS NULL AND w.RowKey IS NULL) OR ("
            "  l.PlotID IS coalesce(w.LoadedPlotID, c.DeletedPlotID) AND "
            "  l.Layer IS coalesce(w.LoadedLayer, c.DeletedLayer) AND "
            "  s.Species IS coalesce(w.LoadedSpecies, c.DeletedSpecies) AND "
            "  s.Cover IS coalesce(w.LoadedCover, c.DeletedCover))) ORDER BY c.RowKey")
            .arg(kChangedTable, kTable));
    if (changed.empty())
        return;
    QStringList named;
    for (const db::Row& r : changed)
        named << QStringLiteral("\"%1\" of plot %2").arg(text(r[4]), text(r[10]));
    // The entries stay; the stored rows as they are now count as read, so
    // that storing the entries again is the user's deliberate choice.
    db::Transaction transaction(db);
    for (const db::Row& r : changed) {
        const bool gone = r[5].isNull();
        if (r[1].toBool())
            db.execute(QStringLiteral("UPDATE temp.%1 SET DeletedID = ?, DeletedPlotID = ?, DeletedLayer = ?, "
                                      "DeletedSpecies = ?, DeletedCover = ? WHERE RowKey = ?")
                           .arg(kChangedTable),
                       {gone ? QVariant() : r[2], r[6], r[7], r[8], r[9], r[0]});
        else
            db.execute(QStringLiteral("UPDATE temp.%1 SET VegSpeciesID = ?, LoadedPlotID = ?, LoadedLayer = ?, "
                                      "LoadedSpecies = ?, LoadedCover = ? WHERE RowKey = ?")
                           .arg(kTable),
                       {gone ? QVariant() : r[2], r[6], r[7], r[8], r[9], r[0]});
    }
    transaction.commit();
    throw DbError(db::errConstraint,
                  QStringLiteral("The species %1 changed in the database after the Table Entry Tool read %2, so the "
                                 "tool's edits were not stored. They stay in the grid: store them again to put them "
                                 "in place of the stored %3.")
                      .arg(named.join(QStringLiteral(", ")),
                           changed.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                           changed.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
}

void VegWorkTable::forget()
{
    if (m_database && m_database->isOpen()) {
        try {
            m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kTable));
            m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kChangedTable));
        } catch (const DbError&) {
            // Nothing of it is in the file; the rows go with the connection.
        }
    }
    m_database.reset();
    m_projectId = 0;
}

bool VegWorkTable::speciesEntered(qint64 plotId, const QString& layer, const QString& species,
                                  qint64 exceptRowKey) const
{
    if (!m_database)
        return false;
    return !m_database
                ->scalar(QStringLiteral("SELECT 1 FROM temp.%1 WHERE PlotID = ? AND Layer = ? AND Species = ? "
                                        "AND RowKey <> ? LIMIT 1")
                             .arg(kTable),
                         {plotId, layer, species, exceptRowKey})
                .isNull();
}

QString VegWorkTable::loadedLayer(qint64 rowKey) const
{
    if (!m_database || rowKey == 0)
        return {};
    const QVariant stored = m_database->scalar(
        QStringLiteral("SELECT l.Layer FROM temp.%1 w INNER JOIN tblVegSpecies s ON s.VegSpeciesID = w.VegSpeciesID "
                       "INNER JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID WHERE w.RowKey = ?")
            .arg(kTable),
        {rowKey});
    return stored.isNull() ? QString() : ShownLayer(stored.toString());
}

}  // namespace kalto::tools
