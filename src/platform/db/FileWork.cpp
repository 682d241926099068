#include "platform/db/FileWork.h"

#include "platform/db/Database.h"
#include "platform/db/EngineBounds.h"
#include "platform/db/JournalOutOfSight.h"
#include "platform/db/LongWork.h"
#include "platform/files/UserFiles.h"
#include "platform/db/SchemaCheck.h"
#include "platform/db/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kalto::db {

namespace {

// Steps of the engine between two looks at the progress.
constexpr int kStepsPerLook = 1000;
// The connections a check of a file shares its pieces among, at most: the
// largest pieces take about as long as the rest together.
constexpr qsizetype kCheckConnections = 3;
// The least time between two reports.
constexpr auto kReportEvery = std::chrono::milliseconds(40);

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// The failure in plain words, told by what the system and the engine say.
[[noreturn]] void fail(sqlite3* db, int rc, const QString& path)
{
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const QString name = fileName(path);
    const int primary = rc & 0xff;
    if (primary == SQLITE_INTERRUPT) throw cancelledError();
    if (IsEngineBound(rc)) throw EngineBoundError(rc, name);
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        throw DbError(errDamaged, QStringLiteral("The database '%1' is damaged and cannot be read whole.").arg(name), rc);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(name), rc);
    // The system's reason counts only for a failure of the file itself.
    const bool fileFailed = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL ||
                            primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH;
    // A file-size limit stops a write as a full disk does, and the engine
    // may call either "full": the system's number, or without one the disk
    // and the limits now, tell which.
    if (primary == SQLITE_FULL || (fileFailed && (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG))) {
        // For "full" the engine keeps no system error number.
        if (files::TooLargeToWrite(primary == SQLITE_FULL ? 0 : systemError, QFileInfo(path).absolutePath()))
            throw DbError(errDiskFull,
                          QStringLiteral("The file '%1' could not be written: %2.").arg(name, files::TooLargeReason()),
                          rc);
        throw DbError(errDiskFull,
                      QStringLiteral("The file '%1' could not be written: %2.")
                          .arg(name, files::WriteFailureReason(ENOSPC, QFileInfo(path).absolutePath())),
                      rc);
    }
    // A disk that can only be read is no matter of permission.
    if (fileFailed && systemError == EROFS)
        throw DbError(errNotUpdatable,
                      QStringLiteral("The file '%1' could not be written: %2.")
                          .arg(name, files::WriteFailureReason(EROFS, QFileInfo(path).absolutePath())),
                      rc);
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH ||
        (fileFailed && (systemError == EACCES || systemError == EPERM || systemError == EROFS)))
        throw DbError(errNotUpdatable,
                      QStringLiteral("You do not have permission to read or write '%1' or its folder.").arg(name), rc);
    if (primary == SQLITE_CANTOPEN)
        throw DbError(errCannotRead, QStringLiteral("The file '%1' cannot be opened.").arg(name), rc);
    throw DbError(rc, QStringLiteral("The database '%1' could not be read or written (%2).").arg(name, detail), rc);
}

