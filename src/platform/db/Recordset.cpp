#include "platform/db/Recordset.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <time.h>
#include <unordered_set>

namespace kalto::db {

namespace {

const QString kRowidAlias = QStringLiteral("__rowid");
const QString kRowNumber = QStringLiteral("__rn");

// Rows read at once by key while the caller walks on: the window grows
// fourfold from one row up to this many.
constexpr int kLargestWindow = 1024;
// Which stretch of a pass of the statement a row is in, counted from the
// pass's first row: the file is checked for another program's changes once
// per stretch. The stretches are the windows a walk read by key would read
// (4, 16, 64, 256, then 1,024 rows), so that a row another program deleted
// or changed is seen as soon as it would be with them. Gives the stretch's
// first row and the row past its last.
std::pair<int, int> runStretch(int offset)
{
    int start = 0, size = 4;
    for (; size < kLargestWindow; start += size, size *= 4)
        if (offset < start + size) return {start, start + size};
    const int from = start + (offset - start) / kLargestWindow * kLargestWindow;
    return {from, from + kLargestWindow};
}
// A row of a pass reached this long after the file was last checked for
// another program's changes is checked again, whatever its stretch.
constexpr qint64 kLookAgainMs = 50;

// A clock that is cheap to read, to a few milliseconds.
qint64 coarseMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The most bytes the rows read in one pass of the statement may take; a
// walk on past them reads on in another pass.
constexpr size_t kLargestRun = size_t(16) << 20;
// The rows a pass reads: the first a screen's worth, so that the first step
// on costs what a screen shows; each next one four times the rows held
// before, up to kLargestRun bytes and kLargestRunRows rows, so that a walk
// reads on in few passes and no one step reads far more than the walk has
// used. A pass skips the rows before its first without reading their fields.
constexpr int kFirstRunRows = 64;
constexpr int kLargestRunRows = 16384;

// A hash of a name that ignores letter case, so that a field is found by
// name without making a lower-case copy of it.
size_t foldedHash(QStringView name)
{
    size_t h = 1469598103934665603ull;
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u < 128) {
            if (u >= u'A' && u <= u'Z') u = char16_t(u + 32);
        } else {
            u = c.toCaseFolded().unicode();
        }
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

// The columns of a statement and their index by name, kept by the
// statement's text: opening a recordset over a statement again (a window
// opened again, a requery) takes them from here once the statement's
// column names are found to be still the same.
struct StatementColumns {
    std::vector<QByteArray> spelled;  // as SQLite names them
    QStringList names;
    QStringList hidden;
    std::shared_ptr<const std::unordered_multimap<size_t, int>> index;
};
constexpr int kColumnsLimit = 64;

// Changes when another connection commits to the main file. In a file kept
// with a rollback journal (as the program keeps its files) every commit
// raises the change counter in the file's header, which is read straight
// from the file: one read, where asking SQLite takes and lets go of the
// file's lock. Read without the lock, it is the counter before or after a
// commit under way, which only tells of a change later or sooner; the
// connection's own commits raise it too, and they change the rows read
// anyway. A file kept with a write-ahead log is asked through SQLite.
qint64 dataVersion(const Database& db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
        && file->pMethods) {
        unsigned char header[10];
        if (file->pMethods->xRead(file, header, sizeof header, 18) == SQLITE_OK && header[0] == 1 && header[1] == 1)
            return qint64(header[6]) << 24 | qint64(header[7]) << 16 | qint64(header[8]) << 8 | qint64(header[9]);
    }
    const auto stmt = db.cached(QStringLiteral("PRAGMA main.data_version"));
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) db.fail(rc, QStringLiteral("PRAGMA main.data_version"));
    // Kept apart from the counters read from the file.
    return (qint64(1) << 40) + sqlite3_column_int64(stmt.get(), 0);
}

QString keyMarks(int keys)
{
    QString list;
    list.reserve(keys * 2);
    for (int i = 0; i < keys; ++i) list += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return list;
}

// The statement without a trailing top-level ORDER BY, which a lookup by key
// does not need and which would keep SQLite from using the key's index.
QString withoutTopLevelOrderBy(const QString& sql)
{
    int depth = 0;
    QChar quote;
    int orderAt = -1;
    bool limitAfter = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if ((quote == u'[' && c == u']') || (quote != u'[' && c == quote)) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') { quote = c; continue; }
        if (c == u'(') { ++depth; continue; }
        if (c == u')') { --depth; continue; }
        if (depth != 0 || !(i == 0 || !sql.at(i - 1).isLetterOrNumber())) continue;
        const QStringView text(sql);
        if (text.mid(i, 5).compare(u"ORDER", Qt::CaseInsensitive) == 0) {
            int j = i + 5;
            while (j < sql.size() && sql.at(j).isSpace()) ++j;
            if (j > i + 5 && text.mid(j, 2).compare(u"BY", Qt::CaseInsensitive) == 0) { orderAt = i; limitAfter = false; }
        } else if (orderAt >= 0 && text.mid(i, 5).compare(u"LIMIT", Qt::CaseInsensitive) == 0) {
            limitAfter = true;
        }
    }
    if (orderAt < 0 || limitAfter) return sql;
    return sql.left(orderAt).trimmed();
}

