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

void VegWorkTable::create() const
{
    // TmpVeg's columns; the species and plot number as wide as where they
    // are stored, so that the grid's size rule meets them.
    m_database->execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (RowKey INTEGER PRIMARY KEY, "
                                       "ProjectName COLLATE NOCASE, PlotID LONG, PlotNumber VARCHAR(15) COLLATE NOCASE, "
                                       "Layer COLLATE NOCASE, Species VARCHAR(8) COLLATE NOCASE, Cover, VegSpeciesID LONG)")
                            .arg(kTable));
    m_database->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.%1_Plot ON %1 (PlotNumber, Layer)").arg(kTable));
    m_database->execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (VegSpeciesID INTEGER PRIMARY KEY, "
                                       "PlotID LONG, Layer, Species, Cover)")
                            .arg(kLoadedTable));
}

void VegWorkTable::fill(const db::DatabasePtr& database, qint64 projectId)
{
    m_database.reset();
    m_projectId = 0;
    if (!database)
        return;
    const db::DatabasePtr keep = database;
    m_database = keep;
    try {
        create();
        db::Transaction transaction(*m_database);
        m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kTable));
        m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kLoadedTable));
        m_database->execute(
            QStringLiteral("INSERT INTO temp.%1 (ProjectName, PlotID, Plotnumber, Layer, Species, Cover, VegSpeciesID) "
                           "SELECT m.ProjectName, p.PlotID, p.PlotNumber, %2, s.Species, s.Cover, s.VegSpeciesID "
                           "FROM tblProjectManager m INNER JOIN tblPlotData p ON m.ProjectID = p.ProjectID "
                           "INNER JOIN tblVegLayer l ON l.PlotID = p.PlotID "
                           "INNER JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID "
                           "WHERE p.ProjectID = ? AND coalesce(p.Orlanti, 0) = 0")
                .arg(kTable, shownLayerSql(QStringLiteral("l.Layer"))),
            {projectId});
        m_database->execute(QStringLiteral("INSERT INTO temp.%1 (VegSpeciesID, PlotID, Layer, Species, Cover) "
                                           "SELECT VegSpeciesID, PlotID, Layer, Species, Cover FROM temp.%2")
                                .arg(kLoadedTable, kTable));
        transaction.commit();
    } catch (...) {
        m_database.reset();
        throw;
    }
    m_projectId = projectId;
}

namespace {

// The work-table rows that differ from what was loaded (binary compare, so
// a code given other letters counts), with what was loaded.
QString changedRowsSql()
{
    return QStringLiteral(
               "SELECT w.RowKey, w.VegSpeciesID, w.PlotID, w.Plotnumber, w.Layer, w.Species, w.Cover, "
               "o.PlotID, o.Layer, o.Species, o.Cover FROM temp.%1 w INNER JOIN temp.%2 o ON o.VegSpeciesID = w.VegSpeciesID "
               "WHERE w.PlotID IS NOT o.PlotID OR w.Layer IS NOT o.Layer COLLATE BINARY "
               "OR w.Species IS NOT o.Species COLLATE BINARY OR w.Cover IS NOT o.Cover ORDER BY w.RowKey")
        .arg(VegWorkTable::kTable, VegWorkTable::kLoadedTable);
}

QString deletedRowsSql()
{
    return QStringLiteral("SELECT o.VegSpeciesID FROM temp.%2 o WHERE NOT EXISTS "
                          "(SELECT 1 FROM temp.%1 w WHERE w.VegSpeciesID = o.VegSpeciesID) ORDER BY o.VegSpeciesID")
        .arg(VegWorkTable::kTable, VegWorkTable::kLoadedTable);
}

QString newRowsSql()
{
    return QStringLiteral("SELECT RowKey, PlotID, Plotnumber, Layer, Species, Cover FROM temp.%1 "
                          "WHERE VegSpeciesID IS NULL ORDER BY RowKey")
        .arg(VegWorkTable::kTable);
}

}  // namespace

bool VegWorkTable::hasEdits() const
{
    if (!m_database || !m_database->isOpen())
        return false;
    return !m_database->query(changedRowsSql() + QStringLiteral(" LIMIT 1")).empty()
        || !m_database->query(deletedRowsSql() + QStringLiteral(" LIMIT 1")).empty()
        || !m_database->query(newRowsSql() + QStringLiteral(" LIMIT 1")).empty();
}

