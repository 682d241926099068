#include "platform/db/Database.h"

#include "platform/db/JournalOutOfSight.h"
#include "platform/db/LockWait.h"
#include "platform/db/LongWork.h"
#include "platform/db/SchemaCheck.h"
#include "platform/db/EngineBounds.h"
#include "platform/db/TypeGuards.h"
#include "platform/db/UnfinishedChange.h"
#include "platform/files/UserFiles.h"
#include "platform/text/CharactersShown.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalto::db {

namespace {

const char* const kSystemSchema = "sys";

QString& systemPathSetting()
{
    static QString path;
    return path;
}

// One connection per file within the process.
std::map<QString, std::weak_ptr<Database>>& openDatabases()
{
    static std::map<QString, std::weak_ptr<Database>> map;
    return map;
}

QString canonicalPath(const QString& path)
{
    QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

QString masterOf(const QString& schema)
{
    return schema == u"temp" ? QStringLiteral("temp.sqlite_temp_master") : schema + QStringLiteral(".sqlite_master");
}

// The connection let go last, kept open for the next open of its file: the
// program opens a file again right after telling its kind, and reading a
// connection's schema is the dearest part of opening it. It holds no lock
// while it waits. Never destroyed: globals holding databases are let go
// during the program's exit, after any local static would be gone.
std::unique_ptr<Database>& idleConnection()
{
    static auto* db = new std::unique_ptr<Database>;
    return *db;
}

std::function<void()>& busyHook()
{
    static std::function<void()> hook;
    return hook;
}

bool isSchemaChange(const QString& sql)
{
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return head == u"CREATE" || head == u"DROP" || head == u"ALTER" || head == u"ATTACH" || head == u"DETACH";
}

// Statements kept per connection; past this many the idle ones are dropped.
constexpr int kCachedStatementLimit = 100;

// Engine steps between two looks of the progress handler: a few thousand
// take well under a millisecond, so a Cancel is seen at once, and the look
// costs nothing against them.
constexpr int kStepsPerLook = 4000;

}  // namespace

void Database::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

struct Database::CachedStatement::Entry {
    Stmt stmt;
    bool schemaChange = false;
    bool inUse = false;
};

struct Database::StatementCache {
    QHash<QString, std::shared_ptr<CachedStatement::Entry>> entries;
};

Database::CachedStatement::CachedStatement(std::shared_ptr<Entry> entry, Stmt own)
    : m_entry(std::move(entry)), m_own(std::move(own))
{
    m_stmt = m_entry ? m_entry->stmt.get() : m_own.get();
    if (m_entry) m_entry->inUse = true;
}

Database::CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : m_entry(std::move(other.m_entry)), m_own(std::move(other.m_own)), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

Database::CachedStatement::~CachedStatement()
{
    if (!m_entry || !m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_entry->inUse = false;
}

bool Database::CachedStatement::changesSchema() const
{
    if (m_entry) return m_entry->schemaChange;
    return m_stmt && isSchemaChange(QString::fromUtf8(sqlite3_sql(m_stmt)));
}

Database::CachedStatement Database::cached(const QString& sql) const
{
    refuseWhileWatching();
    auto& entries = m_statements->entries;
    if (auto it = entries.constFind(sql); it != entries.constEnd()) {
        if (!(*it)->inUse) return CachedStatement(*it, {});
        return CachedStatement({}, prepare(sql));
    }
    Stmt stmt = prepare(sql);
    if (entries.size() >= kCachedStatementLimit) {
        for (auto it = entries.begin(); it != entries.end();)
            it = (*it)->inUse ? std::next(it) : entries.erase(it);
    }
    auto entry = std::make_shared<CachedStatement::Entry>();
    entry->stmt = std::move(stmt);
    entry->schemaChange = isSchemaChange(sql);
    entries.insert(sql, entry);
    return CachedStatement(entry, {});
}

void Database::dropCachedStatements() const
{
    // A statement lent out right now stays alive with its lease.
    m_statements->entries.clear();
}

QVariant Row::value(const QString& name) const
{
    for (int i = 0; i < m_names->size(); ++i)
        if (m_names->at(i).compare(name, Qt::CaseInsensitive) == 0) return m_values.at(i);
    throw DbError(errUnknownField, QStringLiteral("Item not found in this collection. (%1)").arg(name));
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default: return QVariant();
    }
}

FileKind Database::probe(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile()) return FileKind::Missing;
    if (!f.open(QIODevice::ReadOnly)) return FileKind::Unreadable;
    const QByteArray header = f.read(16);
    return header == QByteArray("SQLite format 3\0", 16) ? FileKind::Database : FileKind::NotADatabase;
}

Database::Database(QString path) : m_path(std::move(path)), m_statements(std::make_unique<StatementCache>()) {}

Database::~Database()
{
    m_statements.reset();
    closeHandle();
}