// The buffers of the last rows read by a recordset let go, handed to the
// next that reads as many: a recordset opened and walked again and again
// would otherwise take fresh memory from the system and give it back each
// time, which costs more than reading the rows.
template <typename Cell>
struct SpareBuffers {
    std::vector<Cell> cells;
    std::string bytes;
};
constexpr size_t kLargestSpare = size_t(8) << 20;

// The fields read by the last recordset over a statement that was walked
// past its first row, by the statement's text: a recordset opened again over
// it (the same window opened again, a requery) reads them with its first
// rows, instead of a whole row for the first field asked and the rows again
// for the fields asked after. A recordset that read no further than its first
// row forgets them, so that opening one row's worth does not read them all.
struct LearnedFields {
    const void* database = nullptr;
    QStringList columns;
    size_t rows = 0;  // the rows it had, to make room for as many
};
constexpr int kLearnedLimit = 64;

// What the recordsets of a thread share. Null once the thread's own objects
// are gone: a recordset a global holds ends after them.
template <typename Cell>
struct Shared {
    QHash<QString, StatementColumns> columns;
    QHash<QString, LearnedFields> learned;
    SpareBuffers<Cell> spare;
};

template <typename Cell>
Shared<Cell>* shared()
{
    thread_local bool gone = false;  // nothing to destroy: readable to the end
    struct Holder {
        Shared<Cell> value;
        ~Holder() { gone = true; }
    };
    thread_local Holder holder;
    return gone ? nullptr : &holder.value;
}

template <typename Buffer>
void lendSpare(Buffer& own, Buffer& spare, size_t wanted)
{
    if (own.capacity() >= wanted || spare.capacity() <= own.capacity()) return;
    spare.clear();
    own.swap(spare);
}

template <typename Buffer>
void keepSpare(Buffer& own, Buffer& spare, size_t itemSize)
{
    if (own.capacity() <= spare.capacity() || own.capacity() * itemSize > kLargestSpare) return;
    own.clear();
    own.swap(spare);
}

}  // namespace

Recordset::Recordset(DatabasePtr db, QString sql, QVariantList params)
    : m_db(std::move(db)), m_sql(std::move(sql)), m_params(std::move(params))
{
    m_unorderedSql = withoutTopLevelOrderBy(m_sql);
}

Recordset::~Recordset()
{
    rememberFields();
    if (auto* memo = shared<Cell>()) {
        keepSpare(m_cells, memo->spare.cells, sizeof(Cell));
        keepSpare(m_bytes, memo->spare.bytes, 1);
    }
}

