#include "platform/db/UnfinishedChange.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaCheck.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cerrno>
#include <unistd.h>

namespace kalto::db {

namespace {

// What the engine leaves beside a file it was writing.
const char* const kJournals[] = {"-journal", "-wal"};

// Whether the engine could not play the journal back because this user may
// not write the file, its folder or the journal: what it returns then, by
// experiment, is SQLITE_READONLY_ROLLBACK (a connection for reading only, or
// a file it may not write), SQLITE_CANTOPEN (a journal it may not write),
// SQLITE_IOERR_DELETE (the pages were put back, but the journal cannot be
// removed from its folder), and for a write-ahead log
// SQLITE_READONLY_RECOVERY and its kin.
bool cannotWriteHere(sqlite3* db, int rc)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH)
        return true;
    if (primary != SQLITE_IOERR) return false;
    if (rc == SQLITE_IOERR_DELETE) return true;
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    return systemError == EACCES || systemError == EPERM || systemError == EROFS;
}

[[noreturn]] void failed(sqlite3* db, int rc, const QString& shown)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(shown), rc);
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        throw DbError(errDamaged, DamagedDatabaseMessage(shown), rc);
    if (cannotWriteHere(db, rc)) throw DbError(errUnfinishedChange, UnfinishedChangeMessage(shown));
    throw DbError(errCannotRead,
                  QStringLiteral("The database %1 could not be read: %2.").arg(shown, QString::fromUtf8(sqlite3_errstr(rc))),
                  rc);
}

// Whether this user may write the file and make and remove files beside it.
bool writableHere(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

}  // namespace

bool HasJournalBeside(const QString& path)
{
    // The engine keeps the journal beside the file a link leads to.
    const QString real = QFileInfo(path).canonicalFilePath();
    for (const char* suffix : kJournals)
        if (QFileInfo::exists((real.isEmpty() ? path : real) + QLatin1String(suffix))) return true;
    return false;
}

QString UnfinishedChangeMessage(const QString& shownPath)
{
    return QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, and the file "
                          "or its folder cannot be written here. Open it once where it can be written so the change "
                          "can be undone.")
        .arg(shownPath);
}

void UndoUnfinishedChange(const QString& path, const QString& shownPath)
{
    if (!HasJournalBeside(path) || !QFileInfo(path).isFile()) return;
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    const QString real = QFileInfo(path).canonicalFilePath();
    // Where the journal could not be played back whole, nothing is tried:
    // a connection that only reads tells whether there is anything to undo,
    // and the file stays as it is.
    const int mode = writableHere(real) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // Never made here: a file gone meanwhile is the caller's to report.
    InertConnection db;
    int rc = OpenInert(real, mode, db);
    sqlite3* raw = db.get();
    if (rc != SQLITE_OK) failed(raw, raw ? sqlite3_extended_errcode(raw) : rc, shown);
    // The first read of the file's header takes the engine's shared lock, and
    // with it the engine finds the journal hot and copies its pages back.
    // Playing a journal back only copies pages: nothing of the schema runs.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(raw, "PRAGMA main.schema_version", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(raw);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) failed(raw, rc, shown);
}

}  // namespace kalto::db