void Database::closeHandle()
{
    if (!m_db) return;
    // A connection opened while the file could be written keeps its right
    // to write it after its owner marks it read-only: as the file's last
    // connection it would take a log (another program's changes too) into
    // the file as it closes. The log stays beside the file as it is.
    if (!isReadOnly() && !files::WritableHere(m_path))
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::shared_ptr<Database> Database::open(const QString& path, bool create)
{
    return openConnection(path, create, false);
}

std::shared_ptr<Database> Database::openReadOnly(const QString& path)
{
    return openConnection(path, false, true);
}

std::shared_ptr<Database> Database::openOwn(const QString& path)
{
    return openConnection(path, false, false, true);
}

std::shared_ptr<Database> Database::openConnection(const QString& path, bool create, bool readOnly, bool own)
{
    // Every connection reads through the program's own file system.
    KeepJournalsOutOfSightOfEveryConnection();
    const QString key = canonicalPath(path);
    const bool readOnlyAsked = readOnly;
    auto& map = openDatabases();
    // The table of connections and the one kept idle are the windows' thread's.
    if (auto it = own ? map.end() : map.find(key); it != map.end()) {
        // A file another program put in the place of the one open (another
        // copy of Kalto compacted it) is opened anew; the connection to the
        // one it replaced stays with those who hold it. So is a file opened
        // read-only only because it could not be written then, once it can:
        // the user who mended its permissions opens it again to write.
        auto existing = it->second.lock();
        const bool same = existing && existing->isOpen() && existing->m_fileId == fileIdOf(key);
        const bool nowWritable = same && !readOnly && existing->isReadOnly() && !existing->m_readOnlyAsked &&
                                 files::WritableHere(key);
        if (same && !nowWritable) return existing;
        map.erase(it);
    }
    // A named pipe, for the file or beside it, would hold the engine's open for good.
    RefuseNotOrdinaryFiles(key);
    const FileKind kind = probe(key);
    if (kind == FileKind::Missing && !create)
        throw DbError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    if (kind == FileKind::Unreadable)
        throw DbError(errCannotRead, QStringLiteral("The file '%1' cannot be read: permission denied.").arg(path),
                      SQLITE_PERM);
    if (kind == FileKind::NotADatabase && !(create && QFileInfo(key).size() == 0))
        throw DbError(errNotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));

    // What a program that stopped in the middle of a change left is undone
    // first: a connection for reading only could not read the file at all.
    // Not where the connection kept idle has the file open in write-ahead
    // mode: the log beside it is the one that connection reads with it, in
    // use, so no program left it to be undone, and it was looked at as that
    // connection opened it.
    // A file opened for reading only is read so: nothing is written into
    // it or beside it.
    if (kind == FileKind::Database && (own || !idleReadsThroughLog(key)))
        UndoUnfinishedChange(key, path, readOnly ? Reading::OnlyRead : Reading::ToChange);

    // A file, or a folder for its journal, that this user cannot write is
    // opened for reading only, so that it says so before the first write.
    if (kind != FileKind::Missing && !files::WritableHere(key)) readOnly = true;

    if (auto& idle = idleConnection(); !own && idle && idle->m_path == key) {
        std::unique_ptr<Database> kept = std::move(idle);
        if (kept->m_fileId == fileIdOf(key) && kept->isReadOnly() == readOnly) {
            std::shared_ptr<Database> db(kept.release(), &Database::release);
            db->m_readOnlyAsked = readOnlyAsked;
            if (!db->isSystemDatabase()) db->relinkSystemTables();
            map[key] = db;
            return db;
        }
    }

    std::shared_ptr<Database> db(new Database(key), &Database::release);
    // A connection is only ever used by the thread that opened it (work on
    // other threads opens its own), so SQLite need not lock it on every call.
    // URI names let a file be attached for reading only ("file:...?mode=ro");
    // the paths given to the engine are absolute, so none is taken for one.
    const int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI |
                      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
    // Looked at again right before the engine opens them.
    RefuseNotOrdinaryFiles(key);
    const int rc = sqlite3_open_v2(key.toUtf8().constData(), &db->m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db->m_db ? QString::fromUtf8(sqlite3_errmsg(db->m_db)) : QStringLiteral("out of memory");
        throw DbError(rc == SQLITE_NOTADB ? int(errNotADatabase) : rc, message, rc);
    }
    sqlite3_extended_result_codes(db->m_db, 1);
    // Files come from other offices: their schema gets no say in what runs.
    HardenConnection(db->m_db);
    sqlite3_busy_handler(db->m_db, &Database::busyHandler, db.get());
    sqlite3_progress_handler(db->m_db, kStepsPerLook, &Database::progressHandler, db.get());
    try {
        // The first read: another program's lock, or a file that only has
        // the header of a database, shows here.
        db->executeScript(QStringLiteral("PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_master;"));
    } catch (const DbError& e) {
        if (e.number() == errCancelled) throw;
        // A schema past the engine's bounds is no damage.
        if (IsEngineBound(e.engineCode())) throw EngineBoundError(e.engineCode(), path);
        if (e.isLocked())
            throw DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(path),
                          e.engineCode());
        throw DbError(errDamaged, e.description(), e.engineCode() ? e.engineCode() : SQLITE_CORRUPT);
    }
    // A new file gets its header ("KLT5" as application id) now, so that it is recognised as a database
    // even before anything is stored in it.
    if (kind != FileKind::Database) db->execute(QStringLiteral("PRAGMA application_id = 1263293493"));
    db->m_fileId = fileIdOf(key);
    db->m_readOnlyAsked = readOnlyAsked;
    if (own) {
        db->m_own = true;
        return db;
    }
    if (!db->isSystemDatabase() && !systemPathSetting().isEmpty()) db->attachSystem();
    db->m_ready = true;
    map[key] = db;
    return db;
}

