#include "platform/ui/DataGridParts.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_set>

namespace kalto::ui {

using db::Database;
using db::DbError;

namespace {

// The most keys one later read takes while the view is scrolled on.
constexpr int kLargestKeySlice = 1 << 16;

// Whether the column is the first of its name in the statement: an outer
// statement naming it reaches that one.
bool firstOfItsName(const QStringList& names, int index)
{
    for (int i = 0; i < index; ++i)
        if (sameName(names[i], names[index]))
            return false;
    return true;
}

}  // namespace

// --- Binding ----------------------------------------------------------------------------

void DataGrid::setRecordSource(const RecordSource& source)
{
    if (!source.database)
        throw DbError(db::errGeneric, QStringLiteral("The grid's record source has no database."));
    // The row being typed goes in before the rows are read, so that it is
    // among them; refused, it is held and typed on over the same rows.
    PendingRow pending = writePendingRow();
    const db::DatabasePtr& db = source.database;
    auto b = std::make_unique<Bound>();
    b->source = source;
    b->readOnly = source.baseTable.isEmpty();

    std::vector<db::FieldInfo> baseFields;
    QString primaryKey;
    if (!b->readOnly) {
        baseFields = db->fields(source.baseTable);
        if (baseFields.empty())
            throw DbError(db::errGeneric, QStringLiteral("The table '%1' does not exist.").arg(source.baseTable));
        b->baseTable = baseFields.front().table;
        for (const db::FieldInfo& f : baseFields)
            if (f.primaryKey && primaryKey.isEmpty())
                primaryKey = f.name;
    }
    b->sql = source.sql;
    if (b->sql.trimmed().isEmpty()) {
        if (b->readOnly)
            throw DbError(db::errGeneric, QStringLiteral("The grid's record source names no rows."));
        const QString table = Database::quoteName(b->baseTable);
        b->sql = primaryKey.isEmpty()
            ? QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid").arg(kRowidAlias, table)
            : QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, Database::quoteName(primaryKey));
    }

    auto stmt = db->prepare(b->sql);
    const int n = sqlite3_column_count(stmt.get());
    for (int i = 0; i < n; ++i) {
        b->names << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
        const char* table = sqlite3_column_table_name(stmt.get(), i);
        const char* origin = sqlite3_column_origin_name(stmt.get(), i);
        b->originTable << (table ? QString::fromUtf8(table) : QString());
        b->originColumn << (origin ? QString::fromUtf8(origin) : QString());
        b->helper.push_back(b->names.last() == kRowidAlias && source.sql.trimmed().isEmpty());
    }

    if (!b->readOnly) {
        const auto fromBase = [&](int i) { return sameName(b->originTable[i], b->baseTable); };
        if (!source.keyColumn.isEmpty()) {
            for (int i = 0; i < n && b->keyIndex < 0; ++i)
                if (sameName(b->names[i], source.keyColumn))
                    b->keyIndex = i;
            if (b->keyIndex < 0)
                throw DbError(db::errUnknownField,
                              QStringLiteral("The key '%1' is not a column of the record source.").arg(source.keyColumn));
            if (!fromBase(b->keyIndex))
                throw DbError(db::errGeneric,
                              QStringLiteral("The key '%1' is not a column of '%2'.").arg(source.keyColumn, b->baseTable));
        } else {
            const QString want = primaryKey.isEmpty() ? QStringLiteral("rowid") : primaryKey;
            for (int i = 0; i < n && b->keyIndex < 0; ++i)
                if (fromBase(i) && sameName(b->originColumn[i], want))
                    b->keyIndex = i;
            if (b->keyIndex < 0)
                throw DbError(db::errGeneric,
                              QStringLiteral("The record source does not select the key of '%1'.").arg(b->baseTable));
        }
        b->baseKey = b->originColumn[b->keyIndex];
        for (int i = 0; i < n; ++i) {
            bool w = fromBase(i) && i != b->keyIndex && !sameName(b->originColumn[i], QStringLiteral("rowid"))
                && !sameName(b->originColumn[i], b->baseKey);
            if (w && !source.writableColumns.isEmpty())
                w = std::any_of(source.writableColumns.begin(), source.writableColumns.end(),
                                [&](const QString& c) { return sameName(c, b->names[i]); });
            b->writable.push_back(w);
        }
    } else {
        b->writable.assign(size_t(n), false);
    }