void VegWorkTable::writeBack()
{
    if (!m_database)
        return;
    if (!m_database->isOpen())
        throw DbError(db::errNotUpdatable, QStringLiteral("The database of the vegetation rows is no longer open."));
    Database& db = *m_database;
    const auto changed = db.query(changedRowsSql());
    const auto deleted = db.query(deletedRowsSql());
    const auto added = db.query(newRowsSql());
    if (changed.empty() && deleted.empty() && added.empty())
        return;

    db::Transaction transaction(db);
    const QString forgetLoaded = QStringLiteral("DELETE FROM temp.%1 WHERE VegSpeciesID = ?").arg(kLoadedTable);
    const QString keepLoaded =
        QStringLiteral("INSERT OR REPLACE INTO temp.%1 (VegSpeciesID, PlotID, Layer, Species, Cover) VALUES (?, ?, ?, ?, ?)")
            .arg(kLoadedTable);
    const QString setKey = QStringLiteral("UPDATE temp.%1 SET VegSpeciesID = ? WHERE RowKey = ?").arg(kTable);

    // Deleted rows go first, with their attributes; their place may be
    // taken by a row moved or added below.
    for (const db::Row& row : deleted) {
        db.execute(QStringLiteral("DELETE FROM tblVegSpecies WHERE VegSpeciesID = ?"), {row[0]});
        db.execute(forgetLoaded, {row[0]});
    }

    // A row given another plot, layer or species moves under a code of its
    // own first, so that rows trading places never meet on the way.
    struct Move {
        qint64 rowKey, id;
        QVariant plotId;
        QString plotNumber, layer, species, placeholder;
        QVariant cover;
    };
    std::vector<Move> moves;
    int placeholders = 0;
    for (const db::Row& row : changed) {
        const qint64 rowKey = row[0].toLongLong();
        const qint64 id = row[1].toLongLong();
        const QVariant cover = storableCover(row[6]);
        const bool moved = row[2] != row[7] || text(row[4]) != text(row[8]) || text(row[5]) != text(row[9]);
        if (!moved) {
            db.execute(QStringLiteral("UPDATE tblVegSpecies SET Cover = ? WHERE VegSpeciesID = ?"), {cover, id});
            db.execute(keepLoaded, {id, row[2], row[4], row[5], row[6]});
            continue;
        }
        if (row[2] != row[7])
            requireProjectPlot(db, row[2], m_projectId, text(row[3]));
        const QString placeholder = QStringLiteral("~%1").arg(++placeholders);
        db.execute(QStringLiteral("UPDATE tblVegSpecies SET Species = ? WHERE VegSpeciesID = ?"), {placeholder, id});
        moves.push_back({rowKey, id, row[2], text(row[3]), text(row[4]), text(row[5]), placeholder, cover});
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
    for (const Move& m : moves) {
        const qint64 now = place(m.id, m.plotId, m.layer, m.placeholder, m.species, m.cover);
        if (now != m.id) {
            db.execute(forgetLoaded, {m.id});
            db.execute(setKey, {now, m.rowKey});
        }
        db.execute(keepLoaded, {now, m.plotId, m.layer, m.species,
                                db.scalar(QStringLiteral("SELECT Cover FROM temp.%1 WHERE RowKey = ?").arg(kTable),
                                          {m.rowKey})});
    }

    for (const db::Row& row : added) {
        requireProjectPlot(db, row[1], m_projectId, text(row[2]));
        const QString placeholder = QStringLiteral("~%1").arg(++placeholders);
        const qint64 layerId = veg::EnsureLayer(db, row[1].toLongLong(), StoredLayer(text(row[3])));
        db.execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)"),
                   {layerId, placeholder, storableCover(row[5])});
        const qint64 id = db.lastInsertId();
        const qint64 now = place(id, row[1], text(row[3]), placeholder, text(row[4]), storableCover(row[5]));
        db.execute(setKey, {now, row[0]});
        db.execute(keepLoaded, {now, row[1], row[3], row[4], row[5]});
    }
    transaction.commit();
}

void VegWorkTable::forget()
{
    if (m_database && m_database->isOpen()) {
        try {
            m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kTable));
            m_database->execute(QStringLiteral("DELETE FROM temp.%1").arg(kLoadedTable));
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
                ->scalar(QStringLiteral("SELECT 1 FROM temp.%1 WHERE Plotnumber = ? AND Layer = ? AND Species = ? "
                                        "AND RowKey <> ? LIMIT 1")
                             .arg(kTable),
                         {plotNumber, layer, species, exceptRowKey})
                .isNull();
}

QString VegWorkTable::loadedLayer(qint64 rowKey) const
{
    if (!m_database || rowKey == 0)
        return {};
    return text(m_database->scalar(QStringLiteral("SELECT o.Layer FROM temp.%1 w INNER JOIN temp.%2 o "
                                                  "ON o.VegSpeciesID = w.VegSpeciesID WHERE w.RowKey = ?")
                                       .arg(kTable, kLoadedTable),
                                   {rowKey}));
}

}  // namespace kalto::tools