bool Database::idleReadsThroughLog(const QString& path)
{
    const std::unique_ptr<Database>& idle = idleConnection();
    if (!idle || !idle->isOpen() || idle->m_path != path || !(idle->m_fileId == fileIdOf(path))) return false;
    // The log's file is open only while the engine reads through it.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(idle->m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(idle->m_db, "PRAGMA main.journal_mode", -1, &stmt, nullptr) != SQLITE_OK) return false;
    const bool writeAhead = sqlite3_step(stmt) == SQLITE_ROW &&
                            qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal") == 0;
    sqlite3_finalize(stmt);
    return writeAhead;
}

Database::FileId Database::fileIdOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

void Database::release(Database* db)
{
    if (db->m_ready && db->isOpen() && db->m_depth == 0 && sqlite3_get_autocommit(db->m_db)) {
        idleConnection().reset(db);  // closes the one kept before
        return;
    }
    delete db;
}

bool Database::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

int Database::busyHandler(void* self, int attempt)
{
    auto* db = static_cast<Database*>(self);
    if (attempt == 0) {
        db->m_busySince.start();
        // The hook shows the busy pointer: the windows' thread's alone.
        if (const auto& hook = busyHook(); hook && !db->m_own) hook();
    }
    const qint64 left = LockWaitLeft(db->m_busySince.elapsed());
    if (left <= 0) return 0;
    sqlite3_sleep(int(std::min<qint64>(left, 20)));
    return 1;
}

int Database::progressHandler(void* self)
{
    auto* db = static_cast<Database*>(self);
    // The connection must not be used while the window answers.
    if (db->m_watching) return 0;
    db->m_watching = true;
    const bool stop = longWorkCancelled();
    db->m_watching = false;
    return stop ? 1 : 0;
}

void Database::refuseWhileWatching() const
{
    // The engine forbids a statement on a connection from within its own
    // progress handler; one started by an event the wait window let through
    // is refused.
    if (m_watching)
        throw DbError(errGeneric, QStringLiteral("The database is busy with an action that takes long; try again "
                                                 "when it is done."));
}

void Database::setBusyHook(std::function<void()> hook)
{
    busyHook() = std::move(hook);
}

bool Database::isOpenInProcess(const QString& path)
{
    const auto& map = openDatabases();
    const auto it = map.find(canonicalPath(path));
    if (it == map.end()) return false;
    const auto db = it->second.lock();
    return db && db->isOpen();
}

void Database::setSystemDatabasePath(const QString& path)
{
    systemPathSetting() = path.isEmpty() ? QString() : canonicalPath(path);
    for (auto& [key, weak] : openDatabases()) {
        if (auto db = weak.lock(); db && db->isOpen() && !db->isSystemDatabase()) db->relinkSystemTables();
    }
}

QString Database::systemDatabasePath() { return systemPathSetting(); }

bool Database::isSystemDatabase() const
{
    return !systemPathSetting().isEmpty() && m_path == systemPathSetting();
}

void Database::attachSystem()
{
    const QString sys = systemPathSetting();
    if (sys.isEmpty() || probe(sys) != FileKind::Database)
        throw DbError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(sys));
    // Attached to a connection for reading only, it could not be read at all.
    // Held open here, it was undone when it was opened, and a journal beside
    // it now is of a change this program is making.
    if (!isOpenInProcess(sys)) UndoUnfinishedChange(sys);
    RefuseNotOrdinaryFiles(sys);
    execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSystemSchema)), {sys});
    m_systemAttached = true;
    m_attachedSystemPath = sys;
    m_attachedSystemId = fileIdOf(sys);
    invalidateMetadata();
}

void Database::detachSystem()
{
    if (!m_systemAttached) return;
    execute(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(kSystemSchema)));
    m_systemAttached = false;
    invalidateMetadata();
}

void Database::relinkSystemTables()
{
    if (isSystemDatabase()) return;
    // Linked to this installation's file already: nothing to do.
    const QString sys = systemPathSetting();
    if (m_systemAttached && !sys.isEmpty() && m_attachedSystemPath == sys && m_attachedSystemId == fileIdOf(sys)) return;
    detachSystem();
    if (!systemPathSetting().isEmpty()) attachSystem();
}

