#pragma once
// Our database engine layer on SQLite: one connection per file, bound
// parameters only, nested transactions, field metadata, saved queries and
// table definitions. Every user database reaches the installation's system
// tables through an ATTACH of "system.mdb" under the schema name "sys".

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kalto::db {

struct FieldInfo {
    QString name;            // as spelled in the table
    QString table;           // owning table, as spelled
    QString declaredType;
    int type = dbText;       // engine type code
    int size = 0;            // text size in characters; byte size for numbers
    bool required = false;   // NOT NULL
    bool primaryKey = false;
    bool autoIncrement = false;
    QString validationRule;  // "Is Not Null" for a required column, else empty
    QString defaultValue;    // the default's text, empty when there is none
    DeclaredType declared() const { return {type, size}; }
};

struct ColumnDef {
    ColumnDef(QString n, QString type, bool required = false, QString dflt = {})
        : name(std::move(n)), declaredType(std::move(type)), notNull(required), defaultSql(std::move(dflt)) {}
    QString name;
    QString declaredType;    // from the vocabulary of FieldTypes.h
    bool notNull = false;
    QString defaultSql;      // SQL literal of the default, empty for none
};

// One row of a query result: values with their column names.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> names, QVariantList values)
        : m_names(std::move(names)), m_values(std::move(values)) {}
    const QVariant& operator[](int i) const { return m_values.at(i); }
    QVariant value(const QString& name) const;  // without regard to case; throws when unknown
    int size() const { return m_values.size(); }
    const QVariantList& values() const { return m_values; }
    const QStringList& names() const { return *m_names; }

private:
    std::shared_ptr<const QStringList> m_names;
    QVariantList m_values;
};

enum class FileKind { Missing, Unreadable, NotADatabase, Database };

// How long a statement waits for another program's lock before it fails
// with errLocked ("the database is in use by another program"). Short, so
// that a window never freezes for long; the busy pointer shows meanwhile.
// A LockWaitLimit (LockWait.h) sets another wait for a while.
inline constexpr int kBusyTimeoutMs = 1000;

class Database : public std::enable_shared_from_this<Database> {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Classifies a file by its content: an SQLite file starts with
    // "SQLite format 3"; anything else is no database of ours.
    static FileKind probe(const QString& path);

    // Opens a database file; a file already open in this process hands back
    // the same connection. Throws DbError for a missing file (errFileNotFound),
    // one that cannot be read (errCannotRead), one that is no database
    // (errNotADatabase), one another program holds (errLocked) and one that
    // is damaged (errDamaged). A change a stopped program left unfinished in
    // the file is undone first (UnfinishedChange.h), or errUnfinishedChange
    // thrown where it cannot be. With create set, a missing file is created
    // empty. A file this user cannot write is opened for reading only.
    // The connection let go last stays open, unseen, and is handed back by
    // the next open of its file unless the file was replaced meanwhile.
    static std::shared_ptr<Database> open(const QString& path, bool create = false);
    // Opens a file for reading only, whoever may write it; until it is
    // closed, open() of the same file hands back this connection. Nothing
    // is written into the file or beside it (Reading::OnlyRead): a journal
    // the engine would play leaves it unread (CopyForReading reads it).
    static std::shared_ptr<Database> openReadOnly(const QString& path);
    // A connection of its own to the file, for work on another thread (a
    // new file filled there): opened, used and closed on that one thread, it
    // shares nothing with the program's other connections. No other open
    // hands it back, it is never kept for a later open, and the system
    // tables are not attached to it.
    static std::shared_ptr<Database> openOwn(const QString& path);
    // Whether this process holds an open connection to the file (one let go
    // and kept for a later open does not count).
    static bool isOpenInProcess(const QString& path);

    // The installation's system database, attached to every other database
    // opened from now on. Setting it re-links the databases already open.
    static void setSystemDatabasePath(const QString& path);
    static QString systemDatabasePath();

    QString path() const { return m_path; }
    // Whether every write will be refused (the file or its folder is not
    // writable, or it was opened for reading only).
    bool isReadOnly() const;

    // Called once each time a statement starts to wait for another
    // program's lock (the windows show the busy pointer).
    static void setBusyHook(std::function<void()> hook);
    sqlite3* handle() const { return m_db; }
    bool isSystemDatabase() const;

    // Re-attaches the system database (the current installation's file).
    void relinkSystemTables();
    bool systemTablesLinked() const { return m_systemAttached; }