// The engine's file system for a compaction: the default one, but for one
// thing. When a compacted copy is given up (a Cancel, a failure), the engine
// rolls the copy back by cutting it to nothing, which frees its disk on the
// spot: seconds for a copy of gigabytes, before the Cancel is answered. The
// copy is removed whole afterwards (its disk freed meanwhile), so a database
// file of this file system is never cut to nothing; every other call goes
// to the default file system as it is.
namespace copies {

struct File {
    sqlite3_file base;
    bool database;
    // The default file system's own, after this one.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }
const sqlite3_io_methods& realMethods(sqlite3_file* f) { return *real(f)->pMethods; }

int close(sqlite3_file* f) { return realMethods(f).xClose(real(f)); }
int read(sqlite3_file* f, void* to, int n, sqlite3_int64 at) { return realMethods(f).xRead(real(f), to, n, at); }
int write(sqlite3_file* f, const void* from, int n, sqlite3_int64 at) { return realMethods(f).xWrite(real(f), from, n, at); }
int truncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (size == 0 && reinterpret_cast<File*>(f)->database) return SQLITE_OK;
    return realMethods(f).xTruncate(real(f), size);
}
int sync(sqlite3_file* f, int flags) { return realMethods(f).xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return realMethods(f).xFileSize(real(f), size); }
int lock(sqlite3_file* f, int level) { return realMethods(f).xLock(real(f), level); }
int unlock(sqlite3_file* f, int level) { return realMethods(f).xUnlock(real(f), level); }
int reserved(sqlite3_file* f, int* held) { return realMethods(f).xCheckReservedLock(real(f), held); }
int control(sqlite3_file* f, int op, void* arg) { return realMethods(f).xFileControl(real(f), op, arg); }
int sectorSize(sqlite3_file* f) { return realMethods(f).xSectorSize(real(f)); }
int characteristics(sqlite3_file* f) { return realMethods(f).xDeviceCharacteristics(real(f)); }
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** to)
{
    return realMethods(f).iVersion >= 2 ? realMethods(f).xShmMap(real(f), page, size, extend, to) : SQLITE_IOERR;
}
int shmLock(sqlite3_file* f, int at, int n, int flags)
{
    return realMethods(f).iVersion >= 2 ? realMethods(f).xShmLock(real(f), at, n, flags) : SQLITE_IOERR;
}
void shmBarrier(sqlite3_file* f)
{
    if (realMethods(f).iVersion >= 2) realMethods(f).xShmBarrier(real(f));
}
int shmUnmap(sqlite3_file* f, int remove) { return realMethods(f).iVersion >= 2 ? realMethods(f).xShmUnmap(real(f), remove) : SQLITE_OK; }
int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** to)
{
    if (realMethods(f).iVersion >= 3) return realMethods(f).xFetch(real(f), at, n, to);
    *to = nullptr;
    return SQLITE_OK;
}
int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return realMethods(f).iVersion >= 3 ? realMethods(f).xUnfetch(real(f), at, p) : SQLITE_OK;
}

const sqlite3_io_methods kMethods = {3,        &close,   &read,       &write,           &truncate,  &sync,
                                     &fileSize, &lock,   &unlock,     &reserved,        &control,   &sectorSize,
                                     &characteristics,   &shmMap,     &shmLock,         &shmBarrier, &shmUnmap,
                                     &fetch,   &unfetch};

sqlite3_vfs* theDefault = nullptr;

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = theDefault->xOpen(theDefault, name, file->real(), flags, outFlags);
    if (file->real()->pMethods) file->base.pMethods = &kMethods;
    return rc;
}

// The file system's name, registered on first use; null when it could not be.
const char* name()
{
    static sqlite3_vfs vfs = [] {
        // Over the program's own default, which keeps some journals out of sight.
        KeepJournalsOutOfSightOfEveryConnection();
        theDefault = sqlite3_vfs_find(nullptr);
        sqlite3_vfs own = *theDefault;
        own.zName = "kalto-compaction";
        own.szOsFile = int(sizeof(File)) + theDefault->szOsFile;
        own.pNext = nullptr;
        own.xOpen = &open;
        return own;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? vfs.zName : nullptr;
}

}  // namespace copies

class Connection {
public:
    Connection(const QString& path, int flags, const char* fileSystem = nullptr) : m_path(path)
    {
        RefuseNotOrdinaryFiles(path);
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, fileSystem);
        if (rc != SQLITE_OK) {
            try {
                fail(m_db, rc, path);
            } catch (...) {
                sqlite3_close_v2(m_db);
                throw;
            }
        }
        sqlite3_extended_result_codes(m_db, 1);
        HardenConnection(m_db);
        // Another program's write lock is waited for a while, not for ever.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Connection()
    {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return m_db; }
    const QString& path() const { return m_path; }

    // Runs a statement to its end, `text` bound to ?1; the columns of each
    // row as text (a Null as a null string). With `mayNotPrepare`, a
    // statement the engine will not take gives nullopt instead of failing.
    std::optional<std::vector<QStringList>> rows(const QString& sql, const QString& text = {},
                                                 bool mayNotPrepare = false)
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
        if (rc != SQLITE_OK) {
            if (mayNotPrepare && (rc & 0xff) == SQLITE_ERROR) return std::nullopt;
            fail(m_db, rc, m_path);
        }
        const QByteArray bound = text.toUtf8();
        if (!text.isNull())
            sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        std::vector<QStringList> result;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row << (value ? QString::fromUtf8(value) : QString());
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(m_db, rc, m_path);
        return result;
    }
    std::vector<QStringList> all(const QString& sql, const QString& text = {}) { return *rows(sql, text); }
    // The first column of each row.
    QStringList run(const QString& sql, const QString& text = {})
    {
        QStringList first;
        for (const QStringList& row : all(sql, text)) first << row.value(0);
        return first;
    }
    qint64 number(const QString& sql, const QString& text = {}) { return run(sql, text).value(0).toLongLong(); }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// How far work shared among several connections has come: the engine's