void Database::close()
{
    if (!m_db) return;
    dropCachedStatements();
    closeHandle();
    if (!m_own) openDatabases().erase(m_path);
}

QString Database::quoteName(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

namespace {

// Half of a character pair (pasted from a broken source) has no UTF-8 form
// and would be stored as "?"; it is stored as the replacement character the
// box shows in its place.
QString storableText(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(c).append(text.at(i + 1));
            ++i;
        } else {
            result.append(c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c);
        }
    }
    return result;
}

}  // namespace

namespace {

// The number a failure is told by, from SQLite's result code and message.
int errorNumber(int rc, const QString& message)
{
    int number = rc;
    struct Known { const char* prefix; int number; };
    static const Known known[] = {
        {"Data type conversion error.", errTypeConversion},
        {"The field is too small", errFieldTooSmall},
        {"Numeric field overflow.", errNumericOverflow},
    };
    for (const auto& k : known)
        if (message.startsWith(QLatin1String(k.prefix))) number = k.number;
    if (number == rc) {
        switch (rc) {
        case SQLITE_CONSTRAINT_NOTNULL: number = errNullNotAllowed; break;
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: number = errConstraint; break;
        case SQLITE_NOTADB: number = errNotADatabase; break;
        default:
            switch (rc & 0xff) {
            case SQLITE_BUSY: case SQLITE_LOCKED: number = errLocked; break;
            case SQLITE_READONLY: number = errNotUpdatable; break;
            case SQLITE_FULL: number = errDiskFull; break;
            case SQLITE_CORRUPT: number = errDamaged; break;
            default: break;
            }
            break;
        }
    }
    return number;
}

// The folder the engine keeps its work files in (a sort, a large change's
// pages), found as the engine finds it.
QString engineWorkFolder()
{
    for (const char* variable : {"SQLITE_TMPDIR", "TMPDIR"}) {
        const QString named = qEnvironmentVariable(variable);
        if (!named.isEmpty() && QFileInfo(named).isDir()) return named;
    }
    for (const char* folder : {"/var/tmp", "/usr/tmp", "/tmp"})
        if (QFileInfo(QLatin1String(folder)).isDir()) return QLatin1String(folder);
    return QStringLiteral(".");
}

// Why a write of a database in `folder` found the disk full, naming the
// disk: the file's own, or the one the engine's work files filled.
QString fullDiskReason(int systemError, const QString& folder)
{
    if (systemError == EDQUOT || files::DiskFullNow(folder)) return files::WriteFailureReason(systemError, folder);
    const QString work = engineWorkFolder();
    if (files::DiskFullNow(work))
        return QStringLiteral("there is not enough space left on the disk that holds the folder %1, where the work "
                              "files for it are kept")
            .arg(files::FolderShown(work));
    return files::WriteFailureReason(0, folder);
}

}  // namespace

void Database::fail(int rc, const QString& context) const
{
    if ((rc & 0xff) == SQLITE_INTERRUPT) {
        const DbError cancel = cancelledError();
        throw DbError(cancel.number(), cancel.description(), rc, context);
    }
    if (IsEngineBound(rc)) {
        const DbError bound = EngineBoundError(rc);
        throw DbError(bound.number(), bound.description(), rc, context);
    }
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("The database is closed.");
    // A file grown past the size this system allows is no disk fault: said
    // so without the file's name, which may be a temporary one; the caller
    // names the user's file.
    const int primary = rc & 0xff;
    if (m_db && (primary == SQLITE_IOERR || primary == SQLITE_FULL) &&
        files::TooLargeToWrite(primary == SQLITE_FULL ? 0 : sqlite3_system_errno(m_db), QFileInfo(m_path).absolutePath()))
        throw DbError(errDiskFull, QStringLiteral("The file could not be written: %1.").arg(files::TooLargeReason()), 0,
                      context);
    // A full disk is named, with the file.
    if (m_db && (primary == SQLITE_FULL || (primary == SQLITE_IOERR && (sqlite3_system_errno(m_db) == ENOSPC ||
                                                                         sqlite3_system_errno(m_db) == EDQUOT))))
        throw DbError(errDiskFull,
                      QStringLiteral("The database %1 could not be written: %2.")
                          .arg(PathShown(m_path), fullDiskReason(sqlite3_system_errno(m_db), QFileInfo(m_path).absolutePath())),
                      rc, context);
    if (auto refused = guards::refusal(rc, message)) throw DbError(refused->number(), refused->description(), rc, context);
    // Another copy of the program renamed its compacted copy over the file.
    if (rc == SQLITE_READONLY_DBMOVED) throw DbError(errNotUpdatable, ReplacedFileMessage(m_path), rc, context);
    const int number = errorNumber(rc, message);
    throw DbError(number, message, rc, context);
}