    // Statements with bound parameters. A bool binds as -1/0.
    int execute(const QString& sql, const QVariantList& params = {});
    std::vector<Row> query(const QString& sql, const QVariantList& params = {});
    // Each row as SQLite steps to it, one held at a time, for results too
    // large to hold whole. The rows read must not change under the statement.
    void forEachRow(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& each);
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void executeScript(const QString& sqlText);  // several statements, no parameters
    qint64 lastInsertId() const;
    int changes() const;

    // Nested transactions through savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Table definitions. Names compare without regard to case.
    QStringList tableNames() const;  // in creation order, as spelled; main schema only
    bool tableExists(const QString& table) const;  // main, temp or the attached system tables
    std::vector<FieldInfo> fields(const QString& table) const;
    std::optional<FieldInfo> field(const QString& table, const QString& column) const;
    void createTable(const QString& table, const std::vector<ColumnDef>& columns, bool autoKey = false,
                     const QString& keyName = {});
    void dropTable(const QString& table);
    void addColumn(const QString& table, const ColumnDef& column);
    void dropColumn(const QString& table, const QString& column);

    // The guards that refuse what the column types cannot hold, and store
    // any non-zero Yes/No value as -1 (TypeGuards.h). Tables made here get
    // them at once; these put them on tables made by SQL text and bring
    // tables of earlier builds to the current form. Writes nothing when the
    // guards are in place; throws when the table's rows would not pass them.
    void installTypeGuards(const QString& table);
    void installTypeGuardsOnAllTables();
    // Brings the tables that still carry the guard triggers of earlier builds
    // to the current guards, each in a transaction of its own, data unchanged;
    // a table whose rows would not pass keeps its triggers. Returns how many
    // tables changed.
    int upgradeTypeGuards();

    // Saved queries: views re-created by name. A query that reads a system
    // table, or one of a file that cannot be written, is a TEMP view, which
    // lives as long as this connection.
    void createQuery(const QString& name, const QString& selectSql);
    void dropQuery(const QString& name);  // a missing one is no failure
    bool queryExists(const QString& name) const;

    // Writes the whole database, checked, into another file (compaction).
    void integrityCheck();
    void vacuumInto(const QString& targetPath);
    // Copies the database into a new file: a copy of one moment, made
    // under a read lock, much faster than vacuumInto since no table or
    // index is built anew. A file in rollback-journal mode, with no change
    // of this connection open, is copied byte for byte through the
    // connection's own handle (its bytes are then the database whole); one
    // in write-ahead mode page by page, through its log. A file changed
    // while it is copied, by a program that does not wait for the lock, is
    // refused as in use (errLocked). The copy is a temporary one: it is
    // neither journalled nor synced while it is written.
    void copyInto(const QString& targetPath);

    // The change counter of the file's header, which the engine raises by
    // one with every transaction it commits to a file in rollback-journal
    // mode; nullopt for a file in write-ahead mode (where the engine need not
    // raise it) or a header that cannot be read. Read within a transaction
    // that has read the file, it is the count the transaction began at.
    std::optional<quint32> fileChangeCounter() const;

    // What the file's own header holds (not a write-ahead log's copy of
    // it), whatever its journal mode: the change counter, the count of
    // pages (0 where the engine is to take it from the file's size), and
    // whether the file is in write-ahead mode; with the page size, the
    // counter the count of pages was written with, and the file's size in
    // bytes. nullopt where it cannot be read.
    struct HeaderWords {
        quint32 changeCounter = 0;
        quint32 pages = 0;
        bool writeAhead = false;
        quint32 pageSize = 0;
        quint32 pagesWrittenAt = 0;
        qint64 fileBytes = -1;
    };
    std::optional<HeaderWords> fileHeaderWords() const;

    // A file in write-ahead mode holds no count the engine moves with every
    // commit. Sealing it clears the count of pages in its header, which the
    // engine then takes from the file's size: the first write of any
    // program's engine (every one since write-ahead logs came) writes the
    // header again, the count with it, and moves its change counter. Only
    // where no other connection, of this program or another, has the file
    // open, and every change is in the file itself (the log taken into it
    // and emptied): the engine's lock that keeps every other connection out
    // is held meanwhile. The change counter must still be `counter`. False
    // where it was not sealed. The connection reads the header anew after.
    bool sealWriteAheadFile(quint32 counter);

    // What another layer learned of the file through this connection (at its
    // opening, say): kept as long as the connection, and gone with it.
    QVariant note(const QString& name) const { return m_notes.value(name); }
    void setNote(const QString& name, const QVariant& value) { m_notes.insert(name, value); }
    // A note of what the file holds now, within a transaction: forgotten
    // when the transaction (or any savepoint of it) is rolled back, since
    // the file then holds what it held before.
    void setTransactionNote(const QString& name, const QVariant& value);

