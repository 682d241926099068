#pragma once
// Recordsets over a table or any SELECT. A recordset with a key keeps the
// ordered keys in memory (opening reads only the keys) and reads rows only
// when they are needed: one row by key after a jump; a caller walking on
// gets the next rows from passes of the statement in its own order, the
// first a screen's worth and each next one larger (up to a bound), or
// windows of rows by key when a pass would step over more rows than are
// left or when walking back. Of a row only the
// fields the caller has read from the recordset are read and converted.
// Writes go to the base table by key and name only the columns that
// changed, so two windows working on one row do not undo each other's
// writes.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kalto::db {

struct RecordsetOptions {
    QString baseTable;   // the table that edits write to; empty: read-only
    QString keyColumn;   // the base table's key as named in the SELECT; empty: the table's primary key
    bool readOnly = false;
};

class Recordset {
public:
    using Bookmark = qint64;

    // Every row of a table in key order (rowid order when it has no key); updatable.
    static std::shared_ptr<Recordset> openTable(const DatabasePtr& db, const QString& table);
    // A SELECT whose rows come from baseTable (joins allowed); updatable through baseTable.
    static std::shared_ptr<Recordset> open(const DatabasePtr& db, const QString& sql, const QVariantList& params,
                                           const RecordsetOptions& options);
    // A read-only copy of any SELECT's rows (aggregates, unions ...).
    static std::shared_ptr<Recordset> snapshot(const DatabasePtr& db, const QString& sql, const QVariantList& params = {});

    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    const DatabasePtr& database() const { return m_db; }

    // Position.
    bool bof() const;
    bool eof() const;
    int recordCount() const { return int(m_keys.size()); }
    int absolutePosition() const;   // 0-based; -1 at BOF/EOF
    void setAbsolutePosition(int position);
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    Bookmark bookmark() const;      // the current row's key
    void setBookmark(Bookmark bookmark);
    Bookmark lastModified() const { return m_lastModified; }

    // Finding: criteria is an SQL condition over the recordset's columns with
    // '?' placeholders, e.g. findFirst("PlotNumber = ?", {text}).
    bool findFirst(const QString& criteria, const QVariantList& params = {});
    bool findNext(const QString& criteria, const QVariantList& params = {});
    bool findLast(const QString& criteria, const QVariantList& params = {});
    bool findPrevious(const QString& criteria, const QVariantList& params = {});
    bool noMatch() const { return m_noMatch; }

    // Fields, by name without regard to case. Null is an invalid QVariant.
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;
    QVariant value(const QString& name) const;
    QVariant operator[](const QString& name) const { return value(name); }
    // The column's metadata in its table (type, size, rule, default); none for expressions.
    std::optional<FieldInfo> fieldInfo(const QString& name) const;

    // Editing, as the old engine did it: edit() or addNew(), setValue(), update().
    bool updatable() const { return !m_readOnly && !m_baseTable.isEmpty(); }
    void edit();
    void addNew();
    void setValue(const QString& name, const QVariant& value);
    void update();
    void cancelUpdate();
    bool editing() const { return m_mode != Mode::None; }
    // edit(), setValue(), update() in one call.
    void writeField(const QString& name, const QVariant& value);
    void remove();  // deletes the current row

    // Reads the keys again and moves to the first row.
    void requery();
    // Drops the rows read so that the next read sees the table.
    void refresh()
    {
        m_cacheValid = false;
        m_fullRowPos = -1;
    }

private:
    enum class Mode { None, Edit, AddNew };
    Recordset(DatabasePtr db, QString sql, QVariantList params);
    void loadKeys();
    // Marks the fields the last recordset over the statement read as wanted
    // (they come with the first rows read) and makes room for its keys.
    void wantLearnedFields();
    void rememberFields() const;
    void readColumns();
    void ensureCurrent() const;
    QVariant currentValue(int column) const;
    void chooseWindowColumns() const;
    QString runSelect() const;
    // The current row's place among the rows held, when they hold the column; -1 otherwise.
    int heldOffset(int column) const;
    void fetchWindow(int first, int count) const;
    // A pass of the statement holding up to `rows` rows from position `first`.
    void fetchRun(int first, int rows) const;
    // The rows just stored, from position `first`, as a pass read at `version`.
    void holdPass(int first, qint64 version) const;
    void storeRow(sqlite3_stmt* stmt, size_t offset) const;
    QVariant cellValue(size_t offset, int column) const;
    void fetchFullRow() const;
    int columnIndex(const QString& name) const;  // -1 when unknown
    int find(const QString& criteria, const QVariantList& params, int from, int step);
    const FieldInfo& baseField(const QString& name) const;
    QString keyWhere() const;