Database::Stmt Database::prepare(const QString& sql) const
{
    if (!m_db) throw DbError(errGeneric, QStringLiteral("The database is closed."));
    refuseWhileWatching();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    return Stmt(stmt);
}

void Database::bindAll(sqlite3_stmt* stmt, const QVariantList& params) const
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        throw DbError(errGeneric, QStringLiteral("%1 values given for %2 parameters.").arg(params.size()).arg(expected));
    for (int i = 0; i < params.size(); ++i) bind(stmt, i + 1, params.at(i));
}

void Database::bind(sqlite3_stmt* stmt, int n, const QVariant& v) const
{
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(stmt, n);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(stmt, n, v.toBool() ? -1 : 0); break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, n, v.toLongLong()); break;
        case QMetaType::Double: case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, n, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt, n, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: case QMetaType::QDateTime: {
            const QByteArray t = toIsoDate(v).value_or(QString()).toUtf8();
            rc = sqlite3_bind_text64(stmt, n, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default: {
            const QByteArray t = storableText(v.toString()).toUtf8();
            rc = sqlite3_bind_text64(stmt, n, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) fail(rc);
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    const CachedStatement stmt = cached(sql);
    bindAll(stmt.get(), params);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) fail(rc, sql);
    const int changed = sqlite3_changes(m_db);
    if (stmt.changesSchema()) invalidateMetadata();
    return changed;
}

std::vector<Row> Database::query(const QString& sql, const QVariantList& params)
{
    std::vector<Row> rows;
    forEachRow(sql, params, [&](const Row& row) { rows.push_back(row); });
    return rows;
}

void Database::forEachRow(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& each)
{
    const CachedStatement stmt = cached(sql);
    bindAll(stmt.get(), params);
    const int n = sqlite3_column_count(stmt.get());
    auto names = std::make_shared<QStringList>();
    for (int i = 0; i < n; ++i) names->append(QString::fromUtf8(sqlite3_column_name(stmt.get(), i)));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) values.append(columnValue(stmt.get(), i));
        each(Row(names, std::move(values)));
    }
    if (rc != SQLITE_DONE) fail(rc, sql);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    const CachedStatement stmt = cached(sql);
    bindAll(stmt.get(), params);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) return columnValue(stmt.get(), 0);
    if (rc != SQLITE_DONE) fail(rc, sql);
    return QVariant();
}

void Database::executeScript(const QString& sqlText)
{
    if (!m_db) throw DbError(errGeneric, QStringLiteral("The database is closed."));
    refuseWhileWatching();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sqlText.toUtf8().constData(), nullptr, nullptr, &error);
    invalidateMetadata();
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        if ((rc & 0xff) == SQLITE_INTERRUPT) throw cancelledError();
        if (IsEngineBound(rc)) throw EngineBoundError(rc);
        throw DbError(rc, message, sqlite3_extended_errcode(m_db));
    }
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Database::changes() const { return sqlite3_changes(m_db); }

void Database::begin()
{
    execute(QStringLiteral("SAVEPOINT kalto_%1").arg(m_depth + 1));
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0) throw DbError(errGeneric, QStringLiteral("Commit without a transaction."));
    execute(QStringLiteral("RELEASE kalto_%1").arg(m_depth));
    --m_depth;
    if (m_depth == 0) m_transactionNotes.clear();
}

void Database::setTransactionNote(const QString& name, const QVariant& value)
{
    m_notes.insert(name, value);
    if (m_depth > 0) m_transactionNotes.insert(name);
}

void Database::rollback()
{
    if (m_depth == 0) throw DbError(errGeneric, QStringLiteral("Rollback without a transaction."));
    const int depth = m_depth--;
    if (!m_db || sqlite3_get_autocommit(m_db)) {
        // Closed, or a failure ended the whole transaction already (a cancelled or
        // failed write rolls it all back): its savepoints are gone.
    } else if (depth == 1) {
        // The outermost level ends the transaction with a plain ROLLBACK,
        // which leaves the file byte for byte as it was: ROLLBACK TO and
        // RELEASE would commit an empty transaction and so still rewrite the
        // file's change counter.
        execute(QStringLiteral("ROLLBACK"));
    } else {
        execute(QStringLiteral("ROLLBACK TO kalto_%1").arg(depth));
        execute(QStringLiteral("RELEASE kalto_%1").arg(depth));
    }
    // Tables or columns made in the transaction are gone again, and what
    // was noted of the file within it no longer holds.
    invalidateMetadata();
    for (const QString& name : std::as_const(m_transactionNotes)) m_notes.remove(name);
    m_transactionNotes.clear();
}

