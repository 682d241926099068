#include "platform/db/UnfinishedChange.h"

#include "platform/db/Database.h"
#include "platform/db/JournalBeside.h"
#include "platform/db/LongWork.h"
#include "platform/db/SchemaCheck.h"
#include "platform/files/UserFiles.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kalto::db {

namespace {

// What the engine leaves beside a file it was writing.
const char* const kJournals[] = {"-journal", "-wal"};
const QLatin1String kJournal("-journal");
const QLatin1String kLog("-wal");
// The program's own files beside a database while a journal is played into
// it: the copy of the file as it was, ".NAME.kalto-undo" (".NAME.kalto-
// undo-part" until it is whole), locked while in use, and the journal kept
// with it, ".NAME-journal.kalto-undo". Neither is a name the engine uses
// for a file of its own.
const QLatin1String kUndoSuffix(".kalto-undo");
const QLatin1String kPartSuffix(".kalto-undo-part");
// What a journal or log that is not the file's is kept as.
const QLatin1String kNotPlayedSuffix(".not-played");
// Engine steps between two looks at the wait window's Cancel.
constexpr int kStepsPerLook = 4000;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool present(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

void syncFolderOf(const QString& path)
{
    const int fd = ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

// Renames `from` to `name`, or to "name-2", "name-3" ... when that is taken,
// never over a file; the name it got, empty when it could not be renamed.
QString renameToFreeName(const QString& from, const QString& name)
{
    for (int n = 1; n < 1000; ++n) {
        const QString to = n == 1 ? name : name + QStringLiteral("-%1").arg(n);
        if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno == EEXIST) continue;
        // A file system that cannot rename so.
        if ((errno == EINVAL || errno == ENOSYS) && !present(to) && renameFile(from, to)) return to;
        return {};
    }
    return {};
}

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

bool isDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

[[noreturn]] void failed(sqlite3* db, int rc, const QString& shown)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_INTERRUPT) throw cancelledError();
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(shown), rc);
    if (isDamage(rc)) throw DbError(errDamaged, DamagedDatabaseMessage(shown), rc);
    if (cannotWriteHere(db, rc)) throw DbError(errUnfinishedChange, UnfinishedChangeMessage(shown));
    throw DbError(errCannotRead,
                  QStringLiteral("The database %1 could not be read: %2.").arg(shown, QString::fromUtf8(sqlite3_errstr(rc))),
                  rc);
}

// Runs a statement to its end, the first column of its rows into `rows`;
// the engine's code.
int run(sqlite3* db, const char* sql, QStringList* rows = nullptr)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            if (rows) *rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    return rc;
}