RecordsetPtr Recordset::openTable(const DatabasePtr& db, const QString& table)
{
    const auto fields = db->fields(table);
    const QString spelled = fields.empty() ? table : fields.front().table;
    QString key;
    for (const FieldInfo& f : fields)
        if (f.primaryKey && f.autoIncrement) key = f.name;
    const QString qt = Database::quoteName(spelled);
    RecordsetPtr rs;
    if (key.isEmpty()) {
        rs.reset(new Recordset(db, QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid").arg(kRowidAlias, qt), {}));
        rs->m_keyColumn = kRowidAlias;
        rs->m_baseKeyColumn = QStringLiteral("rowid");
        rs->m_hidden << kRowidAlias;
    } else {
        rs.reset(new Recordset(db, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(qt, Database::quoteName(key)), {}));
        rs->m_keyColumn = key;
        rs->m_baseKeyColumn = key;
    }
    rs->m_baseTable = spelled;
    rs->loadKeys();
    return rs;
}

RecordsetPtr Recordset::open(const DatabasePtr& db, const QString& sql, const QVariantList& params,
                             const RecordsetOptions& options)
{
    if (options.baseTable.isEmpty()) return snapshot(db, sql, params);
    RecordsetPtr rs(new Recordset(db, sql, params));
    rs->m_readOnly = options.readOnly;
    QString key = options.keyColumn;
    // The table as its columns spell it, from the key's column when the key is one.
    if (const auto keyField = key.isEmpty() ? std::nullopt : db->field(options.baseTable, key)) {
        rs->m_baseTable = keyField->table;
    } else {
        const auto fields = db->fields(options.baseTable);
        rs->m_baseTable = fields.empty() ? options.baseTable : fields.front().table;
        if (key.isEmpty()) {
            for (const FieldInfo& f : fields)
                if (f.primaryKey) key = f.name;
        }
    }
    if (key.isEmpty())
        throw DbError(errGeneric, QStringLiteral("The table '%1' has no key to edit its rows by.").arg(options.baseTable));
    rs->m_keyColumn = key;
    rs->m_baseKeyColumn = key;
    rs->loadKeys();
    return rs;
}

RecordsetPtr Recordset::snapshot(const DatabasePtr& db, const QString& sql, const QVariantList& params)
{
    RecordsetPtr rs(new Recordset(db, QStringLiteral("SELECT row_number() OVER () AS %1, * FROM (%2)").arg(kRowNumber, sql), params));
    rs->m_unorderedSql = rs->m_sql;
    rs->m_readOnly = true;
    rs->m_materialized = true;
    rs->m_keyColumn = kRowNumber;
    rs->m_hidden << kRowNumber;
    rs->loadKeys();
    return rs;
}

void Recordset::loadKeys()
{
    readColumns();
    int keyIndex = -1;
    for (int i = 0; i < m_names.size() && keyIndex < 0; ++i)
        if (m_names.at(i).compare(m_keyColumn, Qt::CaseInsensitive) == 0) keyIndex = i;
    if (keyIndex < 0)
        throw DbError(errUnknownField, QStringLiteral("The key '%1' is not a column of the query.").arg(m_keyColumn));
    m_keyIndex = keyIndex;
    m_keys.clear();
    m_rows.clear();
    m_lookups = {};
    m_wanted.assign(size_t(m_names.size()), 0);
    m_windowColumns.clear();
    m_windowSlot.clear();
    m_pos = 0;
    m_afterDelete = false;
    m_cacheValid = false;
    m_runRefused = false;
    m_walked = false;
    m_learnedColumns = -1;
    if (auto* memo = shared<Cell>()) {
        keepSpare(m_cells, memo->spare.cells, sizeof(Cell));
        keepSpare(m_bytes, memo->spare.bytes, 1);
    }
    m_cells = {};
    m_bytes = {};
    m_texts.clear();
    m_windowFound.clear();
    m_fullRowPos = -1;
    m_fieldInfoLoaded = false;
    m_mode = Mode::None;
    m_buffer.clear();
    if (!m_materialized) wantLearnedFields();

    // Only the keys, in the statement's order; SQLite reads no other column for them.
    const QString sql = m_materialized ? m_sql : QStringLiteral("SELECT %1 FROM (%2)").arg(Database::quoteName(m_keyColumn), m_sql);
    const auto stmt = m_db->cached(sql);
    m_db->bindAll(stmt.get(), m_params);
    const int column = m_materialized ? keyIndex : 0;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        m_keys.push_back(sqlite3_column_int64(stmt.get(), column));
        if (m_materialized) {
            QVariantList row;
            row.reserve(m_names.size());
            for (int i = 0; i < m_names.size(); ++i) row.append(columnValue(stmt.get(), i));
            m_rows.push_back(std::move(row));
        }
    }
    if (rc != SQLITE_DONE) m_db->fail(rc, sql);
}

void Recordset::wantLearnedFields()
{
    auto* memo = shared<Cell>();
    if (!memo) return;
    const auto& learned = memo->learned;
    const auto it = learned.constFind(m_sql);
    if (it == learned.constEnd() || it->database != m_db.get()) return;
    std::vector<char> wanted(m_wanted.size(), 0);
    bool any = false;
    for (const QString& column : it->columns) {
        const int i = int(m_names.indexOf(column));
        if (i < 0) return;  // the statement's columns changed
        wanted[size_t(i)] = 1;
        any = true;
    }
    if (!any) return;
    // The fields are read with the rows when they are reached, the first
    // screen of them first, without a whole row read for the first field
    // asked; the keys alone are read by the caller, which the statement
    // naming the key gives from an index where one holds them.
    m_wanted = std::move(wanted);
    m_learnedColumns = int(it->columns.size());
    m_keys.reserve(it->rows);
}

void Recordset::holdPass(int first, qint64 version) const
{
    m_windowFirst = first;
    m_windowCount = int(m_windowFound.size());
    m_windowChanges = sqlite3_total_changes64(m_db->handle());
    m_runVersion = version;
    m_runChecked = {0, runStretch(0).second};
    m_runCheckedAt = coarseMilliseconds();
    m_runCheckedRow = -1;
    m_cacheValid = m_windowCount > 0;
}

void Recordset::rememberFields() const
{
    auto* memo = shared<Cell>();
    if (m_materialized || m_wanted.empty() || !memo) return;
    auto& learned = memo->learned;
    const int wanted = int(std::count(m_wanted.begin(), m_wanted.end(), 1));
    // A result of a few rows costs no more read with its fields.
    if (!m_walked && !(m_keys.size() <= 4 && wanted > 0)) {
        learned.remove(m_sql);
        return;
    }
    if (wanted == m_learnedColumns) return;  // the same fields as learned
    QStringList columns;
    for (size_t i = 0; i < m_wanted.size(); ++i)
        if (m_wanted[i]) columns << m_names.at(int(i));
    if (columns.isEmpty()) return;
    if (learned.size() >= kLearnedLimit && !learned.contains(m_sql)) learned.clear();
    learned.insert(m_sql, LearnedFields{m_db.get(), columns, m_keys.size()});
}

void Recordset::readColumns()
{
    // The columns, from the statement itself (not run).
    const auto full = m_db->cached(m_sql);
    const int n = sqlite3_column_count(full.get());
    auto* memo = shared<Cell>();
    if (memo) {
        const auto it = memo->columns.constFind(m_sql);
        bool same = it != memo->columns.constEnd() && it->hidden == m_hidden && int(it->spelled.size()) == n;
        for (int i = 0; i < n && same; ++i) same = it->spelled[size_t(i)] == sqlite3_column_name(full.get(), i);
        if (same) {
            m_names = it->names;
            m_nameIndex = it->index;
            return;
        }
    }
    StatementColumns columns;
    columns.hidden = m_hidden;
    for (int i = 0; i < n; ++i) {
        columns.spelled.emplace_back(sqlite3_column_name(full.get(), i));
        columns.names << QString::fromUtf8(columns.spelled.back());
    }
    auto index = std::make_shared<std::unordered_multimap<size_t, int>>();
    for (int i = 0; i < columns.names.size(); ++i) {
        const QString& name = columns.names.at(i);
        if (m_hidden.contains(name)) continue;
        const size_t hash = foldedHash(name);
        const auto [first, last] = index->equal_range(hash);
        const bool named = std::any_of(first, last, [&](const auto& entry) {
            return columns.names.at(entry.second).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!named) index->emplace(hash, i);  // the first of a name
    }
    columns.index = std::move(index);
    m_names = columns.names;
    m_nameIndex = columns.index;
    if (!memo) return;
    if (memo->columns.size() >= kColumnsLimit && !memo->columns.contains(m_sql)) memo->columns.clear();
    memo->columns.insert(m_sql, std::move(columns));
}

bool Recordset::bof() const { return m_keys.empty() || m_pos < 0; }
bool Recordset::eof() const { return m_keys.empty() || m_pos >= int(m_keys.size()); }

int Recordset::absolutePosition() const { return (bof() || eof()) ? -1 : m_pos; }

void Recordset::setAbsolutePosition(int position)
{
    if (position < 0 || position >= int(m_keys.size()))
        throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    m_pos = position;
    m_afterDelete = false;
}

void Recordset::moveFirst()
{
    if (m_keys.empty()) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    m_pos = 0;
    m_afterDelete = false;
}

void Recordset::moveLast()
{
    if (m_keys.empty()) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    m_pos = int(m_keys.size()) - 1;
    m_afterDelete = false;
}

void Recordset::moveNext()
{
    if (m_afterDelete) {  // the row after the deleted one is already here
        m_afterDelete = false;
        return;
    }
    if (eof()) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    ++m_pos;
}

void Recordset::movePrevious()
{
    if (bof()) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    m_afterDelete = false;
    --m_pos;
}

Recordset::Bookmark Recordset::bookmark() const
{
    if (bof() || eof() || m_afterDelete) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    return m_keys[size_t(m_pos)];
}

void Recordset::setBookmark(Bookmark bookmark)
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), bookmark);
    if (it == m_keys.end()) throw DbError(errGeneric, QStringLiteral("Not a valid bookmark."));
    m_pos = int(it - m_keys.begin());
    m_afterDelete = false;
}