QStringList Database::tableNames() const
{
    if (m_tableNames) return *m_tableNames;
    QStringList names;
    const auto stmt = cached(QStringLiteral(
        "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) names << columnValue(stmt.get(), 0).toString();
    // A listing cut short by a lock or damage is a failure, not an empty database.
    if (rc != SQLITE_DONE) fail(rc);
    m_tableNames = names;
    return names;
}

QString Database::schemaOf(const QString& table) const
{
    QStringList schemas{QStringLiteral("temp"), QStringLiteral("main")};
    if (m_systemAttached) schemas << QLatin1String(kSystemSchema);
    for (const QString& schema : schemas) {
        const QString master = masterOf(schema);
        const auto stmt = cached(QStringLiteral("SELECT name FROM %1 WHERE type IN ('table','view') AND name = ? COLLATE NOCASE").arg(master));
        bindAll(stmt.get(), {table});
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) return schema;
        if (rc != SQLITE_DONE) fail(rc);
    }
    return {};
}

bool Database::tableExists(const QString& table) const { return !schemaOf(table).isEmpty(); }

FieldInfo fieldFromTableInfo(const QString& table, const QString& name, const QString& declaredType, bool notNull,
                             const QVariant& defaultValue, bool primaryKey)
{
    FieldInfo f;
    f.name = name;
    f.table = table;
    f.declaredType = declaredType;
    const DeclaredType t = parseDeclaredType(f.declaredType);
    f.type = t.type;
    f.size = t.size;
    f.required = notNull;
    f.primaryKey = primaryKey;
    f.autoIncrement = f.primaryKey && f.declaredType.compare(u"INTEGER", Qt::CaseInsensitive) == 0;
    if (f.required) f.validationRule = QStringLiteral("Is Not Null");
    QString dflt = defaultValue.toString();
    if (dflt.size() >= 2 && dflt.startsWith(QLatin1Char('\'')) && dflt.endsWith(QLatin1Char('\'')))
        dflt = dflt.mid(1, dflt.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    f.defaultValue = dflt;
    return f;
}

std::vector<FieldInfo> Database::readFields(const QString& schema, const QString& table) const
{
    std::vector<FieldInfo> result;
    // The name as spelled in the schema.
    const QString master = masterOf(schema);
    QString spelled = table;
    {
        const auto stmt = cached(QStringLiteral("SELECT name FROM %1 WHERE name = ? COLLATE NOCASE").arg(master));
        bindAll(stmt.get(), {table});
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) spelled = columnValue(stmt.get(), 0).toString();
        else if (rc != SQLITE_DONE) fail(rc);
    }
    const auto stmt = cached(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?) ORDER BY cid"));
    bindAll(stmt.get(), {spelled, schema});
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        FieldInfo f = fieldFromTableInfo(spelled, columnValue(stmt.get(), 0).toString(), columnValue(stmt.get(), 1).toString(),
                                         sqlite3_column_int(stmt.get(), 2) != 0, columnValue(stmt.get(), 3),
                                         sqlite3_column_int(stmt.get(), 4) != 0);
        result.push_back(std::move(f));
    }
    if (rc != SQLITE_DONE) fail(rc);
    return result;
}

const std::vector<FieldInfo>& Database::cachedFields(const QString& table) const
{
    for (const auto& [name, cached] : m_fieldCache)
        if (name.compare(table, Qt::CaseInsensitive) == 0) return cached;
    const QString schema = schemaOf(table);
    if (schema.isEmpty())
        throw DbError(errUnknownField, QStringLiteral("The table '%1' does not exist.").arg(table));
    return m_fieldCache.emplace_back(table, readFields(schema, table)).second;
}

std::vector<FieldInfo> Database::fields(const QString& table) const { return cachedFields(table); }

std::optional<FieldInfo> Database::field(const QString& table, const QString& column) const
{
    for (const FieldInfo& f : cachedFields(table))
        if (f.name.compare(column, Qt::CaseInsensitive) == 0) return f;
    return std::nullopt;
}

void Database::invalidateMetadata()
{
    m_fieldCache.clear();
    m_tableNames.reset();
    dropCachedStatements();
}

namespace {

// A column's definition with the guards of its declared type.
QString columnSql(const ColumnDef& c)
{
    QString sql = Database::quoteName(c.name) + QLatin1Char(' ') + c.declaredType;
    const DeclaredType type = parseDeclaredType(c.declaredType);
    if (isTextType(type.type) && !c.declaredType.contains(u"COLLATE", Qt::CaseInsensitive))
        sql += QStringLiteral(" COLLATE NOCASE");
    if (c.notNull) sql += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty()) sql += QStringLiteral(" DEFAULT ") + c.defaultSql;
    FieldInfo f;
    f.name = c.name;
    f.type = type.type;
    f.size = type.size;
    const QString guards = guards::columnConstraints(f);
    if (!guards.isEmpty()) sql += QLatin1Char(' ') + guards;
    return sql;
}

// A stored CREATE TRIGGER text made to create the trigger in a schema.
QString inSchema(const QString& createTrigger, const QString& schema)
{
    static const QString head = QStringLiteral("CREATE TRIGGER ");
    return head + schema + QLatin1Char('.') + createTrigger.mid(head.size());
}

}  // namespace