    // Read the keys alone: through the source's own key reader, or a
    // statement that names only the key, so that SQLite works out no other
    // column; those of the first screen now, the rest when they are wanted.
    // A read-only source has its rows read whole, in one pass.
    std::vector<qint64> keys;
    int keyColumn = b->keyIndex;
    if (!b->readOnly && (source.readKeys || firstOfItsName(b->names, b->keyIndex))) {
        stmt.reset();
        b->keysDone = false;
        KeySlice first = sliceOfKeys(*b, std::nullopt, m_keySlice);
        keys = std::move(first.keys);
        b->keysNext = first.next;
        b->keysDone = first.last;
        b->nextSlice = m_keySlice < kLargestKeySlice / 4 ? m_keySlice * 4 : kLargestKeySlice;
    }
    if (stmt) {
        db->bindAll(stmt.get(), source.params);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            if (b->readOnly) {
                QVariantList row;
                row.reserve(n);
                for (int i = 0; i < n; ++i)
                    row.append(db::columnValue(stmt.get(), i));
                b->materialized.push_back(std::move(row));
                keys.push_back(qint64(keys.size()) + 1);
            } else if (sqlite3_column_type(stmt.get(), keyColumn) != SQLITE_NULL) {
                keys.push_back(sqlite3_column_int64(stmt.get(), keyColumn));
            }
        }
        if (rc != SQLITE_DONE)
            db->fail(rc, b->sql);
        stmt.reset();
    }

    // A refused row is kept only over the same rows: rows of another plot
    // never take it (the user was told why it was not written).
    const bool sameRows = m_bound && sameSource(m_bound->source, source);
    // The cell with the keys is said once, where the rows leave them, not
    // each place the cursor passes on the way.
    struct HoldCellSaid {
        int& held;
        explicit HoldCellSaid(int& h) : held(h) { ++held; }
        ~HoldCellSaid() { --held; }
    };
    std::optional<HoldCellSaid> holdSaid(std::in_place, m_cellSaidHeld);
    closeEditor();
    m_edit = EditBuffer();

    m_bound = std::move(b);
    if (!m_everBound) {
        m_autoColumns = m_columns.empty();
        m_everBound = true;
    }
    m_keys = std::move(keys);
    rebuildColumns();
    m_cells.reset();
    m_rows.clear();
    m_rows.resize(m_keys.size());
    m_selected.clear();
    m_row = 0;
    m_col = firstVisibleColumn();
    if (m_bound->readOnly) {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            m_rows[r].values = QVariantList(columnCount());
            for (int c = 0; c < columnCount(); ++c)
                if (column(c)->m_source >= 0)
                    m_rows[r].values[c] = m_bound->materialized[r][column(c)->m_source];
            m_rows[r].loaded = true;
        }
    }
    resetModel();
    m_col = firstVisibleColumn();
    emit initColumnProps();
    if (m_bound && m_bound->readOnly) {
        for (int r = 0; r < rows(); ++r) {
            const int saved = m_loadingRow;
            m_loadingRow = r;
            emit rowLoaded(r);
            m_loadingRow = saved;
        }
    }
    applyColumnLayout();
    m_col = firstVisibleColumn();
    if (sameRows)
        restorePendingRow(pending);
    // Rows that come under the keys (another plot's, the grid holding the
    // focus) are entered as Tab enters them: at the first cell that takes
    // an entry, not on a read-only one where keys typed go nowhere.
    if (!m_edit.active && m_view->hasFocus())
        m_col = firstEditableColumn(m_row);
    ensureVisible();
    holdSaid.reset();
    announceCurrentCell();
}

KeySlice DataGrid::sliceOfKeys(const Bound& b, std::optional<qint64> from, int wanted) const
{
    const db::Database& db = *b.source.database;
    if (b.source.readKeys)
        return b.source.readKeys(db, b.source.params, from, wanted);
    // The first stretch through a statement that stops after it; the rest
    // all at once, those held left out by the caller.
    KeySlice slice;
    const bool first = !from && wanted > 0;
    QString sql = QStringLiteral("SELECT %1 FROM (%2)").arg(Database::quoteName(b.names[b.keyIndex]), b.sql);
    QVariantList params = b.source.params;
    if (first) {
        sql += QStringLiteral(" LIMIT ?");
        params << QVariant(qint64(wanted) + 1);  // one more tells whether any are left
    }
    auto stmt = db.prepare(sql);
    db.bindAll(stmt.get(), params);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        if (sqlite3_column_type(stmt.get(), 0) != SQLITE_NULL)
            slice.keys.push_back(sqlite3_column_int64(stmt.get(), 0));
    if (rc != SQLITE_DONE)
        db.fail(rc, sql);
    slice.last = true;
    if (first && slice.keys.size() > size_t(wanted)) {
        slice.keys.resize(size_t(wanted));
        slice.last = false;
    }
    return slice;
}