int Recordset::find(const QString& criteria, const QVariantList& params, int from, int step)
{
    std::unordered_set<qint64> matches;
    {
        const QString sql = QStringLiteral("SELECT %1 FROM (%2) WHERE (%3)")
                                .arg(Database::quoteName(m_keyColumn), m_unorderedSql, criteria);
        const auto stmt = m_db->cached(sql);
        m_db->bindAll(stmt.get(), m_params + params);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) matches.insert(sqlite3_column_int64(stmt.get(), 0));
        if (rc != SQLITE_DONE) m_db->fail(rc, sql);
    }
    for (int i = from; i >= 0 && i < int(m_keys.size()); i += step) {
        if (matches.count(m_keys[size_t(i)])) {
            m_pos = i;
            m_afterDelete = false;
            m_noMatch = false;
            return i;
        }
    }
    m_noMatch = true;
    return -1;
}

bool Recordset::findFirst(const QString& criteria, const QVariantList& params) { return find(criteria, params, 0, 1) >= 0; }
bool Recordset::findLast(const QString& criteria, const QVariantList& params)
{
    return find(criteria, params, int(m_keys.size()) - 1, -1) >= 0;
}
bool Recordset::findNext(const QString& criteria, const QVariantList& params)
{
    return find(criteria, params, m_afterDelete ? m_pos : m_pos + 1, 1) >= 0;
}
bool Recordset::findPrevious(const QString& criteria, const QVariantList& params) { return find(criteria, params, m_pos - 1, -1) >= 0; }

QStringList Recordset::fieldNames() const
{
    QStringList names;
    for (const QString& n : m_names)
        if (!m_hidden.contains(n)) names << n;
    return names;
}

int Recordset::columnIndex(const QString& name) const
{
    // A caller reads the same few fields row after row through the same
    // strings, which are then found by where their text lies, without
    // hashing or comparing them. Each entry holds the name, so its text
    // cannot be freed and another put in its place meanwhile.
    for (const NameLookup& lookup : m_lookups)
        if (lookup.name.constData() == name.constData() && lookup.name.size() == name.size() && lookup.index >= 0)
            return lookup.index;
    const auto [first, last] = m_nameIndex->equal_range(foldedHash(name));
    for (auto it = first; it != last; ++it) {
        if (m_names.at(it->second).compare(name, Qt::CaseInsensitive) == 0) {
            NameLookup& lookup = m_lookups[m_nextLookup++ % m_lookups.size()];
            lookup.name = name;
            lookup.index = it->second;
            return it->second;
        }
    }
    return -1;
}

