#include "platform/db/FileWork.h"

#include "platform/db/EngineBounds.h"
#include "platform/db/LongWork.h"
#include "platform/files/UserFiles.h"
#include "platform/db/SchemaCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace kalto::db {

namespace {

// Steps of the engine between two looks at the progress.
constexpr int kStepsPerLook = 1000;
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
        throw DbError(errDiskFull, QStringLiteral("There is not enough space left on the disk."), rc);
    }
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH ||
        (fileFailed && (systemError == EACCES || systemError == EPERM || systemError == EROFS)))
        throw DbError(errNotUpdatable,
                      QStringLiteral("You do not have permission to read or write '%1' or its folder.").arg(name), rc);
    if (primary == SQLITE_CANTOPEN)
        throw DbError(errCannotRead, QStringLiteral("The file '%1' cannot be opened.").arg(name), rc);
    throw DbError(rc, QStringLiteral("The database '%1' could not be read or written (%2).").arg(name, detail), rc);
}

class Connection {
public:
    Connection(const QString& path, int flags) : m_path(path)
    {
        RefuseNotOrdinaryFiles(path);
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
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

    // Runs a statement to its end, `text` bound to ?1; the first column of each row.
    QStringList run(const QString& sql, const QString& text = {})
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(m_db, rc, m_path);
        const QByteArray bound = text.toUtf8();
        if (!text.isNull())
            sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        QStringList rows;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(m_db, rc, m_path);
        return rows;
    }
    qint64 number(const QString& sql, const QString& text = {}) { return run(sql, text).value(0).toLongLong(); }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// Counts the engine's steps while a statement runs and reports the share
// `measure` gives, no more often than kReportEvery; the statement is bound
// as every other (LongWork.h): a Cancel of the wait window stops it.
class Watch {
public:
    Watch(Connection& connection, const FileProgress& progress, std::function<double(qint64 steps)> measure)
        : m_connection(connection), m_progress(progress), m_measure(std::move(measure))
    {
        sqlite3_progress_handler(m_connection.get(), kStepsPerLook, &Watch::look, this);
    }
    ~Watch() { sqlite3_progress_handler(m_connection.get(), 0, nullptr, nullptr); }
    qint64 steps() const { return m_steps; }

private:
    static int look(void* self)
    {
        auto* w = static_cast<Watch*>(self);
        w->m_steps += kStepsPerLook;
        const auto now = std::chrono::steady_clock::now();
        if (w->m_progress && now - w->m_last >= kReportEvery) {
            w->m_last = now;
            // Never full before the work is: the estimate may fall short.
            w->m_progress(std::clamp(w->m_measure(w->m_steps), 0.0, 0.99));
        }
        return longWorkCancelled() ? 1 : 0;
    }

    Connection& m_connection;
    const FileProgress& m_progress;
    std::function<double(qint64)> m_measure;
    qint64 m_steps = 0;
    std::chrono::steady_clock::time_point m_last{};
};

// The engine's steps a whole check of the file takes, about: each row costs
// a few steps, one per column and some per index it must be found in.
qint64 estimatedCheckSteps(Connection& c)
{
    qint64 steps = 0;
    for (const QString& table : c.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                               QLatin1Char('"');
        const qint64 rows = c.number(QStringLiteral("SELECT count(*) FROM main.%1").arg(quoted));
        const qint64 columns = c.number(QStringLiteral("SELECT count(*) FROM pragma_table_info(?1)"), table);
        const qint64 indexes =
            c.number(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1"), table);
        steps += rows * (columns + 3 + 3 * indexes);
    }
    return std::max<qint64>(steps, 1);
}

}  // namespace

qint64 EstimatedCheckSteps(const QString& path)
{
    Connection c(path, SQLITE_OPEN_READONLY);
    return estimatedCheckSteps(c);
}

qint64 UsedBytes(const QString& path)
{
    Connection c(path, SQLITE_OPEN_READONLY);
    return (c.number(QStringLiteral("PRAGMA page_count")) - c.number(QStringLiteral("PRAGMA freelist_count"))) *
           c.number(QStringLiteral("PRAGMA page_size"));
}

qint64 CheckFileWhole(const QString& path, const FileProgress& progress, qint64 expectedSteps)
{
    Connection c(path, SQLITE_OPEN_READONLY);
    if (expectedSteps <= 0)
        expectedSteps = progress ? estimatedCheckSteps(c) : 1;
    QStringList problems;
    qint64 steps = 0;
    {
        Watch watch(c, progress, [expectedSteps](qint64 done) { return double(done) / double(expectedSteps); });
        problems = c.run(QStringLiteral("PRAGMA main.integrity_check(20)"));
        steps = watch.steps();
    }
    // What is wrong is told in the engine's terms; the user hears that it is.
    if (problems.size() != 1 || problems.front() != u"ok")
        throw DbError(errDamaged, QStringLiteral("The database '%1' is damaged.").arg(fileName(path)), SQLITE_CORRUPT);
    return steps;
}

void CompactFileInto(const QString& path, const QString& target, const FileProgress& progress)
{
    Connection c(path, SQLITE_OPEN_READONLY);
    const qint64 expected =
        std::max<qint64>((c.number(QStringLiteral("PRAGMA page_count")) - c.number(QStringLiteral("PRAGMA freelist_count"))) *
                             c.number(QStringLiteral("PRAGMA page_size")),
                         1);
    // The copy grows as its pages are written; its size tells how far it is.
    Watch watch(c, progress, [&](qint64) { return double(QFileInfo(target).size()) / double(expected); });
    c.run(QStringLiteral("VACUUM main INTO ?1"), target);
}

}  // namespace kalto::db
