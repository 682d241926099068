#include "platform/db/Recordset.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>
#include <unordered_set>

namespace kalto::db {

namespace {

const QString kRowidAlias = QStringLiteral("__rowid");
const QString kRowNumber = QStringLiteral("__rn");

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
        if (sql.mid(i, 5).compare(u"ORDER", Qt::CaseInsensitive) == 0) {
            int j = i + 5;
            while (j < sql.size() && sql.at(j).isSpace()) ++j;
            if (j > i + 5 && sql.mid(j, 2).compare(u"BY", Qt::CaseInsensitive) == 0) { orderAt = i; limitAfter = false; }
        } else if (orderAt >= 0 && sql.mid(i, 5).compare(u"LIMIT", Qt::CaseInsensitive) == 0) {
            limitAfter = true;
        }
    }
    if (orderAt < 0 || limitAfter) return sql;
    return sql.left(orderAt).trimmed();
}

}  // namespace

Recordset::Recordset(DatabasePtr db, QString sql, QVariantList params)
    : m_db(std::move(db)), m_sql(std::move(sql)), m_params(std::move(params))
{
    m_unorderedSql = withoutTopLevelOrderBy(m_sql);
}

Recordset::~Recordset() = default;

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
    const auto fields = db->fields(options.baseTable);
    rs->m_baseTable = fields.empty() ? options.baseTable : fields.front().table;
    rs->m_readOnly = options.readOnly;
    QString key = options.keyColumn;
    if (key.isEmpty()) {
        for (const FieldInfo& f : fields)
            if (f.primaryKey) key = f.name;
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
    auto stmt = m_db->prepare(m_sql);
    m_db->bindAll(stmt.get(), m_params);
    const int n = sqlite3_column_count(stmt.get());
    m_names.clear();
    int keyIndex = -1;
    for (int i = 0; i < n; ++i) {
        m_names << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
        if (keyIndex < 0 && m_names.last().compare(m_keyColumn, Qt::CaseInsensitive) == 0) keyIndex = i;
    }
    if (keyIndex < 0)
        throw DbError(errUnknownField, QStringLiteral("The key '%1' is not a column of the query.").arg(m_keyColumn));
    m_keys.clear();
    m_rows.clear();
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        m_keys.push_back(sqlite3_column_int64(stmt.get(), keyIndex));
        if (m_materialized) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) row.append(columnValue(stmt.get(), i));
            m_rows.push_back(std::move(row));
        }
    }
    if (rc != SQLITE_DONE) m_db->fail(rc, m_sql);
    m_pos = 0;
    m_afterDelete = false;
    m_cacheValid = false;
    m_fieldInfoLoaded = false;
    m_mode = Mode::None;
    m_buffer.clear();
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
        auto stmt = m_db->prepare(sql);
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
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0 && !m_hidden.contains(m_names.at(i))) return i;
    return -1;
}

bool Recordset::hasField(const QString& name) const { return columnIndex(name) >= 0; }

void Recordset::ensureCurrent() const
{
    if (bof() || eof() || m_afterDelete) throw DbError(errNoCurrentRecord, QStringLiteral("No current record."));
    const qint64 key = m_keys[size_t(m_pos)];
    if (m_materialized) return;
    const qint64 changes = sqlite3_total_changes64(m_db->handle());
    if (m_cacheValid && m_cacheKey == key && m_cacheChanges == changes) return;
    fetchCurrent();
    m_cacheKey = key;
    m_cacheChanges = changes;
    m_cacheValid = true;
}

void Recordset::fetchCurrent() const
{
    if (!m_fetch) {
        const QString sql = m_baseKeyColumn == u"rowid"
            ? QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid = ?").arg(kRowidAlias, Database::quoteName(m_baseTable))
            : QStringLiteral("SELECT * FROM (%1) WHERE %2 = ?").arg(m_unorderedSql, Database::quoteName(m_keyColumn));
        m_fetch = m_db->prepare(sql);
    }
    sqlite3_stmt* stmt = m_fetch.get();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const bool plainTable = m_baseKeyColumn == u"rowid";
    QVariantList params = plainTable ? QVariantList() : m_params;
    params << QVariant(m_keys[size_t(m_pos)]);
    m_db->bindAll(stmt, params);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt);
        throw DbError(errRecordDeleted, QStringLiteral("Record is deleted."));
    }
    if (rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        m_db->fail(rc);
    }
    const int n = std::min<int>(sqlite3_column_count(stmt), int(m_names.size()));
    m_current.clear();
    for (int i = 0; i < n; ++i) m_current.append(columnValue(stmt, i));
    sqlite3_reset(stmt);
}

QVariant Recordset::value(const QString& name) const
{
    const int index = columnIndex(name);
    if (index < 0) throw DbError(errUnknownField, QStringLiteral("Item not found in this collection. (%1)").arg(name));
    if (m_mode != Mode::None) {
        for (const auto& [column, v] : m_buffer)
            if (column.compare(name, Qt::CaseInsensitive) == 0) return v;
        if (m_mode == Mode::AddNew) {
            const auto info = fieldInfo(name);
            return info && !info->defaultValue.isEmpty() ? QVariant(info->defaultValue) : QVariant();
        }
    }
    ensureCurrent();
    if (m_materialized) return m_rows[size_t(m_pos)].at(index);
    return index < m_current.size() ? m_current.at(index) : QVariant();
}

std::optional<FieldInfo> Recordset::fieldInfo(const QString& name) const
{
    if (!m_fieldInfoLoaded) {
        m_fieldInfo.assign(size_t(m_names.size()), std::nullopt);
        auto stmt = m_db->prepare(m_sql);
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
    ensureCurrent();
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
    m_cacheValid = false;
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
    m_cacheValid = false;
    m_mode = Mode::None;
    m_buffer.clear();
}

void Recordset::requery() { loadKeys(); }

}  // namespace kalto::db