void Database::createTable(const QString& table, const std::vector<ColumnDef>& columns, bool autoKey, const QString& keyName)
{
    QStringList parts;
    if (autoKey) parts << quoteName(keyName) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const ColumnDef& c : columns) parts << columnSql(c);
    Transaction tx(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), parts.join(QStringLiteral(", "))));
    installTypeGuards(table);  // the Yes/No triggers
    tx.commit();
}

void Database::dropTable(const QString& table)
{
    execute(QStringLiteral("DROP TABLE %1").arg(quoteName(table)));
}

void Database::addColumn(const QString& table, const ColumnDef& column)
{
    const QString schema = schemaOf(table);
    if (schema.isEmpty()) throw DbError(errUnknownField, QStringLiteral("The table '%1' does not exist.").arg(table));
    Transaction tx(*this);
    execute(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(schema, quoteName(table), columnSql(column)));
    installTypeGuards(table);
    tx.commit();
}

void Database::dropColumn(const QString& table, const QString& column)
{
    const QString schema = schemaOf(table);
    if (schema.isEmpty()) throw DbError(errUnknownField, QStringLiteral("The table '%1' does not exist.").arg(table));
    const auto cols = fields(table);
    const QString spelled = cols.empty() ? table : cols.front().table;
    // SQLite refuses to drop a column a trigger names; the guards' triggers
    // are made again for the columns that stay.
    Transaction tx(*this);
    for (bool insert : {true, false}) {
        for (const QString& trigger : {guards::legacyGuardTrigger(spelled, insert), guards::yesNoTrigger(spelled, insert)})
            execute(QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(schema, quoteName(trigger)));
    }
    execute(QStringLiteral("ALTER TABLE %1.%2 DROP COLUMN %3").arg(schema, quoteName(table), quoteName(column)));
    installTypeGuards(table);
    tx.commit();
}

void Database::installTypeGuards(const QString& table)
{
    const QString schema = schemaOf(table);
    if (schema.isEmpty()) throw DbError(errUnknownField, QStringLiteral("The table '%1' does not exist.").arg(table));
    const QString master = masterOf(schema);
    const auto definition =
        query(QStringLiteral("SELECT type, name, sql FROM %1 WHERE name = ? COLLATE NOCASE AND type IN ('table', 'view')").arg(master),
              {table});
    if (definition.empty() || definition.front()[0].toString() != u"table") return;  // views hold nothing of their own
    const QString spelled = definition.front()[1].toString();
    const QString createSql = definition.front()[2].toString();
    invalidateMetadata();
    const std::vector<FieldInfo> cols = fields(table);
    const std::optional<QString> guarded = guards::guardedCreateSql(createSql, cols);
    if (!guarded)
        throw DbError(errGeneric, QStringLiteral("The definition of the table '%1' cannot be read.").arg(spelled));

    // What is there now, and what should be.
    QHash<QString, QString> triggers;
    for (const Row& r : query(QStringLiteral("SELECT name, sql FROM %1 WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE").arg(master),
                              {spelled}))
        triggers.insert(r[0].toString(), r[1].toString());
    const auto yesNo = guards::yesNoTriggers(spelled, cols);
    QStringList drop, create;
    for (bool insert : {true, false}) {
        if (triggers.contains(guards::legacyGuardTrigger(spelled, insert))) drop << guards::legacyGuardTrigger(spelled, insert);
        const QString name = guards::yesNoTrigger(spelled, insert);
        const auto wanted = std::find_if(yesNo.begin(), yesNo.end(), [&](const auto& t) { return t.first == name; });
        const bool present = triggers.contains(name);
        if (present && (wanted == yesNo.end() || triggers.value(name) != wanted->second)) drop << name;
        if (wanted != yesNo.end() && (!present || triggers.value(name) != wanted->second)) create << wanted->second;
    }
    if (*guarded == createSql && drop.isEmpty() && create.isEmpty()) return;

    Transaction tx(*this);
    for (const QString& name : drop) execute(QStringLiteral("DROP TRIGGER %1.%2").arg(schema, quoteName(name)));
    if (*guarded != createSql) rewriteTableDefinition(schema, spelled, *guarded);
    for (const QString& sql : create) execute(inSchema(sql, schema));
    tx.commit();
}