// Whether this user may write the file and make and remove files beside it.
bool writableHere(const QString& path)
{
    return ::access(encoded(path).constData(), W_OK) == 0 &&
           ::access(encoded(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

QString notPlayedMessage(const QString& shown, const QString& keptAs, bool log)
{
    return QStringLiteral("The %1 beside the database %2 does not fit it: %2 was left as it was, and the %3 is kept as %4.")
        .arg(log ? QStringLiteral("write-ahead log") : QStringLiteral("journal"), shown,
             log ? QStringLiteral("log") : QStringLiteral("journal"), keptAs);
}

// Keeps the journal or log beside `file` (its `suffix`) under a name that
// says it was not played, and says so.
[[noreturn]] void setAside(const QString& file, const QLatin1String& suffix, const QString& shown)
{
    const QString companion = file + suffix;
    const QString keptAs = renameToFreeName(companion, companion + kNotPlayedSuffix);
    if (keptAs.isEmpty()) throw DbError(errUnfinishedChange, UnfinishedChangeMessage(shown));
    syncFolderOf(file);
    throw DbError(errJournalNotPlayed, notPlayedMessage(shown, keptAs, suffix == kLog));
}

// A file descriptor of one of the program's own files, with its lock.
class OwnFile {
public:
    OwnFile() = default;
    explicit OwnFile(int fd) : m_fd(fd) {}
    OwnFile(OwnFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OwnFile& operator=(OwnFile&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~OwnFile()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Opens one of the program's own files beside `shown`'s file and takes its
// lock; invalid when there is none. Another copy of the program holding the
// lock is undoing the same change now: the file is in use.
OwnFile takeOwnFile(const QString& path, const QString& shown)
{
    OwnFile file(::open(encoded(path).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        throw DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(shown));
    return file;
}

// Keeps the journal under a second name: a link, or a copy where the file
// system has none. The system's error number, 0 when done.
int keepJournal(const QString& journal, const QString& kept)
{
    if (::linkat(AT_FDCWD, encoded(journal).constData(), AT_FDCWD, encoded(kept).constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) return errno;
    const OwnFile from(::open(encoded(journal).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const OwnFile to(::open(encoded(kept).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!from.valid() || !to.valid()) return errno;
    return files::CopyFileData(from.fd(), to.fd());
}

// A journal played into its file in place, with what puts the file back as
// it was: a copy of the file and the journal, kept beside it until the file
// played back is judged. Every step leaves names from which the next opening
// tells where a playback that was stopped stood (leftOver).
class Playback {
public:
    // What a playback that was stopped left beside `file`. A copy with its
    // journal: the file was not judged yet, and is judged against them. The
    // copy alone was being put back: it is. The journal alone, or a copy
    // being written, is what a playback that ended left: it goes.
    static std::optional<Playback> leftOver(const QString& file, const QString& shown)
    {
        Playback playback(file);
        if (const OwnFile part = takeOwnFile(playback.m_part, shown); part.valid())
            ::unlink(encoded(playback.m_part).constData());
        OwnFile copy = takeOwnFile(playback.m_copy, shown);
        const bool kept = present(playback.m_kept);
        if (copy.valid() && kept) {
            playback.m_lock = std::move(copy);
            return playback;
        }
        if (copy.valid()) {
            renameFile(playback.m_copy, file);
            syncFolderOf(file);
        } else if (kept) {
            ::unlink(encoded(playback.m_kept).constData());
        }
        return std::nullopt;
    }

    // Keeps a copy of `file` and its journal beside it. Throws DbError: a
    // Cancel of the wait window, or no room on the disk for the copy.
    static Playback begin(const QString& file, const QString& shown)
    {
        Playback playback(file);
        playback.m_lock = OwnFile(::open(encoded(playback.m_part).constData(),
                                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        int error = playback.m_lock.valid() ? 0 : errno;
        if (error == 0 && ::flock(playback.m_lock.fd(), LOCK_EX | LOCK_NB) != 0) error = errno;
        if (error == 0) {
            const OwnFile source(::open(encoded(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat st {};
            if (!source.valid() || ::fstat(source.fd(), &st) != 0) error = errno;
            if (error == 0) error = files::CopyFileData(source.fd(), playback.m_lock.fd(), [] { return longWorkCancelled(); });
            // Put back, the copy has the file's permissions.
            if (error == 0 && ::fchmod(playback.m_lock.fd(), st.st_mode & 07777) != 0) error = errno;
        }
        if (error == 0) error = keepJournal(playback.m_journal, playback.m_kept);
        // Whole, and with its journal kept: from here on it is the file as it was.
        if (error == 0 && !renameFile(playback.m_part, playback.m_copy)) error = errno;
        if (error != 0) {
            ::unlink(encoded(playback.m_kept).constData());
            if (playback.m_lock.valid()) ::unlink(encoded(playback.m_part).constData());
            if (error == ECANCELED) throw cancelledError();
            throw DbError(errUnfinishedChange,
                          QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, "
                                         "and no copy of it could be kept while the change is undone: %2.")
                              .arg(shown, files::WriteFailureReason(error, QFileInfo(file).absolutePath())));
        }
        syncFolderOf(file);
        return playback;
    }

    const QString& file() const { return m_file; }
    const QString& copy() const { return m_copy; }

    // The file played back is its own: what was kept goes, the copy first.
    void drop()
    {
        ::unlink(encoded(m_copy).constData());
        ::unlink(encoded(m_kept).constData());
    }

    // The journal is not the file's: it is kept as "NAME-journal.not-played"
    // before the file is put back as it was; the name it got.
    QString setJournalAside()
    {
        QString keptAs = renameToFreeName(m_kept, m_journal + kNotPlayedSuffix);
        if (keptAs.isEmpty()) keptAs = m_kept;
        renameFile(m_copy, m_file);
        syncFolderOf(m_file);
        return keptAs;
    }

    // Stopped before it was judged: the file with its journal as they were.
    void putBack()
    {
        if (present(m_journal)) ::unlink(encoded(m_kept).constData());
        else renameFile(m_kept, m_journal);
        renameFile(m_copy, m_file);
        syncFolderOf(m_file);
    }

private:
    explicit Playback(const QString& file) : m_file(file), m_journal(file + kJournal)
    {
        const QFileInfo info(file);
        const QString hidden = info.absolutePath() + QStringLiteral("/.") + info.fileName();
        m_part = hidden + kPartSuffix;
        m_copy = hidden + kUndoSuffix;
        m_kept = hidden + kJournal + kUndoSuffix;
    }

    QString m_file;
    QString m_journal;
    QString m_part;
    QString m_copy;
    QString m_kept;
    OwnFile m_lock;
};

enum class Verdict { Fits, DoesNotFit, NotPlayed };

// Whether the copy of the file as it was already held what the schema check
// refuses: then it is the file's own, and no sign of another's journal.
bool heldBefore(const QString& copy, const QString& shown)
{
    try {
        InertConnection db;
        if (OpenInert(copy, SQLITE_OPEN_READONLY, db) != SQLITE_OK) return false;
        CheckSchemaOn(db.get(), shown);
        return false;
    } catch (const DbError& e) {
        return e.number() == errForeignSchema;
    }
}

// Plays the journal beside `file` back (or reads its log) and judges what
// the file holds then: the pages whole (the engine's quick check) and a
// schema of this program's. A log is only read: it stays for the next
// connection to the file. Throws DbError for what keeps the file from being
// judged, a Cancel among them.
Verdict judge(const QString& file, const QString& copy, const QString& shown, bool log)
{
    InertConnection db;
    int rc = OpenInert(file, SQLITE_OPEN_READWRITE, db);
    sqlite3* raw = db.get();
    if (rc != SQLITE_OK) failed(raw, raw ? sqlite3_extended_errcode(raw) : rc, shown);
    if (log) sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_progress_handler(raw, kStepsPerLook, [](void*) { return longWorkCancelled() ? 1 : 0; }, nullptr);
    // One read transaction: the file stays as played back while it is judged.
    // Its first read takes the engine's lock, and the engine plays the
    // journal back then.
    rc = run(raw, "BEGIN");
    if (rc == SQLITE_OK) rc = run(raw, "PRAGMA main.schema_version");
    if (isDamage(rc)) return Verdict::DoesNotFit;
    if (rc != SQLITE_OK) failed(raw, rc, shown);
    // A writer that took the file meanwhile keeps its journal.
    if (!log && JournalIsHot(file)) return Verdict::NotPlayed;
    QStringList problems;
    rc = run(raw, "PRAGMA main.quick_check(1)", &problems);
    if (isDamage(rc)) return Verdict::DoesNotFit;
    if (rc != SQLITE_OK) failed(raw, rc, shown);
    if (problems != QStringList{QStringLiteral("ok")}) return Verdict::DoesNotFit;
    try {
        CheckSchemaOn(raw, shown);
    } catch (const DbError& e) {
        if (e.number() == errDamaged) return Verdict::DoesNotFit;
        if (e.number() != errForeignSchema) throw;
        // What the file held before is refused as the file's own later.
        return log || heldBefore(copy, shown) ? Verdict::Fits : Verdict::DoesNotFit;
    }
    return Verdict::Fits;
}

void playBack(Playback playback, const QString& shown)
{
    Verdict verdict = Verdict::Fits;
    try {
        verdict = judge(playback.file(), playback.copy(), shown, false);
    } catch (const DbError& e) {
        // Another program's lock kept the engine from the file: nothing was played.
        if (e.isLocked()) playback.drop();
        else playback.putBack();
        throw;
    } catch (...) {
        playback.putBack();
        throw;
    }
    if (verdict != Verdict::DoesNotFit) {
        playback.drop();
        return;
    }
    const QString keptAs = playback.setJournalAside();
    throw DbError(errJournalNotPlayed, notPlayedMessage(shown, keptAs, false));
}

// Removes a journal the engine does not play (JournalState::Cold): it would
// stay beside the file until the next write. Only while no other connection
// writes the file, whose journal it may be; a journal that stays does no harm.
void removeColdJournal(const QString& file)
{
    InertConnection db;
    if (OpenInert(file, SQLITE_OPEN_READWRITE, db) != SQLITE_OK) return;
    sqlite3* raw = db.get();
    // Another's lock is not waited for: the journal is theirs.
    sqlite3_busy_timeout(raw, 0);
    if (run(raw, "BEGIN IMMEDIATE") != SQLITE_OK) return;
    // While the write lock is held here, no writer can make it hot. The file
    // itself is not opened again: closing it would let go of the lock.
    const QString journal = file + kJournal;
    struct stat st {};
    if (::lstat(encoded(journal).constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
        !JournalIsHot(file))
        ::unlink(encoded(journal).constData());
    run(raw, "ROLLBACK");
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
    if (!QFileInfo(path).isFile()) return;
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString real = canonical.isEmpty() ? path : canonical;
    // Nothing beside the file is read, by the engine or here, that could
    // keep the reader waiting.
    RefuseNotOrdinaryFiles(real);
    if (writableHere(real)) {
        // A playback that was stopped is judged before anything else.
        if (std::optional<Playback> stopped = Playback::leftOver(real, shown)) {
            playBack(std::move(*stopped), shown);
            return;
        }
        switch (LookAtJournal(real)) {
        case JournalState::NotTheFiles: setAside(real, kJournal, shown);
        case JournalState::Hot: playBack(Playback::begin(real, shown), shown); break;
        case JournalState::WriterAtWork: return;
        case JournalState::Cold: removeColdJournal(real); break;
        case JournalState::None:
        case JournalState::Unreadable: break;
        }
        switch (LookAtLog(real)) {
        case LogState::NotTheFiles: setAside(real, kLog, shown);
        case LogState::Pages:
            if (judge(real, {}, shown, true) == Verdict::DoesNotFit) setAside(real, kLog, shown);
            return;
        case LogState::None:
        case LogState::Unreadable: break;
        }
    }
    if (!HasJournalBeside(real)) return;
    // What is left is for the engine to tell: a journal or log that cannot
    // be read here, or one beside a file that cannot be written here. Where
    // it could not be played back whole, nothing is tried: a connection that
    // only reads tells whether there is anything to undo, and the file stays
    // as it is.
    const int mode = writableHere(real) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // Never made here: a file gone meanwhile is the caller's to report.
    InertConnection db;
    int rc = OpenInert(real, mode, db);
    sqlite3* raw = db.get();
    if (rc != SQLITE_OK) failed(raw, raw ? sqlite3_extended_errcode(raw) : rc, shown);
    // The first read of the file's header takes the engine's shared lock, and
    // with it the engine finds the journal hot and copies its pages back.
    // Playing a journal back only copies pages: nothing of the schema runs.
    rc = run(raw, "PRAGMA main.schema_version");
    if (rc != SQLITE_OK) failed(raw, rc, shown);
}

}  // namespace kalto::db