bool Recordset::hasField(const QString& name) const { return columnIndex(name) >= 0; }

int Recordset::heldOffset(int column) const
{
    const int offset = m_pos - m_windowFirst;
    return m_cacheValid && offset >= 0 && offset < m_windowCount && m_windowSlot[size_t(column)] >= 0 ? offset : -1;
}

void Recordset::ensureCurrent() const
{
    if (bof() || eof() || m_afterDelete) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
}

QVariant Recordset::currentValue(int column) const
{
    ensureCurrent();
    if (m_materialized) return m_rows[size_t(m_pos)].at(column);
    const qint64 changes = sqlite3_total_changes64(m_db->handle());
    if (m_windowChanges != changes) m_cacheValid = false;
    if (m_fullRowChanges != changes) m_fullRowPos = -1;
    const auto deleted = [] { return DbError(errRecordDeleted, QStringLiteral("Record is deleted.")); };
    const auto fromWindow = [&]() -> QVariant {
        const size_t offset = size_t(m_pos - m_windowFirst);
        if (!m_windowFound[offset]) throw deleted();
        return cellValue(offset, m_windowSlot[size_t(column)]);
    };
    const auto fromFullRow = [&]() -> QVariant {
        m_wanted[size_t(column)] = 1;
        if (m_fullRow.isEmpty()) throw deleted();
        return m_fullRow.at(column);
    };

    if (m_cacheValid && m_runVersion >= 0 && m_pos >= m_windowFirst && m_pos < m_windowFirst + m_windowCount) {
        // Rows of a pass are read again, by key, once another program has
        // changed the file since; checked once per stretch of rows.
        // A row reached a while after the file was last looked at (a user
        // moving from row to row) is checked as well, so that it shows what
        // another program stored meanwhile.
        const int offset = m_pos - m_windowFirst;
        const bool newStretch = offset < m_runChecked.start || offset >= m_runChecked.end;
        const bool newRow = m_pos != m_runCheckedRow;
        if (newStretch || (newRow && coarseMilliseconds() - m_runCheckedAt >= kLookAgainMs)) {
            if (dataVersion(*m_db) != m_runVersion) {
                m_cacheValid = false;
            } else {
                const auto [start, end] = runStretch(offset);
                m_runChecked = {start, end};
                m_runCheckedAt = coarseMilliseconds();
            }
        }
        m_runCheckedRow = m_pos;
    }
    if (heldOffset(column) >= 0) {
        if (m_pos > 0 && m_runVersion >= 0) m_walked = true;
        return fromWindow();
    }
    if (m_fullRowPos == m_pos) return fromFullRow();
    if (!m_wanted[size_t(column)]) {
        // A field read the first time: the row is read whole, so that the
        // other fields a caller reads now come at once; from now on the field
        // is read with the others.
        fetchFullRow();
        return fromFullRow();
    }
    // Walking on from the rows read reads more rows at once; a jump reads one.
    int first = m_windowFirst, count = m_windowCount;
    if (!m_cacheValid) {
        first = m_fullRowPos;
        count = m_fullRowPos >= 0 ? 1 : 0;
    }
    const bool forward = count > 0 && m_pos == first + count;
    const bool backward = count > 0 && m_pos == first - 1;
    // A walk onwards reads on in passes of the statement in its own order,
    // which costs SQLite far less than finding each row by its key; a pass
    // steps over the rows before it, so it is taken when those are not more
    // than the rows left.
    if (forward && !m_runRefused && m_pos <= int(m_keys.size()) - m_pos) {
        fetchRun(m_pos, std::max(kFirstRunRows, count * 4));
        if (m_cacheValid && m_windowCount > 0) return fromWindow();
    }
    const int size = forward || backward ? std::min(count * 4, kLargestWindow) : 1;
    fetchWindow(backward ? std::max(0, m_pos - size + 1) : m_pos, size);
    return fromWindow();
}

// The statement in its own order, with the key and the columns read: as
// many rows as the first parameter after the statement's own says, from the
// place the second says.
QString Recordset::runSelect() const
{
    return QStringLiteral("SELECT ") + m_windowSelect + QStringLiteral(" FROM (") + m_sql
        + QStringLiteral(") AS s LIMIT ? OFFSET ?");
}