void Database::rewriteTableDefinition(const QString& schema, const QString& table, const QString& createSql)
{
    // The new text must read as a table on its own before it replaces the old.
    {
        sqlite3* scratch = nullptr;
        const bool ok = sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                        sqlite3_exec(scratch, createSql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close_v2(scratch);
        if (!ok) throw DbError(errGeneric, QStringLiteral("The new definition of the table '%1' is not valid.").arg(table));
    }
    // The guards change no stored record, only the CREATE TABLE text, so
    // the text is replaced in place (SQLite's documented way for changes that
    // leave the file format alone) and the schema read again. Every row must
    // pass the new constraints, or the change is undone.
    const int version = scalar(QStringLiteral("PRAGMA %1.schema_version").arg(schema)).toInt();
    int defensive = 0;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    const auto restore = [&] {
        sqlite3_exec(m_db, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr);
        invalidateMetadata();
    };
    try {
        Transaction tx(*this);
        execute(QStringLiteral("PRAGMA writable_schema = ON"));
        execute(QStringLiteral("UPDATE %1 SET sql = ? WHERE type = 'table' AND name = ?").arg(masterOf(schema)), {createSql, table});
        execute(QStringLiteral("PRAGMA %1.schema_version = %2").arg(schema).arg(version + 1));
        execute(QStringLiteral("PRAGMA writable_schema = RESET"));
        invalidateMetadata();
        const auto check = query(QStringLiteral("PRAGMA %1.quick_check(%2)").arg(schema, quoteName(table)));
        if (check.size() != 1 || check.front()[0].toString() != u"ok")
            throw DbError(errGeneric, QStringLiteral("Rows of the table '%1' do not fit their column types.").arg(table));
        tx.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void Database::installTypeGuardsOnAllTables()
{
    for (const QString& t : tableNames()) installTypeGuards(t);
}

int Database::upgradeTypeGuards()
{
    const auto legacy = query(QStringLiteral(
        "SELECT DISTINCT tbl_name FROM main.sqlite_master WHERE type = 'trigger' AND (name GLOB '*__guard_ins' OR name GLOB '*__guard_upd')"));
    int upgraded = 0;
    for (const Row& r : legacy) {
        // A table whose rows the constraints would refuse keeps its triggers.
        try {
            installTypeGuards(r[0].toString());
            ++upgraded;
        } catch (const DbError&) {
        }
    }
    return upgraded;
}

namespace {

QSet<QString> identifiersIn(const QString& sql)
{
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z_][A-Za-z0-9_]*)"));
    QSet<QString> words;
    for (auto it = word.globalMatch(sql); it.hasNext();) words.insert(it.next().captured(0).toLower());
    return words;
}

}  // namespace

void Database::createQuery(const QString& name, const QString& selectSql)
{
    dropQuery(name);
    // A view in the main schema cannot see an attached database or a TEMP
    // object, so a query over either must itself be TEMP.
    QSet<QString> nonMain;
    auto collect = [&](const QString& master) {
        const auto stmt = cached(QStringLiteral("SELECT lower(name) FROM %1 WHERE type IN ('table','view')").arg(master));
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) nonMain.insert(columnValue(stmt.get(), 0).toString());
        if (rc != SQLITE_DONE) fail(rc);
    };
    collect(QStringLiteral("temp.sqlite_temp_master"));
    if (m_systemAttached) collect(QStringLiteral("sys.sqlite_master"));
    // A file that cannot be written keeps it for this connection alone.
    const bool temp = isReadOnly() || identifiersIn(selectSql).intersects(nonMain);
    execute(QStringLiteral("CREATE %1VIEW %2 AS %3").arg(temp ? QStringLiteral("TEMP ") : QString(), quoteName(name), selectSql));
}

void Database::dropQuery(const QString& name)
{
    for (const char* schema : {"temp", "main"}) {
        try {
            execute(QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(QLatin1String(schema), quoteName(name)));
        } catch (const DbError&) {
        }
    }
}

bool Database::queryExists(const QString& name) const
{
    for (const char* master : {"temp.sqlite_temp_master", "main.sqlite_master"}) {
        const auto stmt = cached(QStringLiteral("SELECT 1 FROM %1 WHERE type = 'view' AND name = ? COLLATE NOCASE").arg(QLatin1String(master)));
        bindAll(stmt.get(), {name});
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(rc);
    }
    return false;
}

void Database::integrityCheck()
{
    const auto rows = query(QStringLiteral("PRAGMA main.integrity_check"));
    if (rows.size() == 1 && rows.front()[0].toString() == u"ok") return;
    QStringList problems;
    for (const Row& r : rows) problems << r[0].toString();
    throw DbError(errGeneric, QStringLiteral("The database is damaged: %1").arg(problems.join(QStringLiteral("; "))));
}

void Database::vacuumInto(const QString& targetPath)
{
    execute(QStringLiteral("VACUUM main INTO ?"), {targetPath});
}

void Database::copyInto(const QString& targetPath)
{
    if (copyFileBytesInto(targetPath)) return;
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(targetPath).constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A working copy, gone with the run that needs it: nothing of it need
    // outlast a power cut, so it is neither synced nor journalled.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
        if (backup) {
            // One step: the source stays read-locked, so the copy is of one moment.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(target);
        }
    }
    if (rc == SQLITE_OK) {
        sqlite3_close(target);
        return;
    }
    const QString message = target ? QString::fromUtf8(sqlite3_errstr(rc)) : QStringLiteral("out of memory");
    sqlite3_close(target);
    throw DbError(errorNumber(rc, message), message, rc);
}

}  // namespace kalto::db