// steps they took together, and the reports made of them.
class SharedProgress {
public:
    SharedProgress(const FileProgress& progress, std::function<double(qint64 steps)> measure)
        : m_progress(progress), m_measure(std::move(measure)) {}
    void add(qint64 steps)
    {
        const qint64 total = m_steps += steps;
        if (!m_progress) return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last < kReportEvery) return;
        m_last = now;
        // Never full before the work is: the estimate may fall short.
        m_progress(std::clamp(m_measure(total), 0.0, 0.99));
    }
    qint64 steps() const { return m_steps; }

private:
    const FileProgress& m_progress;
    std::function<double(qint64)> m_measure;
    std::atomic<qint64> m_steps{0};
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_last{};
};

// Counts the engine's steps while the connection's statements run, for the
// progress reports; the statements are bound as every other (LongWork.h):
// a Cancel of the wait window stops them, also where the engine calls no
// progress handler for a while (the check of a file's pages).
class Watch {
public:
    Watch(Connection& connection, SharedProgress& progress)
        : m_connection(connection), m_progress(progress), m_interrupted(connection.get())
    {
        sqlite3_progress_handler(m_connection.get(), kStepsPerLook, &Watch::look, this);
    }
    ~Watch() { sqlite3_progress_handler(m_connection.get(), 0, nullptr, nullptr); }

private:
    static int look(void* self)
    {
        auto* w = static_cast<Watch*>(self);
        w->m_progress.add(kStepsPerLook);
        return longWorkCancelled() ? 1 : 0;
    }

    Connection& m_connection;
    SharedProgress& m_progress;
    InterruptedOnCancel m_interrupted;
};