    // Closes the connection now; later use of it fails.
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Quotes an identifier for SQL text (identifiers cannot be bound).
    static QString quoteName(const QString& name);

    // Internal: a prepared statement that finalizes itself.
    struct StmtDeleter { void operator()(sqlite3_stmt* s) const; };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
    Stmt prepare(const QString& sql) const;

    // Internal: a statement of the connection's cache, lent for one run.
    // Statements are kept by their SQL text, so a statement run again is not
    // prepared again; the lease resets it and clears its bindings when it
    // ends. A statement still lent out is not lent twice (the second gets a
    // statement of its own). The cache is emptied when the schema changes.
    class CachedStatement {
    public:
        struct Entry;
        CachedStatement(std::shared_ptr<Entry> entry, Stmt own);
        CachedStatement(CachedStatement&&) noexcept;
        CachedStatement& operator=(CachedStatement&&) = delete;
        ~CachedStatement();
        sqlite3_stmt* get() const { return m_stmt; }
        bool changesSchema() const;

    private:
        std::shared_ptr<Entry> m_entry;
        Stmt m_own;
        sqlite3_stmt* m_stmt = nullptr;
    };
    CachedStatement cached(const QString& sql) const;
    void bindAll(sqlite3_stmt* stmt, const QVariantList& params) const;
    void bind(sqlite3_stmt* stmt, int index, const QVariant& value) const;  // index from 1
    [[noreturn]] void fail(int rc, const QString& context = {}) const;

private:
    // Which file a path leads to, told apart from one put in its place.
    struct FileId {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileId&) const = default;
    };
    static FileId fileIdOf(const QString& path);
    static void release(Database* db);
    explicit Database(QString path);
    static std::shared_ptr<Database> openConnection(const QString& path, bool create, bool readOnly, bool own = false);
    // Whether the connection kept idle is one to the file at `path` (the
    // same file, not one put in its place) that reads it through a
    // write-ahead log it holds open.
    static bool idleReadsThroughLog(const QString& path);
    static int busyHandler(void* self, int attempt);
    // Watches every statement of the connection (LongWork.h): non-zero
    // stops the statement, which then fails with errCancelled.
    static int progressHandler(void* self);
    void refuseWhileWatching() const;
    void attachSystem();
    void detachSystem();
    QString schemaOf(const QString& table) const;  // "main", "temp", "sys" or empty
    void invalidateMetadata();
    std::vector<FieldInfo> readFields(const QString& schema, const QString& table) const;

    void dropCachedStatements() const;
    // Closes the engine's connection, taking nothing into a file that can
    // no longer be written here.
    void closeHandle();
    // copyInto's copy of the file's bytes; false, with nothing written,
    // where the file's bytes alone are not the database or a change of this
    // connection is open.
    bool copyFileBytesInto(const QString& targetPath);
    void rewriteTableDefinition(const QString& schema, const QString& table, const QString& createSql);

    QString m_path;
    sqlite3* m_db = nullptr;
    struct StatementCache;
    std::unique_ptr<StatementCache> m_statements;
    bool m_systemAttached = false;
    QString m_attachedSystemPath;
    FileId m_attachedSystemId;
    FileId m_fileId;
    bool m_ready = false;  // opened whole, so it may be kept for a later open
    bool m_readOnlyAsked = false;  // read-only by the caller's choice, not the file's
    bool m_own = false;  // openOwn: in no table of the process's connections
    int m_depth = 0;
    QElapsedTimer m_busySince;
    bool m_watching = false;  // within the progress handler, the window answering
    const std::vector<FieldInfo>& cachedFields(const QString& table) const;
    mutable std::deque<std::pair<QString, std::vector<FieldInfo>>> m_fieldCache;
    mutable std::optional<QStringList> m_tableNames;
    QHash<QString, QVariant> m_notes;
    QSet<QString> m_transactionNotes;
};

using DatabasePtr = std::shared_ptr<Database>;

// Commits on commit(), rolls back when destroyed without it.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commit(); m_done = true; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

QVariant columnValue(sqlite3_stmt* stmt, int column);

// A column as a row of pragma table_info describes it (name, type, notnull,
// dflt_value, pk), of the table as spelled.
FieldInfo fieldFromTableInfo(const QString& table, const QString& name, const QString& declaredType, bool notNull,
                             const QVariant& defaultValue, bool primaryKey);

}  // namespace kalto::db