void Recordset::chooseWindowColumns() const
{
    // The columns read: those the caller has read so far. Their statements
    // are made again only when a field is read the first time.
    std::vector<int> columns;
    for (int i = 0; i < m_names.size(); ++i)
        if (m_wanted[size_t(i)]) columns.push_back(i);
    if (columns == m_windowColumns && m_windowSlot.size() == size_t(m_names.size())) return;
    m_windowColumns = std::move(columns);
    m_windowSlot.assign(size_t(m_names.size()), -1);
    m_windowSource.assign(m_windowColumns.size(), 0);
    QStringList select{QStringLiteral("s.") + Database::quoteName(m_names.at(m_keyIndex))};
    for (size_t slot = 0; slot < m_windowColumns.size(); ++slot) {
        const int i = m_windowColumns[slot];
        m_windowSlot[size_t(i)] = int(slot);
        if (i == m_keyIndex) continue;  // the key, read first anyway
        // By name, which SQLite reads as the first column of the name, as value() does.
        m_windowSource[slot] = int(select.size());
        select << QStringLiteral("s.") + Database::quoteName(m_names.at(i));
    }
    m_windowSelect = select.join(QStringLiteral(", "));
    m_windowSql.clear();
    m_runSql.clear();
    m_cacheValid = false;
}

void Recordset::storeRow(sqlite3_stmt* stmt, size_t offset) const
{
    const size_t width = m_windowColumns.size();
    Cell* cell = m_cells.data() + offset * width;
    for (size_t c = 0; c < width; ++c, ++cell) {
        // The column's value once, then its parts: fewer calls into SQLite.
        sqlite3_value* value = sqlite3_column_value(stmt, m_windowSource[c]);
        cell->type = sqlite3_value_type(value);
        cell->size = 0;
        switch (cell->type) {
        case SQLITE_INTEGER: cell->number = sqlite3_value_int64(value); break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(value);
            std::memcpy(&cell->number, &d, sizeof d);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const auto* data = cell->type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(value))
                                                         : static_cast<const char*>(sqlite3_value_blob(value));
            cell->size = sqlite3_value_bytes(value);
            // A text the column held in the row stored before is kept once
            // (a project's name on each of its plots, a code repeated).
            Text& last = m_texts[c];
            if (cell->type == SQLITE_TEXT && last.size == cell->size && last.offset >= 0
                && (cell->size == 0
                    || (m_bytes[size_t(last.offset + cell->size - 1)] == data[cell->size - 1]
                        && std::memcmp(m_bytes.data() + last.offset, data, size_t(cell->size)) == 0))) {
                cell->number = last.offset;
                break;
            }
            cell->number = qint64(m_bytes.size());
            if (cell->size > 0) m_bytes.append(data, size_t(cell->size));
            if (cell->type == SQLITE_TEXT) {
                last.offset = cell->number;
                last.size = cell->size;
                last.read.reset();
            }
            break;
        }
        default: cell->number = 0; break;
        }
    }
}

// The value as columnValue() gives it.
QVariant Recordset::cellValue(size_t offset, int slot) const
{
    const Cell& cell = m_cells[offset * m_windowColumns.size() + size_t(slot)];
    switch (cell.type) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(cell.number));
    case SQLITE_FLOAT: {
        double d;
        std::memcpy(&d, &cell.number, sizeof d);
        return QVariant(d);
    }
    case SQLITE_TEXT: {
        // A text kept once is made into a string once.
        Text& text = m_texts[size_t(slot)];
        if (text.offset == cell.number && text.size == cell.size) {
            if (!text.read) text.read = QString::fromUtf8(m_bytes.data() + cell.number, cell.size);
            return QVariant(*text.read);
        }
        return QVariant(QString::fromUtf8(m_bytes.data() + cell.number, cell.size));
    }
    case SQLITE_BLOB: return QVariant(cell.size > 0 ? QByteArray(m_bytes.data() + cell.number, cell.size) : QByteArray());
    default: return QVariant();
    }
}

void Recordset::fetchWindow(int first, int size) const
{
    // The statement reads `size` keys; near the end the rest are Null.
    const int count = std::min(size, int(m_keys.size()) - first);
    chooseWindowColumns();
    const size_t width = m_windowColumns.size();
    m_cells.assign(size_t(count) * width, Cell());
    m_bytes.clear();
    m_texts.assign(width, Text());
    m_windowFound.assign(size_t(count), 0);
    m_cacheValid = false;

    // Each row is found by its key through the key's own index; only the
    // columns named are read. A list of keys, not a join with a table of
    // them, which would have SQLite build a filter over the whole table for
    // every window once the file has statistics.
    QString& sql = m_windowSql[size];
    if (sql.isEmpty()) {
        sql = QStringLiteral("SELECT ") + m_windowSelect + QStringLiteral(" FROM (") + m_unorderedSql
            + QStringLiteral(") AS s WHERE s.") + Database::quoteName(m_keyColumn) + QStringLiteral(" IN (")
            + keyMarks(size) + QLatin1Char(')');
    }
    const auto stmt = m_db->cached(sql);
    if (sqlite3_bind_parameter_count(stmt.get()) != m_params.size() + size)
        throw DbError(errGeneric, QStringLiteral("%1 values given for %2 parameters.")
                                      .arg(m_params.size() + size)
                                      .arg(sqlite3_bind_parameter_count(stmt.get())));
    for (int i = 0; i < m_params.size(); ++i) m_db->bind(stmt.get(), i + 1, m_params.at(i));
    for (int i = 0; i < count; ++i) {
        const int rc = sqlite3_bind_int64(stmt.get(), int(m_params.size()) + i + 1, m_keys[size_t(first + i)]);
        if (rc != SQLITE_OK) m_db->fail(rc, sql);
    }
    // Where each key stands in the window (the first place of a key that
    // stands twice; the others take its values after).
    std::unordered_map<qint64, int> offsetOf;
    offsetOf.reserve(size_t(count));
    for (int i = 0; i < count; ++i) offsetOf.emplace(m_keys[size_t(first + i)], i);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto it = offsetOf.find(sqlite3_column_int64(stmt.get(), 0));
        if (it == offsetOf.end()) continue;
        const int offset = it->second;
        if (m_windowFound[size_t(offset)]) continue;  // a second row of one key
        m_windowFound[size_t(offset)] = 1;
        storeRow(stmt.get(), size_t(offset));
    }
    if (rc != SQLITE_DONE) m_db->fail(rc, sql);
    for (int i = 0; i < count; ++i) {
        const int offset = offsetOf.at(m_keys[size_t(first + i)]);
        if (offset == i || !m_windowFound[size_t(offset)]) continue;
        m_windowFound[size_t(i)] = 1;
        std::copy_n(m_cells.begin() + qsizetype(size_t(offset) * width), width, m_cells.begin() + qsizetype(size_t(i) * width));
    }
    m_windowFirst = first;
    m_windowCount = count;
    m_windowChanges = sqlite3_total_changes64(m_db->handle());
    m_runVersion = -1;
    m_cacheValid = true;
}