void DataGrid::readMoreKeys(int wanted) const
{
    if (!keysPending())
        return;
    Bound& b = *m_bound;
    const KeySlice slice = sliceOfKeys(b, b.keysNext, wanted);
    // A row the grid wrote since may stand among the keys read now (moved to
    // another plot, say); it keeps the place it has.
    std::vector<qint64> more;
    more.reserve(slice.keys.size());
    {
        const std::unordered_set<qint64> held(m_keys.begin(), m_keys.end());
        for (const qint64 key : slice.keys)
            if (!held.contains(key))
                more.push_back(key);
    }
    const bool addLine = (m_allowAddNew && updatable()) || (m_edit.active && m_edit.isNew);
    const int shownBefore = modelRows();
    const int shownAfter = heldRows() + int(more.size()) + (slice.last && addLine ? 1 : 0);
    if (shownAfter > shownBefore)
        m_model->beginInsertRange(shownBefore, shownAfter - 1);
    m_keys.insert(m_keys.end(), more.begin(), more.end());
    m_rows.resize(m_keys.size());
    b.keysNext = slice.next;
    b.keysDone = slice.last;
    b.nextSlice = b.nextSlice < kLargestKeySlice / 4 ? b.nextSlice * 4 : kLargestKeySlice;
    if (shownAfter > shownBefore)
        m_model->endInsert();
}

void DataGrid::readRowsInView()
{
    if (!keysPending() || !m_view->isVisible())
        return;
    const int last = heldRows() - 1;
    const int bottom = m_view->rowAt(m_view->viewport()->height() - 1);  // -1: below the last row
    if (last < 0 || bottom < 0 || bottom >= last)
        readMoreKeys(m_bound->nextSlice);
}

void DataGrid::holdRowsThrough(int row) const
{
    while (keysPending() && row >= heldRows())
        readMoreKeys(m_bound->nextSlice);
}

