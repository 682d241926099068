#include "platform/ui/DataGridParts.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"

#include <QTimer>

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

// The rows of a block of keys through the grid's statement, the keys
// leading: the engine takes the statement into a join after them (CROSS
// JOIN keeps its left side outermost) and finds each row by its key. Left
// to itself it would start where the statement's conditions and order
// point, the whole project, and test every row there against the keys.
// The statement's own order goes with the join: the grid orders the rows
// by the keys it read. A block of fewer keys leaves the rest Null, so that
// one statement serves every block.
QString keysLeadingSql(const QString& sql, const QString& key)
{
    return QStringLiteral("SELECT grid_rows.* FROM (VALUES %1) AS grid_keys CROSS JOIN (%2) AS grid_rows "
                          "WHERE grid_rows.%3 = grid_keys.column1")
        .arg(QStringList(kBlock, QStringLiteral("(?)")).join(u','), sql, Database::quoteName(key));
}

// The same rows picked from the statement's by their keys, for a statement
// the engine cannot take into a join (a compound one, say): it hands the
// condition down into the statement where it can.
QString keysFilteringSql(const QString& sql, const QString& key)
{
    return QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
        .arg(sql, Database::quoteName(key), QStringList(kBlock, QStringLiteral("?")).join(u','));
}

// Whether the engine, running the keys-leading statement, searches the
// grid's statement by each key: the statement taken into the join (none of
// its rows made apart first), and nothing read whole but the keys (a table
// read whole for a filter of its keys, as the engine does for a table it
// expects to search many times, included).
bool searchedByKey(const Database& db, const QString& fetchSql)
{
    const auto plan = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + fetchSql);
    int rc;
    while ((rc = sqlite3_step(plan.get())) == SQLITE_ROW) {
        const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3)));
        const bool made = detail.startsWith(QLatin1String("CO-ROUTINE ")) || detail.startsWith(QLatin1String("MATERIALIZE "));
        if (made && !detail.endsWith(QLatin1String(" grid_keys")))
            return false;
        if (detail.startsWith(QLatin1String("SCAN ")) && detail != QLatin1String("SCAN grid_keys")
            && !(detail.endsWith(QLatin1String(" CONSTANT ROWS")) && !detail.contains(u'(')))
            return false;
        if (detail.contains(QLatin1String("AUTOMATIC")) || detail.startsWith(QLatin1String("BLOOM FILTER")))
            return false;
    }
    return rc == SQLITE_DONE;
}

// Puts a column of the statement's row into a cell, as db::columnValue
// gives it: in place where the cell holds a value of the same kind (a row
// read over the room of another); `empty`: the cell holds none yet.
void readCell(QVariant& cell, sqlite3_stmt* stmt, int column, bool empty)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        cell.setValue(qlonglong(sqlite3_column_int64(stmt, column)));
        break;
    case SQLITE_FLOAT:
        cell.setValue(sqlite3_column_double(stmt, column));
        break;
    case SQLITE_TEXT:
        cell.setValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                        sqlite3_column_bytes(stmt, column)));
        break;
    case SQLITE_NULL:
        if (!empty)
            cell = QVariant();
        break;
    default:
        cell = db::columnValue(stmt, column);
    }
}

// Drops from `incoming` the keys among `held`: the smaller of the two is
// looked up in, the other walked.
void dropHeldKeys(std::vector<qint64>& incoming, const std::vector<qint64>& held)
{
    if (incoming.empty() || held.empty())
        return;
    std::unordered_set<qint64> repeated;
    if (held.size() <= incoming.size()) {
        repeated.insert(held.begin(), held.end());
    } else {
        const std::unordered_set<qint64> arriving(incoming.begin(), incoming.end());
        for (const qint64 key : held)
            if (arriving.contains(key))
                repeated.insert(key);
        if (repeated.empty())
            return;
    }
    incoming.erase(std::remove_if(incoming.begin(), incoming.end(), [&](qint64 key) { return repeated.contains(key); }),
                   incoming.end());
}

