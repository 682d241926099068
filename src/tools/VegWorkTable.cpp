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
    m_database->execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (RowKey INTEGER PRIMARY KEY, "
                                       "ProjectName COLLATE NOCASE, PlotID LONG, PlotNumber VARCHAR(15) COLLATE NOCASE, "
                                       "Layer COLLATE NOCASE, Species VARCHAR(8) COLLATE NOCASE, Cover, VegSpeciesID LONG)")
                            .arg(kTable));
    m_database->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.%1_Plot ON %1 (PlotNumber, Layer)").arg(kTable));
    // A row written or deleted since the fill; DeletedID: the stored row of
    // a deleted one.
    m_database->execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (RowKey INTEGER PRIMARY KEY, DeletedID LONG)")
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
            QStringLiteral("INSERT INTO temp.%1 (ProjectName, PlotID, PlotNumber, Layer, Species, Cover, VegSpeciesID) "
                           "SELECT m.ProjectName, p.PlotID, p.PlotNumber, %2, s.Species, s.Cover, s.VegSpeciesID "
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
                                           "INSERT OR REPLACE INTO %3 (RowKey, DeletedID) VALUES (OLD.RowKey, OLD.VegSpeciesID); END")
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
    db.execute(QStringLiteral("DELETE FROM temp.%1").arg(kChangedTable));
    transaction.commit();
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

bool VegWorkTable::speciesEntered(const QString& plotNumber, const QString& layer, const QString& species,
                                  qint64 exceptRowKey) const
{
    if (!m_database)
        return false;
    return !m_database
                ->scalar(QStringLiteral("SELECT 1 FROM temp.%1 WHERE PlotNumber = ? AND Layer = ? AND Species = ? "
                                        "AND RowKey <> ? LIMIT 1")
                             .arg(kTable),
                         {plotNumber, layer, species, exceptRowKey})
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