int DataGrid::rowOfKey(qint64 key) const
{
    auto it = std::find(m_keys.begin(), m_keys.end(), key);
    if (it == m_keys.end() && keysPending()) {
        readAllKeys();
        it = std::find(m_keys.begin(), m_keys.end(), key);
    }
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

bool DataGrid::sameSource(const RecordSource& a, const RecordSource& b)
{
    return a.database == b.database && a.sql == b.sql && a.params == b.params && sameName(a.baseTable, b.baseTable)
        && sameName(a.keyColumn, b.keyColumn);
}

DataGrid::PendingRow DataGrid::writePendingRow()
{
    PendingRow pending;
    if (!dataChanged())
        return pending;
    if (updateRow())
        return pending;
    pending.held = true;
    pending.edit = m_edit;
    pending.key = (m_bound && !m_edit.isNew && !pastRows(m_row)) ? m_keys[size_t(m_row)] : 0;
    pending.col = m_col;
    if (m_editor)
        pending.cellText = m_editor->lineEdit()->text();
    return pending;
}

void DataGrid::restorePendingRow(const PendingRow& pending)
{
    if (!pending.held || int(pending.edit.values.size()) != columnCount())
        return;
    int row = 0;
    if (!pending.edit.isNew) {
        row = rowOfKey(pending.key);
        if (row < 0)
            return;  // the row itself is gone
    } else {
        row = rows();
        if (modelRows() == row)
            return;  // the grid takes no new rows now
    }
    m_row = row;
    m_col = pending.col;
    m_edit = pending.edit;
    if (!m_edit.isNew) {
        // What was not typed shows as it is stored now.
        ensureLoaded(row);
        const QVariantList& stored = m_rows[size_t(row)].values;
        for (int c = 0; c < columnCount(); ++c)
            if (!m_edit.changed[size_t(c)] && c < stored.size())
                m_edit.values[c] = stored[c];
    }
    m_model->reset();
    if (pending.cellText)
        editCell(*pending.cellText);
}

void DataGrid::rebuildColumns()
{
    if (m_autoColumns) {
        m_columns.clear();
        for (int i = 0; i < m_bound->names.size(); ++i) {
            if (m_bound->helper[size_t(i)])
                continue;
            auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
            c->m_name = c->m_caption = c->m_dataField = m_bound->names[i];
            c->m_source = i;
            m_columns.push_back(std::move(c));
        }
        return;
    }
    for (auto& c : m_columns) {
        c->m_source = -1;
        if (c->m_dataField.isEmpty())
            continue;
        for (int i = 0; i < m_bound->names.size(); ++i)
            if (sameName(m_bound->names[i], c->m_dataField)) {
                c->m_source = i;
                break;
            }
    }
}

void DataGrid::refresh()
{
    if (m_bound) {
        const RecordSource source = m_bound->source;
        setRecordSource(source);
    }
}

void DataGrid::clearRecordSource()
{
    if (m_edit.active && m_edit.dirty && m_bound && !updateRow())
        discardRow();
    closeEditor();
    m_edit = EditBuffer();
    m_bound.reset();
    m_keys.clear();
    m_rows.clear();
    m_selected.clear();
    for (auto& c : m_columns)
        c->m_source = -1;
    m_row = 0;
    resetModel();
}

const RecordSource* DataGrid::recordSource() const
{
    return m_bound ? &m_bound->source : nullptr;
}

db::DatabasePtr DataGrid::database() const
{
    return m_bound ? m_bound->source.database : nullptr;
}

std::optional<db::FieldInfo> DataGrid::fieldInfo(const QString& field) const
{
    if (!m_bound)
        return std::nullopt;
    for (int i = 0; i < m_bound->names.size(); ++i) {
        if (!sameName(m_bound->names[i], field))
            continue;
        if (m_bound->originTable[i].isEmpty() || m_bound->originColumn[i].isEmpty())
            return std::nullopt;
        try {
            return m_bound->source.database->field(m_bound->originTable[i], m_bound->originColumn[i]);
        } catch (const DbError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool DataGrid::updatable() const
{
    return m_bound && !m_bound->readOnly;
}

qint64 DataGrid::rowKey(int row) const
{
    return m_bound && !m_bound->readOnly && row >= 0 && !pastRows(row) ? m_keys[size_t(row)] : 0;
}

void DataGrid::ensureLoaded(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].loaded || !m_bound)
        return;
    const int start = row - row % kBlock;
    std::vector<int> want;
    for (int r = start; r < std::min(start + kBlock, int(m_rows.size())); ++r)
        if (!m_rows[size_t(r)].loaded)
            want.push_back(r);
    fetch(want);
}

std::vector<int> DataGrid::fetch(const std::vector<int>& rowsWanted) const
{
    if (!m_bound || rowsWanted.empty())
        return {};
    auto* self = const_cast<DataGrid*>(this);
    const Bound& b = *m_bound;
    const db::DatabasePtr& db = b.source.database;
    QHash<qint64, int> rowOf;
    QVariantList params = b.source.params;
    QStringList marks;
    for (int r : rowsWanted) {
        rowOf.insert(m_keys[size_t(r)], r);
        params << QVariant(m_keys[size_t(r)]);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
                            .arg(b.sql, Database::quoteName(b.names[b.keyIndex]), marks.join(u','));
    std::vector<int> loaded;
    {
        auto stmt = db->prepare(sql);
        db->bindAll(stmt.get(), params);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const auto it = rowOf.constFind(sqlite3_column_int64(stmt.get(), b.keyIndex));
            if (it == rowOf.constEnd())
                continue;
            RowData& row = m_rows[size_t(it.value())];
            if (row.values.size() != columnCount())
                row.values = QVariantList(columnCount());
            row.cellColors.clear();
            for (int c = 0; c < columnCount(); ++c) {
                const int source = m_columns[size_t(c)]->m_source;
                if (source >= 0)
                    row.values[c] = db::columnValue(stmt.get(), source);
            }
            row.loaded = true;
            loaded.push_back(it.value());
        }
        if (rc != SQLITE_DONE)
            db->fail(rc, sql);
    }
    // Rows that another hand deleted show empty rather than being read again.
    for (int r : rowsWanted) {
        RowData& row = m_rows[size_t(r)];
        if (!row.loaded) {
            row.values = QVariantList(columnCount());
            row.loaded = true;
        }
    }
    std::sort(loaded.begin(), loaded.end());
    for (int r : loaded) {
        const int saved = m_loadingRow;
        m_loadingRow = r;
        emit self->rowLoaded(r);
        m_loadingRow = saved;
    }
    return loaded;
}

}  // namespace kalto::ui