void Recordset::fetchRun(int first, int rows) const
{
    m_walked = true;
    chooseWindowColumns();
    const size_t width = m_windowColumns.size();
    m_cells.clear();
    m_bytes.clear();
    m_texts.assign(width, Text());
    m_windowFound.clear();
    m_cacheValid = false;
    if (m_runSql.isEmpty()) m_runSql = runSelect();
    // Taken before the rows: a commit between the two is seen as a change.
    const qint64 version = dataVersion(*m_db);
    const auto stmt = m_db->cached(m_runSql);
    const int total = int(m_keys.size());
    const size_t rowsWanted = size_t(std::clamp(std::min(rows, kLargestRunRows), 1, std::max(1, total - first)));
    const size_t rowsHeld = std::min(rowsWanted, std::max<size_t>(1, kLargestRun / (std::max<size_t>(width, 1) * sizeof(Cell))));
    m_db->bindAll(stmt.get(), m_params + QVariantList{qint64(rowsHeld), qint64(first)});
    if (auto* memo = shared<Cell>()) {
        lendSpare(m_cells, memo->spare.cells, rowsHeld * width);
        lendSpare(m_bytes, memo->spare.bytes, rowsHeld * width * 8);
    }
    m_cells.resize(rowsHeld * width);
    m_bytes.reserve(std::min(rowsHeld * width * 8, kLargestRun));
    m_windowFound.assign(rowsHeld, 1);
    size_t stored = 0;
    int row = first;
    int rc = SQLITE_ROW;
    while (row < total && stored < rowsHeld && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        // The rows follow the keys read unless the table was changed
        // elsewhere meanwhile; then the rows are found by key from here on.
        if (sqlite3_column_int64(stmt.get(), 0) != m_keys[size_t(row)]) {
            m_runRefused = true;
            break;
        }
        if (stored * width * sizeof(Cell) + m_bytes.size() >= kLargestRun) break;
        storeRow(stmt.get(), stored++);
        ++row;
    }
    sqlite3_reset(stmt.get());
    m_cells.resize(stored * width);
    m_windowFound.resize(stored);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) m_db->fail(rc, m_runSql);
    holdPass(first, version);
}

void Recordset::fetchFullRow() const
{
    const QString sql = QStringLiteral("SELECT s.* FROM (%1) AS s WHERE s.%2 = ?")
                            .arg(m_unorderedSql, Database::quoteName(m_keyColumn));
    const auto stmt = m_db->cached(sql);
    m_db->bindAll(stmt.get(), m_params + QVariantList{QVariant(m_keys[size_t(m_pos)])});
    m_fullRow.clear();
    m_fullRowPos = -1;
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        const int n = std::min<int>(sqlite3_column_count(stmt.get()), int(m_names.size()));
        m_fullRow.reserve(n);
        for (int i = 0; i < n; ++i) m_fullRow.append(columnValue(stmt.get(), i));
    } else if (rc != SQLITE_DONE) {
        m_db->fail(rc, sql);
    }
    m_fullRowPos = m_pos;
    m_fullRowChanges = sqlite3_total_changes64(m_db->handle());
}

