#pragma once
// The vegetation rows of the Table Entry Tool: every species row of a
// project's full plots, one grid row each, with the layer in the field
// form's notation (A1 ... Total_B, C, D). They are edited in a work table of
// the tool's own, a TEMP table of the user database's connection (so the
// other users of TmpVeg keep theirs and nothing is left in the file). Each
// row carries the key of the species row it was loaded from, and triggers
// note the rows the grid writes or deletes, so that the write-back stores
// those alone, in one transaction: a species row keeps its key and
// attributes when it is edited or moved, and layers without species stay.

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace kalto::tools {

// One entry of the layer drop-down.
struct LayerNotation {
    QString layer;  // as the grid shows it
    QString description;
    QString stored;  // the one-character code of tblVegLayer
};
// The nine layers in the drop-down's order: A1 Tree ... D Moss.
const std::vector<LayerNotation>& LayerNotations();
// A stored code as the grid shows it; a code outside the nine is shown as
// it is. And back.
QString ShownLayer(const QString& stored);
QString StoredLayer(const QString& shown);
// Whether a typed layer may stand in a row: one of the nine, or the row's own
// code as loaded (a code outside the nine is written back unchanged).
bool LayerAccepted(const QString& typed, const QString& loadedLayer);

class VegWorkTable {
public:
    // The work table and its note of the rows written since the fill, on the
    // user database's connection.
    static inline const QString kTable = QStringLiteral("TableEntryVeg");
    static inline const QString kChangedTable = QStringLiteral("TableEntryVegChanged");

    // What the bottom grid shows, by plot and then layer; RowKey is the key.
    static QString GridSql();

    // Empties the work table and fills it with the project's species rows.
    // Throws db::DbError.
    void fill(const db::DatabasePtr& database, qint64 projectId);
    // Whether rows were loaded and not yet forgotten.
    bool loaded() const { return m_database != nullptr; }
    qint64 projectId() const { return m_projectId; }
    const db::DatabasePtr& database() const { return m_database; }

    // Whether rows were written or deleted in the work table since the fill
    // or the last write-back.
    bool hasEdits() const;
    // Stores those rows in one transaction; afterwards they count as loaded.
    // On a refusal everything is rolled back, the work table included, and
    // db::DbError is thrown. Nothing happens when nothing was loaded or
    // changed. A stored row that another window changed or deleted after it
    // was read is never written over: the write-back is refused naming
    // plot and species, the entries stay, and the stored rows as they are
    // now count as read (storing again is then the user's choice).
    void writeBack();
    // Lets the rows go (the work table is emptied when the connection still
    // stands).
    void forget();

    // Whether the work table holds the species for the plot (by its PlotID:
    // a twin's rows are its own) and layer in a row other than exceptRowKey
    // (0 for none). Codes compare without regard to case.
    bool speciesEntered(qint64 plotId, const QString& layer, const QString& species, qint64 exceptRowKey = 0) const;

    // The stored layer of a work-table row, as the grid shows it; empty for a
    // new row.
    QString loadedLayer(qint64 rowKey) const;

private:
    void create() const;
    void refuseChangedSinceRead();

    db::DatabasePtr m_database;
    qint64 m_projectId = 0;
};

}  // namespace kalto::tools