QString quotedText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The engine's steps a whole check of the file takes, about: each row costs
// a few steps, one per column and some per index it must be found in.
qint64 estimatedCheckSteps(Connection& c)
{
    qint64 steps = 0;
    for (const QString& table : c.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        const qint64 rows = c.number(QStringLiteral("SELECT count(*) FROM main.%1").arg(Database::quoteName(table)));
        const qint64 columns = c.number(QStringLiteral("SELECT count(*) FROM pragma_table_info(?1)"), table);
        const qint64 indexes =
            c.number(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1"), table);
        steps += rows * (columns + 3 + 3 * indexes);
    }
    return std::max<qint64>(steps, 1);
}

// An index's entries, or its table's rows as that index holds them, summed:
// each entry's values (its key columns and the row's rowid) give a number
// that depends on every one of them and their order, and the numbers are
// added up, so that the sum does not depend on the order the entries come
// in. Two sides that hold the same entries give the same sum and count; a
// missing, extra or changed entry changes the sum.
struct EntrySum {
    quint64 sum = 0;
    quint64 count = 0;
};

class EntryHash {
public:
    // Eight bytes at a time; the last few with their count.
    void add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (; size >= 8; bytes += 8, size -= 8) {
            quint64 word = 0;
            std::memcpy(&word, bytes, 8);
            add(word);
        }
        quint64 last = size;
        for (std::size_t i = 0; i < size; ++i) last |= quint64(bytes[i]) << (8 * (i + 1));
        add(last);
    }
    void add(quint64 value)
    {
        m_hash = (m_hash ^ value) * 0x100000001b3ULL;
        m_hash ^= m_hash >> 32;
    }
    // Spread over every bit (splitmix64), so that sums of nearby entries do not cancel.
    quint64 value() const
    {
        quint64 z = m_hash + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    quint64 m_hash = 0xcbf29ce484222325ULL;
};

void addEntry(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* sum = static_cast<EntrySum*>(sqlite3_aggregate_context(context, sizeof(EntrySum)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    EntryHash hash;
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            hash.add(1);
            hash.add(quint64(sqlite3_value_int64(v)));
            break;
        case SQLITE_FLOAT: {
            // A whole number kept in a REAL column is stored as an integer:
            // either side may read it as one.
            const double d = sqlite3_value_double(v);
            if (d == std::trunc(d) && std::fabs(d) < 9.0e18) {
                hash.add(1);
                hash.add(quint64(qint64(d)));
            } else {
                hash.add(2);
                hash.add(&d, sizeof d);
            }
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = sqlite3_value_type(v) == SQLITE_TEXT;
            const void* data = text ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
            const int size = sqlite3_value_bytes(v);
            hash.add(text ? 3 : 4);
            hash.add(quint64(size));
            if (data) hash.add(data, std::size_t(size));
            break;
        }
        default:
            hash.add(5);
            break;
        }
    }
    sum->sum += hash.value();
    ++sum->count;
}

void entriesSummed(sqlite3_context* context)
{
    const auto* sum = static_cast<EntrySum*>(sqlite3_aggregate_context(context, 0));
    const QByteArray text = QByteArray::number(sum ? sum->sum : 0) + ' ' + QByteArray::number(sum ? sum->count : 0);
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

const QLatin1String kEntrySum("kalto_entry_sum");

void addEntrySum(Connection& c)
{
    sqlite3_create_function_v2(c.get(), kEntrySum.data(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                               nullptr, nullptr, &addEntry, &entriesSummed, nullptr);
}

// The condition of a partial index, as its definition writes it after WHERE;
// empty when it cannot be told (the engine then refuses the statements that
// use it, and the table's whole check is run instead).
QString partialCondition(const QString& sql)
{
    // The condition follows the column list, the first parenthesis.
    const std::optional<sql::Tokens> tokens = sql::tokenize(sql);
    if (!tokens) return {};
    const auto list = std::find_if(tokens->begin(), tokens->end(),
                                   [](const sql::Token& t) { return t.type == sql::Token::Group; });
    if (list == tokens->end() || tokens->end() - list < 3 || !sql::isWord(sql, *(list + 1), "WHERE")) return {};
    return sql.mid((list + 2)->begin).trimmed();
}

// Whether every index of the table holds exactly the entries of its rows
// (every row once in each index it belongs to, nothing more), by the sums
// of both sides. False also when an index cannot be compared so: a unique
// index (two rows must not share its key), one on expressions, one of a
// table without rowid, or a condition that cannot be told.
bool indexesHoldTheirRows(Connection& c, const QString& table)
{
    if (c.number(QStringLiteral("SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND name = ?1 AND "
                                "(wr OR type <> 'table')"),
                 table) != 0)
        return false;
    const QStringList columns = c.run(QStringLiteral("SELECT lower(name) FROM pragma_table_xinfo(?1)"), table);
    QString rowid;
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (!columns.contains(QLatin1String(name))) {
            rowid = QLatin1String(name);
            break;
        }
    if (rowid.isEmpty()) return false;

    struct Index {
        QString name, condition;
        QStringList key;
    };
    std::vector<Index> indexes;
    for (const QStringList& row : c.all(QStringLiteral("SELECT l.name, l.\"unique\", l.partial, m.sql FROM "
                                                         "pragma_index_list(?1) AS l LEFT JOIN main.sqlite_master AS m "
                                                         "ON m.type = 'index' AND m.name = l.name"),
                                          table)) {
        if (row[1] != u"0") return false;
        Index index{row[0], {}, {}};
        if (row[2] != u"0" && (index.condition = partialCondition(row[3])).isEmpty()) return false;
        for (const QStringList& column :
             c.all(QStringLiteral("SELECT cid, name FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno"), row[0])) {
            if (column[0].toInt() < 0) return false;
            index.key << Database::quoteName(column[1]);
        }
        if (index.key.isEmpty()) return false;
        index.key << rowid;
        indexes.push_back(std::move(index));
    }
    if (indexes.empty()) return true;

    // The rows, read once from the table itself for every index.
    QStringList sums;
    for (const Index& index : indexes)
        sums << kEntrySum + QLatin1Char('(') + index.key.join(QStringLiteral(", ")) + QLatin1Char(')') +
                    (index.condition.isEmpty() ? QString() : QStringLiteral(" FILTER (WHERE %1)").arg(index.condition));
    const auto fromRows = c.rows(QStringLiteral("SELECT %1 FROM main.%2 NOT INDEXED")
                                     .arg(sums.join(QStringLiteral(", ")), Database::quoteName(table)),
                                 {}, true);
    if (!fromRows) return false;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const Index& index = indexes[i];
        // Read from the index alone; a partial index is named with its own
        // condition, which the engine then does not test on its entries.
        const auto fromIndex =
            c.rows(QStringLiteral("SELECT %1(%2) FROM main.%3 INDEXED BY %4%5")
                       .arg(kEntrySum, index.key.join(QStringLiteral(", ")), Database::quoteName(table), Database::quoteName(index.name),
                            index.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.condition),
                   {}, true);
        if (!fromIndex || fromIndex->front().value(0) != fromRows->front().value(int(i))) return false;
    }
    return true;
}

// One piece of the check of a file: the engine's check of every page and
// row of the file (no table named), or what a table holds, either each of
// its indexes against its rows or, for a table without one, the engine's
// check of the table alone.
struct CheckPart {
    QString table;
    bool tableAlone = false;
    // About how much reading it takes, to share the pieces out evenly.
    qint64 weight = 0;
};

// The largest pieces first, so that the connections end together.
void largestFirst(std::vector<CheckPart>& parts)
{
    std::stable_sort(parts.begin(), parts.end(), [](const CheckPart& a, const CheckPart& b) { return a.weight > b.weight; });
}

// Runs one piece on one connection: throws DbError (errDamaged) when what
// it checks does not hold together.
void checkPart(Connection& c, const CheckPart& part)
{
    const auto holds = [](const QStringList& problems) { return problems.size() == 1 && problems.front() == u"ok"; };
    // What is wrong is told in the engine's terms; the user hears that it is.
    const auto damaged = [&] {
        return DbError(errDamaged, QStringLiteral("The database '%1' is damaged.").arg(fileName(c.path())),
                       SQLITE_CORRUPT);
    };
    if (part.table.isNull()) {
        if (!holds(c.run(QStringLiteral("PRAGMA main.quick_check(20)")))) throw damaged();
        return;
    }
    if (part.tableAlone) {
        if (!holds(c.run(QStringLiteral("PRAGMA main.quick_check(%1)").arg(quotedText(part.table))))) throw damaged();
        return;
    }
    if (indexesHoldTheirRows(c, part.table)) return;
    if (!holds(c.run(QStringLiteral("PRAGMA main.integrity_check(%1)").arg(quotedText(part.table))))) throw damaged();
}

// Runs the pieces, shared out among a few connections: the calling
// thread's is one of them, so that on the windows' thread the wait window
// answers. Throws the first failure.
qint64 checkParts(Connection& first, const std::vector<CheckPart>& parts, const FileProgress& progress,
                  qint64 expectedSteps)
{
    SharedProgress shared(progress, [expectedSteps](qint64 done) { return double(done) / double(expectedSteps); });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::optional<DbError> failure;
    const auto fails = [&](const DbError& e) {
        const std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = e;
        failed = true;
    };
    const auto work = [&](Connection& c) {
        try {
            addEntrySum(c);
            const Watch watch(c, shared);
            for (std::size_t part = 0; !failed && (part = next++) < parts.size();) checkPart(c, parts.at(part));
        } catch (const DbError& e) {
            fails(e);
        }
    };
    const QString path = first.path();
    const int helpers = int(std::min<qsizetype>(qsizetype(parts.size()), kCheckConnections)) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back([&] {
            try {
                Connection c(path, SQLITE_OPEN_READONLY);
                work(c);
            } catch (const DbError& e) {
                fails(e);
            }
        });
    work(first);
    for (std::thread& t : threads) t.join();
    if (failure) throw *failure;
    return shared.steps();
}

}  // namespace

qint64 UsedBytes(const QString& path)
{
    Connection c(path, SQLITE_OPEN_READONLY);
    return (c.number(QStringLiteral("PRAGMA page_count")) - c.number(QStringLiteral("PRAGMA freelist_count"))) *
           c.number(QStringLiteral("PRAGMA page_size"));
}

qint64 CheckFileWhole(const QString& path, const FileProgress& progress, qint64 expectedSteps)
{
    Connection first(path, SQLITE_OPEN_READONLY);
    if (expectedSteps <= 0)
        expectedSteps = progress ? estimatedCheckSteps(first) : 1;
    // The pages and rows of the whole file, then each table that has indexes.
    std::vector<CheckPart> parts{CheckPart{}};
    for (const QString& table :
         first.run(QStringLiteral("SELECT DISTINCT tbl_name FROM main.sqlite_master WHERE type = 'index'")))
        parts.push_back({table, false});
    return checkParts(first, parts, progress, expectedSteps);
}

void CheckFileForReading(const QString& path)
{
    Connection first(path, SQLITE_OPEN_READONLY);
    // The tables' rows against their indexes read them whole on both sides,
    // their pages with them; a table without one is checked alone.
    std::vector<CheckPart> parts;
    for (const QStringList& row : first.all(QStringLiteral(
             "SELECT t.name, (SELECT count(*) FROM main.sqlite_master AS i WHERE i.type = 'index' AND i.tbl_name = t.name) "
             "FROM main.sqlite_master AS t WHERE t.type = 'table' AND t.rootpage > 0 ORDER BY t.name"),
                                        QString())) {
        const qint64 indexes = row[1].toLongLong();
        // Its rows, about, told by the last rowid (one step down the table).
        qint64 rows = 0;
        try {
            if (const auto last = first.rows(QStringLiteral("SELECT max(rowid) FROM main.%1").arg(Database::quoteName(row[0])),
                                             {}, true))
                rows = last->empty() || last->front().isEmpty() ? 0 : last->front().front().toLongLong();
        } catch (const DbError&) {
            // Told by the check itself.
        }
        parts.push_back({row[0], indexes == 0, std::max<qint64>(rows, 0) * (indexes + 1)});
    }
    if (parts.empty()) parts.push_back({});
    largestFirst(parts);
    checkParts(first, parts, {}, 1);
}

qint64 CompactFileInto(const QString& path, const QString& target, const FileProgress& progress)
{
    // Opened for writing, though nothing is written to it: only so does the
    // engine copy the rows of a table with CHECK constraints page by page
    // (and its indexes as they are) rather than row by row into fresh
    // indexes, which takes ten times as long.
    Connection c(path, SQLITE_OPEN_READWRITE, copies::name());
    const qint64 expected =
        std::max<qint64>((c.number(QStringLiteral("PRAGMA page_count")) - c.number(QStringLiteral("PRAGMA freelist_count"))) *
                             c.number(QStringLiteral("PRAGMA page_size")),
                         1);
    // The copy grows as its pages are written; its size tells how far it is.
    SharedProgress shared(progress, [&](qint64) { return double(QFileInfo(target).size()) / double(expected); });
    // The engine syncs the copy as it syncs the file it copies, in one call
    // that nothing interrupts: on a copy of gigabytes a Cancel would wait
    // seconds for it. The caller syncs the copy itself, in steps.
    c.run(QStringLiteral("PRAGMA main.synchronous = OFF"));
    const Watch watch(c, shared);
    c.run(QStringLiteral("VACUUM main INTO ?1"), target);
    return shared.steps();
}

void LeaveWriteAheadMode(const QString& path)
{
    Connection c(path, SQLITE_OPEN_READWRITE);
    const auto modeIs = [](const std::vector<QStringList>& rows, const char* mode) {
        return !rows.empty() && !rows.front().isEmpty() &&
               rows.front().front().compare(QLatin1String(mode), Qt::CaseInsensitive) == 0;
    };
    if (!modeIs(c.all(QStringLiteral("PRAGMA main.journal_mode")), "wal")) return;
    // The engine answers with the mode it kept where another connection
    // holds the file.
    if (!modeIs(c.all(QStringLiteral("PRAGMA main.journal_mode = DELETE")), "delete")) fail(c.get(), SQLITE_BUSY, path);
}

struct FileChangesHeld::Held {
    explicit Held(const QString& path) : connection(path, SQLITE_OPEN_READWRITE) {}
    Connection connection;
};

FileChangesHeld::FileChangesHeld(const QString& path) : m_held(std::make_unique<Held>(path))
{
    Connection& c = m_held->connection;
    // The write lock: others read on, and none can start a change.
    if (sqlite3_exec(c.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) return;
    const int rc = sqlite3_extended_errcode(c.get());
    if ((rc & 0xff) != SQLITE_READONLY) fail(c.get(), rc, path);
    // A file this user may only read: a read lock, which no change can pass
    // to be saved.
    c.run(QStringLiteral("BEGIN"));
    c.run(QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
}

FileChangesHeld::~FileChangesHeld()
{
    // Nothing was changed: ending the transaction writes nothing.
    sqlite3_exec(m_held->connection.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace kalto::db