QVariant Recordset::value(const QString& name) const
{
    const int index = columnIndex(name);
    if (index < 0) throw DbError(errUnknownField, QStringLiteral("Item not found in this collection. (%1)").arg(name));
    if (m_mode == Mode::None && m_cacheValid && !m_afterDelete) {
        // The usual case of a walk: the row is among the rows read, which
        // nothing has changed since, and the field was read with them.
        const int offset = heldOffset(index);
        if (offset >= 0 && m_windowFound[size_t(offset)] && (m_runVersion < 0 || m_pos == m_runCheckedRow)
            && m_windowChanges == sqlite3_total_changes64(m_db->handle())) {
            if (m_pos > 0 && m_runVersion >= 0) m_walked = true;
            return cellValue(size_t(offset), m_windowSlot[size_t(index)]);
        }
    }
    if (m_mode != Mode::None) {
        for (const auto& [column, v] : m_buffer)
            if (column.compare(name, Qt::CaseInsensitive) == 0) return v;
        if (m_mode == Mode::AddNew) {
            const auto info = fieldInfo(name);
            return info && !info->defaultValue.isEmpty() ? QVariant(info->defaultValue) : QVariant();
        }
    }
    return currentValue(index);
}

std::optional<FieldInfo> Recordset::fieldInfo(const QString& name) const
{
    if (!m_fieldInfoLoaded) {
        m_fieldInfo.assign(size_t(m_names.size()), std::nullopt);
        const auto stmt = m_db->cached(m_sql);
        for (int i = 0; i < m_names.size() && i < sqlite3_column_count(stmt.get()); ++i) {
            const char* table = sqlite3_column_table_name(stmt.get(), i);
            const char* origin = sqlite3_column_origin_name(stmt.get(), i);
            if (!table || !origin) continue;
            try {
                m_fieldInfo[size_t(i)] = m_db->field(QString::fromUtf8(table), QString::fromUtf8(origin));
            } catch (const DbError&) {
            }
        }
        m_fieldInfoLoaded = true;
    }
    const int index = columnIndex(name);
    if (index < 0) return std::nullopt;
    return m_fieldInfo[size_t(index)];
}

const FieldInfo& Recordset::baseField(const QString& name) const
{
    if (m_baseFields.empty()) m_baseFields = m_db->fields(m_baseTable);
    for (const FieldInfo& f : m_baseFields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
    throw DbError(errNotUpdatable, QStringLiteral("Field '%1' is not updatable.").arg(name));
}

void Recordset::edit()
{
    if (!updatable()) throw DbError(errNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
    if (!m_materialized) m_wanted[size_t(m_keyIndex)] = 1;
    currentValue(m_keyIndex);  // the row is still there
    m_mode = Mode::Edit;
    m_buffer.clear();
}

void Recordset::addNew()
{
    if (!updatable()) throw DbError(errNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
    m_mode = Mode::AddNew;
    m_buffer.clear();
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    if (m_mode == Mode::None) throw DbError(errUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (columnIndex(name) < 0 && m_mode == Mode::Edit)
        throw DbError(errUnknownField, QStringLiteral("Item not found in this collection. (%1)").arg(name));
    const FieldInfo& f = baseField(name);
    if (f.autoIncrement) throw DbError(errNotUpdatable, QStringLiteral("Field '%1' is not updatable.").arg(f.name));
    QVariant stored = coerceForField(f.name, f.declared(), value);
    for (auto& [column, v] : m_buffer) {
        if (column == f.name) { v = stored; return; }
    }
    m_buffer.emplace_back(f.name, stored);
}

QString Recordset::keyWhere() const { return QStringLiteral("%1 = ?").arg(Database::quoteName(m_baseKeyColumn)); }

void Recordset::update()
{
    if (m_mode == Mode::None) throw DbError(errUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const QString table = Database::quoteName(m_baseTable);
    QVariantList values;
    QStringList columns;
    for (const auto& [column, v] : m_buffer) {
        columns << Database::quoteName(column);
        values << v;
    }
    if (m_mode == Mode::Edit) {
        const qint64 key = m_keys[size_t(m_pos)];
        if (!columns.isEmpty()) {
            QStringList sets;
            for (const QString& c : columns) sets << c + QStringLiteral(" = ?");
            const int changed = m_db->execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), keyWhere()), values << key);
            if (changed == 0) throw DbError(errRecordDeleted, QStringLiteral("Record is deleted."));
        }
        m_lastModified = key;
    } else {
        if (columns.isEmpty()) {
            m_db->execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
            m_db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          values);
        }
        m_lastModified = m_db->lastInsertId();
        m_keys.push_back(m_lastModified);
    }
    m_mode = Mode::None;
    m_buffer.clear();
    refresh();
}

void Recordset::cancelUpdate()
{
    m_mode = Mode::None;
    m_buffer.clear();
}

void Recordset::writeField(const QString& name, const QVariant& value)
{
    edit();
    try {
        setValue(name, value);
        update();
    } catch (...) {
        cancelUpdate();
        throw;
    }
}

void Recordset::remove()
{
    if (!updatable()) throw DbError(errNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
    if (bof() || eof() || m_afterDelete) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    const qint64 key = m_keys[size_t(m_pos)];
    m_db->execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Database::quoteName(m_baseTable), keyWhere()), {key});
    m_keys.erase(m_keys.begin() + m_pos);
    m_afterDelete = true;
    refresh();  // the positions after it moved up
    m_mode = Mode::None;
    m_buffer.clear();
}

void Recordset::requery()
{
    rememberFields();
    loadKeys();
}

}  // namespace kalto::db