// Whether every parameter of the statement is a bare "?": numbered by its
// place, so that keys put before them move them on alike.
bool onlyBareParameters(sqlite3_stmt* stmt)
{
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
        if (sqlite3_bind_parameter_name(stmt, i))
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
        // Rows are read by their keys; the keys lead where the engine then
        // searches the statement by them.
        const QString& key = b->names[b->keyIndex];
        if (firstOfItsName(b->names, b->keyIndex) && onlyBareParameters(stmt.get())) {
            const QString leading = keysLeadingSql(b->sql, key);
            try {
                b->keysLead = searchedByKey(*db, leading);
            } catch (const DbError&) {
                b->keysLead = false;  // a statement that cannot stand in a join
            }
            if (b->keysLead)
                b->fetchSql = leading;
        }
        if (!b->keysLead)
            b->fetchSql = keysFilteringSql(b->sql, key);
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
    m_rowsRead.clear();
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
    resumeReadAhead(kReadAheadDelayMs);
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
    KeySlice slice = sliceOfKeys(b, b.keysNext, wanted);
    // A row the grid wrote since may stand among the keys read now (moved to
    // another plot, say); it keeps the place it has.
    std::vector<qint64>& more = slice.keys;
    dropHeldKeys(more, m_keys);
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

void DataGrid::setKeysReadAhead(bool on)
{
    if (!on) {
        delete m_readAhead;
        m_readAhead = nullptr;
        return;
    }
    if (m_readAhead)
        return;
    m_readAhead = new QTimer(this);
    m_readAhead->setSingleShot(true);
    connect(m_readAhead, &QTimer::timeout, this, &DataGrid::readKeysAhead);
    resumeReadAhead(kReadAheadDelayMs);
}

void DataGrid::resumeReadAhead(int delay)
{
    if (m_readAhead && keysPending() && !m_readAhead->isActive())
        m_readAhead->start(delay);
}

void DataGrid::readKeysAhead()
{
    // A hidden grid reads on once shown again.
    if (!keysPending() || !m_view->isVisible())
        return;
    // Not while a handler of the grid waits (a box over a refused row).
    if (m_inEvent > 0) {
        resumeReadAhead(kReadAheadDelayMs);
        return;
    }
    try {
        readMoreKeys(m_bound->nextSlice);
    } catch (const DbError&) {
        // Left to the reading the user asks for, which says why it failed.
        return;
    }
    resumeReadAhead(0);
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

DataGrid::Walk::Walk(const DataGrid& grid) : m_grid(const_cast<DataGrid*>(&grid))
{
    ++grid.m_walks;
    if (!grid.m_bound || grid.m_bound->readOnly)
        return;
    // Without the transaction, each block takes the file's lock itself.
    try {
        grid.m_bound->source.database->begin();
        m_database = grid.m_bound->source.database;
    } catch (const DbError&) {
    }
}

DataGrid::Walk::~Walk()
{
    if (m_grid && --m_grid->m_walks == 0) {
        m_grid->endPass();
        if (m_grid->m_bound)
            m_grid->m_bound->passGivenUp = false;
    }
    if (!m_database)
        return;
    // Whatever was written meanwhile stays. A transaction an error ended
    // already is let go without a word: the error was said where it arose.
    try {
        m_database->commit();
    } catch (const DbError&) {
        try {
            m_database->rollback();
        } catch (const DbError&) {
        }
    }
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
    m_rowsRead.clear();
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
    if (m_rowsRead.size() >= kRowsHeld)
        dropRowsOutOfSight();
    if (m_walks > 0 && readFromPass(row))
        return;
    const int start = row - row % kBlock;
    std::vector<int> want;
    for (int r = start; r < std::min(start + kBlock, int(m_rows.size())); ++r)
        if (!m_rows[size_t(r)].loaded)
            want.push_back(r);
    fetch(want);
}

bool DataGrid::readFromPass(int row) const
{
    Bound& b = *m_bound;
    if (b.readOnly || b.passGivenUp)
        return false;
    // A walk begun again from further up goes through the statement anew;
    // a row far beyond where it stands is read by its key.
    if (b.pass && row < b.passRow)
        endPass();
    if (row - b.passRow > int(kRowsHeld))
        return false;
    if (!b.pass) {
        b.pass = b.source.database->prepare(b.sql);
        b.source.database->bindAll(b.pass.get(), b.source.params);
        b.passRow = 0;
    }
    const std::vector<int> sources = fieldsOfColumns();
    const int end = std::min(row - row % kBlock + kBlock, int(m_rows.size()));
    std::vector<int> loaded;
    while (b.passRow < end) {
        const int rc = sqlite3_step(b.pass.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            endPass();
            b.source.database->fail(rc, b.sql);
        }
        // The statement's next row is not the grid's (a row written since,
        // or rows of the same order read in another): the rest are read
        // by their keys.
        if (rc == SQLITE_DONE || sqlite3_column_type(b.pass.get(), b.keyIndex) == SQLITE_NULL
            || sqlite3_column_int64(b.pass.get(), b.keyIndex) != m_keys[size_t(b.passRow)]) {
            endPass();
            b.passGivenUp = true;
            break;
        }
        RowData& read = m_rows[size_t(b.passRow)];
        if (!read.loaded) {
            readRow(read, b.pass.get(), sources);
            loaded.push_back(b.passRow);
        }
        ++b.passRow;
    }
    m_rowsRead.insert(m_rowsRead.end(), loaded.begin(), loaded.end());
    announceLoaded(loaded);
    return m_rows[size_t(row)].loaded;
}

void DataGrid::endPass() const
{
    if (!m_bound)
        return;
    m_bound->pass.reset();
    m_bound->passRow = 0;
}

void DataGrid::dropRowsOutOfSight() const
{
    // Not while rows are being handed to rowLoaded: a handler reading
    // another row must find the row it is loading still there.
    if (!m_bound || m_bound->readOnly || m_loadingRow >= 0)
        return;
    // The rows shown (with a block either side) and those around the
    // current row stay.
    int top = -1;
    int bottom = -1;
    if (m_view->isVisible()) {
        top = std::max(0, m_view->rowAt(0));
        bottom = m_view->rowAt(m_view->viewport()->height() - 1);
        if (bottom < 0)
            bottom = top + m_view->viewport()->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize());
    }
    const auto inSight = [&](int r) {
        return (top >= 0 && r >= top - kBlock && r <= bottom + kBlock) || (r >= m_row - kBlock && r <= m_row + kBlock);
    };
    // A row deleted since moved the rows after it up: a row let go by
    // mistake is only read again.
    std::vector<int> stay;
    for (const int r : m_rowsRead) {
        if (size_t(r) >= m_rows.size() || !m_rows.made(size_t(r)) || m_rows[size_t(r)].kept)
            continue;
        if (inSight(r))
            stay.push_back(r);
        else
            m_rows.drop(size_t(r));
    }
    m_rowsRead = std::move(stay);
}

std::vector<int> DataGrid::fieldsOfColumns() const
{
    std::vector<int> sources(static_cast<size_t>(columnCount()));
    for (int c = 0; c < columnCount(); ++c)
        sources[size_t(c)] = m_columns[size_t(c)]->m_source;
    return sources;
}

void DataGrid::readRow(RowData& row, sqlite3_stmt* stmt, const std::vector<int>& sources) const
{
    const bool empty = row.values.size() != columnCount();
    if (empty) {
        row.values = QVariantList(columnCount());
        row.stale = false;
    }
    row.cellColors.clear();
    QVariant* values = row.values.data();
    for (int c = 0; c < columnCount(); ++c) {
        const int source = sources[size_t(c)];
        if (source >= 0)
            readCell(values[c], stmt, source, empty);
        else if (row.stale)
            values[c] = QVariant();
    }
    row.stale = false;
    row.loaded = true;
}

void DataGrid::announceLoaded(const std::vector<int>& rows) const
{
    auto* self = const_cast<DataGrid*>(this);
    for (const int r : rows) {
        const int saved = m_loadingRow;
        m_loadingRow = r;
        emit self->rowLoaded(r);
        m_loadingRow = saved;
    }
}

std::vector<int> DataGrid::fetch(const std::vector<int>& rowsWanted) const
{
    if (!m_bound || rowsWanted.empty())
        return {};
    const Bound& b = *m_bound;
    const db::DatabasePtr& db = b.source.database;
    const int params = int(b.source.params.size());
    const std::vector<int> sources = fieldsOfColumns();
    std::vector<int> loaded;
    // A block of keys at a time, each row looked up by its key.
    for (size_t first = 0; first < rowsWanted.size(); first += kBlock) {
        const size_t end = std::min(rowsWanted.size(), first + kBlock);
        auto stmt = db->cached(b.fetchSql);
        const int firstKey = b.keysLead ? 1 : params + 1;
        const int firstParam = b.keysLead ? kBlock + 1 : 1;
        for (int i = 0; i < kBlock; ++i) {
            if (first + size_t(i) < end)
                sqlite3_bind_int64(stmt.get(), firstKey + i, m_keys[size_t(rowsWanted[first + size_t(i)])]);
            else
                sqlite3_bind_null(stmt.get(), firstKey + i);
        }
        for (int i = 0; i < params; ++i)
            db->bind(stmt.get(), firstParam + i, b.source.params[i]);
        // The rows come in the keys' order as a rule; the row of a key out
        // of that order is looked up.
        size_t expected = first;
        QHash<qint64, int> rowOf;
        const auto rowOfKey = [&](qint64 key) {
            if (expected < end && m_keys[size_t(rowsWanted[expected])] == key)
                return rowsWanted[expected++];
            if (rowOf.isEmpty())
                for (size_t i = first; i < end; ++i)
                    rowOf.insert(m_keys[size_t(rowsWanted[i])], rowsWanted[i]);
            return rowOf.value(key, -1);
        };
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const int r = rowOfKey(sqlite3_column_int64(stmt.get(), b.keyIndex));
            if (r < 0 || m_rows[size_t(r)].loaded)
                continue;
            readRow(m_rows[size_t(r)], stmt.get(), sources);
            loaded.push_back(r);
        }
        if (rc != SQLITE_DONE)
            db->fail(rc, b.fetchSql);
    }
    m_rowsRead.insert(m_rowsRead.end(), rowsWanted.begin(), rowsWanted.end());
    // Rows that another hand deleted show empty rather than being read again.
    for (int r : rowsWanted) {
        RowData& row = m_rows[size_t(r)];
        if (!row.loaded) {
            row.values = QVariantList(columnCount());
            row.stale = false;
            row.loaded = true;
        }
    }
    std::sort(loaded.begin(), loaded.end());
    announceLoaded(loaded);
    return loaded;
}

}  // namespace kalto::ui