    DatabasePtr m_db;
    QString m_sql;            // the SELECT as given
    QString m_unorderedSql;   // without its top-level ORDER BY, for lookups by key
    QVariantList m_params;
    QString m_baseTable;
    QString m_keyColumn;      // as named in the SELECT
    QString m_baseKeyColumn;  // as named in the base table ("rowid" for a table without key)
    bool m_readOnly = false;
    bool m_materialized = false;
    QStringList m_hidden;     // helper columns not shown as fields

    std::vector<qint64> m_keys;
    std::vector<QVariantList> m_rows;  // materialized snapshots only
    int m_pos = 0;
    bool m_afterDelete = false;
    bool m_noMatch = false;
    Bookmark m_lastModified = 0;

    QStringList m_names;
    std::shared_ptr<const std::unordered_multimap<size_t, int>> m_nameIndex;  // case-folded name's hash -> first visible column
    struct NameLookup {
        QString name;  // as the caller gave it
        int index = -1;
    };
    mutable std::array<NameLookup, 8> m_lookups;  // the names read last
    mutable size_t m_nextLookup = 0;
    mutable std::vector<std::optional<FieldInfo>> m_fieldInfo;
    mutable bool m_fieldInfoLoaded = false;

    // The rows read: positions [m_windowFirst, m_windowFirst + m_windowCount)
    // of m_keys with the fields the caller has read so far (a row missing
    // from the table has none), and the current row whole when a field was
    // read the first time on it. Any change through the connection makes
    // both stale. The values are kept as SQLite gives them (numbers, and
    // text and blobs as bytes) and made into a QVariant only when read.
    struct Cell {
        qint64 number = 0;  // the integer, the double's bits, or the bytes' place in m_bytes
        int size = 0;       // bytes of text or blob
        int type = 0;       // SQLite's type; 0 is Null
    };
    int m_keyIndex = -1;                      // the key's column
    mutable std::vector<char> m_wanted;       // per column: read by the caller
    mutable std::vector<int> m_windowColumns;
    mutable std::vector<int> m_windowSlot;    // per column: its place in a window row, -1 when not read
    mutable std::vector<int> m_windowSource;  // per place: the statement's column it is read from
    mutable QString m_windowSelect;           // the columns read, as the window's statements name them
    mutable std::unordered_map<int, QString> m_windowSql;  // by window size
    mutable QString m_runSql;                 // the statement in its own order, with the columns read
    mutable std::vector<Cell> m_cells;        // the window's rows, m_windowColumns.size() cells each
    mutable std::string m_bytes;              // the cells' text and blobs
    // Per column read: the text stored last (a text equal to it is not
    // stored again) and the string made of it.
    struct Text {
        qint64 offset = -1;
        int size = 0;
        std::optional<QString> read;
    };
    mutable std::vector<Text> m_texts;
    mutable bool m_runRefused = false;        // the statement's rows no longer follow the keys read
    mutable bool m_walked = false;            // read on past the first row in a pass
    int m_learnedColumns = -1;                // the fields read at opening with the keys; -1: none
    // When the rows read are a pass of the statement: the file's change
    // counter (another program's commits change it) when they were read, -1 when they
    // are a window read by key; and the stretch of them last checked against it.
    mutable qint64 m_runVersion = -1;
    struct Stretch {
        int start = 0;
        int end = 0;
    };
    mutable Stretch m_runChecked;
    mutable qint64 m_runCheckedAt = 0;        // when, on a coarse clock in milliseconds
    mutable int m_runCheckedRow = -1;         // the row read last that was checked
    mutable std::vector<char> m_windowFound;
    mutable int m_windowFirst = 0;
    mutable int m_windowCount = 0;
    mutable bool m_cacheValid = false;
    mutable qint64 m_windowChanges = -1;
    mutable QVariantList m_fullRow;           // empty when the row was not found
    mutable int m_fullRowPos = -1;            // -1: none
    mutable qint64 m_fullRowChanges = -1;

    Mode m_mode = Mode::None;
    std::vector<std::pair<QString, QVariant>> m_buffer;  // column as named in the base table, value
    mutable std::vector<FieldInfo> m_baseFields;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

}  // namespace kalto::db
