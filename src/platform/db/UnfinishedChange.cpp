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
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kalto::db {

namespace {

// What the engine leaves beside a file it was writing.
const char* const kJournals[] = {"-journal", "-wal"};
const QLatin1String kJournal("-journal");
const QLatin1String kLog("-wal");
// The copy of a file a journal is first played into, ".NAME.kalto-trial",
// with the engine's journal of that copy beside it. Not a name the engine
// uses for a file of its own.
const QLatin1String kTrialSuffix(".kalto-trial");
// What earlier builds kept beside a file while they played a journal into
// it in place: a copy of the file (".kalto-undo-part" until it was whole)
// and the journal. Nothing shows what such a file holds, so none is ever put
// in the database's place.
const char* const kEarlierCopies[] = {".kalto-undo", ".kalto-undo-part", "-journal.kalto-undo"};
// What a journal or log that is not the file's is kept as; and such an
// earlier copy.
const QLatin1String kNotPlayedSuffix(".not-played");
const QLatin1String kNotUsedSuffix(".not-used");
// Engine steps between two looks at the wait window's Cancel.
constexpr int kStepsPerLook = 4000;
// The engine's file locks lie at the pending byte; a reader holds a range
// of bytes after it, which a writer takes whole before it changes the file.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;
// How often the thread that waits for a check lets the wait window answer.
constexpr auto kLookEvery = std::chrono::milliseconds(20);

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool present(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// A hidden name of the program's own beside `file`: ".NAME" and `suffix`.
QString besideFile(const QString& file, const QString& suffix)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + suffix;
}

void syncFolderOf(const QString& path)
{
    const int fd = ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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
        // A file system that cannot rename so: a link made is never over a file.
        if ((errno == EINVAL || errno == ENOSYS) &&
            ::link(encoded(from).constData(), encoded(to).constData()) == 0) {
            ::unlink(encoded(from).constData());
            return to;
        }
        if (errno == EEXIST) continue;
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

DbError inUse(const QString& shown)
{
    return DbError(errLocked, QStringLiteral("The database '%1' is in use by another program.").arg(shown));
}

[[noreturn]] void failed(sqlite3* db, int rc, const QString& shown)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_INTERRUPT) throw cancelledError();
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw DbError(errLocked, inUse(shown).description(), rc);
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

// The same on a thread of its own, while this one lets the wait window
// answer: the engine checks the pages of a file without calling any
// progress handler, for seconds on a large file. A Cancel interrupts it.
int runWhileTheWindowAnswers(sqlite3* db, const char* sql, QStringList* rows)
{
    std::promise<int> ended;
    std::future<int> end = ended.get_future();
    std::thread worker([&] {
        int rc = SQLITE_INTERRUPT;
        try {
            const InterruptedOnCancel interrupted(db);
            rc = run(db, sql, rows);
        } catch (const DbError&) {
            // Cancelled before it began.
        }
        ended.set_value(rc);
    });
    while (end.wait_for(kLookEvery) != std::future_status::ready) longWorkCancelled();
    worker.join();
    return end.get();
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
// says it was not played; the sentence that says so.
QString setAside(const QString& file, const QLatin1String& suffix, const QString& shown)
{
    const QString companion = file + suffix;
    const QString keptAs = renameToFreeName(companion, companion + kNotPlayedSuffix);
    if (keptAs.isEmpty()) throw DbError(errUnfinishedChange, UnfinishedChangeMessage(shown));
    syncFolderOf(file);
    return notPlayedMessage(shown, keptAs, suffix == kLog);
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

// Opens a file of the program's own name beside `shown`'s file and takes
// its lock; invalid when there is no ordinary file of that name. Another
// copy of the program holding the lock is at work on the file now: it is in
// use.
OwnFile takeOwnFile(const QString& path, const QString& shown)
{
    OwnFile file(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) throw inUse(shown);
    return file;
}

// Removes a database file of the program's own and what the engine left
// beside it.
void removeWithCompanions(const QString& path)
{
    for (const char* suffix : files::kEngineCompanions) ::unlink(encoded(path + QLatin1String(suffix)).constData());
    ::unlink(encoded(path).constData());
}

// The file held as the engine's readers hold it: while this process holds
// it, no other program can take the file to write, so none plays its
// journal or changes it meanwhile. The system lets go of it when any
// descriptor this process has of the file is closed: the engine's
// connection that plays the journal into the file does so last.
class HeldForReading {
public:
    HeldForReading(const QString& path, const QString& shown)
        : m_fd(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))
    {
        if (!m_fd.valid())
            throw DbError(errCannotRead, QStringLiteral("The database %1 could not be read: %2.")
                                             .arg(shown, QString::fromLocal8Bit(std::strerror(errno)).toLower()));
        // As the engine takes it: first the pending byte, which a writer
        // about to change the file holds, then the readers' range.
        if (!lock(F_RDLCK, kPendingByte, 1)) throw inUse(shown);
        const bool held = lock(F_RDLCK, kSharedFirst, kSharedSize);
        lock(F_UNLCK, kPendingByte, 1);
        if (!held) throw inUse(shown);
    }
    int fd() const { return m_fd.fd(); }

private:
    // False when another program's lock stands in the way; a file system
    // without locks is judged without them, as the engine works on it.
    bool lock(short type, off_t start, off_t length)
    {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = start;
        range.l_len = length;
        return ::fcntl(m_fd.fd(), F_SETLK, &range) == 0 || (errno != EAGAIN && errno != EACCES);
    }

    OwnFile m_fd;
};

enum class Verdict { Fits, DoesNotFit };

// Plays what was left beside a file into it (or reads its log) through a
// connection of its own, and judges what it holds then with the engine's
// whole check: every page, and every index against its table. A log is
// only read: it stays for the next connection to the file. Throws DbError
// for what keeps the file from being judged, a Cancel among them.
Verdict playAndJudge(const QString& path, const QString& shown, bool log)
{
    InertConnection db;
    int rc = OpenInert(path, SQLITE_OPEN_READWRITE, db);
    sqlite3* raw = db.get();
    if (rc != SQLITE_OK) {
        rc = raw ? sqlite3_extended_errcode(raw) : rc;
        if (isDamage(rc)) return Verdict::DoesNotFit;
        failed(raw, rc, shown);
    }
    if (log) sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_progress_handler(raw, kStepsPerLook, [](void*) { return longWorkCancelled() ? 1 : 0; }, nullptr);
    // The first read takes the engine's lock, and the engine plays the
    // journal back then, or reads the log.
    rc = run(raw, "PRAGMA main.schema_version");
    // Played back, a file's own journal leaves it as long as its first page
    // says: the engine cuts it to the length the journal kept, which its
    // first page held then. Another's may leave pages past that end, which
    // the engine's check never reads.
    QStringList pages;
    QStringList pageSize;
    if (rc == SQLITE_OK && !log) rc = run(raw, "PRAGMA main.page_count", &pages);
    if (rc == SQLITE_OK && !log) rc = run(raw, "PRAGMA main.page_size", &pageSize);
    if (rc == SQLITE_OK && !log && pages.value(0).toLongLong() * pageSize.value(0).toLongLong() != QFileInfo(path).size())
        return Verdict::DoesNotFit;
    QStringList problems;
    if (rc == SQLITE_OK) rc = runWhileTheWindowAnswers(raw, "PRAGMA main.integrity_check(1)", &problems);
    if (isDamage(rc)) return Verdict::DoesNotFit;
    if (rc != SQLITE_OK) failed(raw, rc, shown);
    return problems == QStringList{QStringLiteral("ok")} ? Verdict::Fits : Verdict::DoesNotFit;
}

// A copy of a file with the journal left beside it, for the journal to be
// played into and judged there before it touches the file. Made new under
// the program's own name and locked while it lives; gone with it.
class Trial {
public:
    // Throws DbError: another copy of the program judging the same journal
    // now, no room on the disk for the copy, a Cancel of the wait window.
    Trial(const QString& file, int fileFd, const QString& shown)
        : m_path(besideFile(file, kTrialSuffix)),
          m_lock(::open(encoded(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (!m_lock.valid()) {
            if (errno == EEXIST) throw inUse(shown);
            notMade(errno, file, shown);
        }
        // Another copy that took it before its lock was held removes it.
        struct stat mine {};
        struct stat named {};
        if (::flock(m_lock.fd(), LOCK_EX | LOCK_NB) != 0 || ::fstat(m_lock.fd(), &mine) != 0 ||
            ::stat(encoded(m_path).constData(), &named) != 0 || mine.st_ino != named.st_ino || mine.st_dev != named.st_dev)
            throw inUse(shown);
        m_made = true;
        const auto cancelled = [] { return longWorkCancelled(); };
        // Thrown away after use: nothing of it need reach the disk.
        int error = files::CopyFileData(fileFd, m_lock.fd(), cancelled, false);
        if (error == 0) {
            const OwnFile journal(::open(encoded(file + kJournal).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            const OwnFile copy(::open(encoded(m_path + kJournal).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            error = !journal.valid() || !copy.valid() ? errno : files::CopyFileData(journal.fd(), copy.fd(), cancelled, false);
        }
        if (error != 0) {
            remove();
            if (error == ECANCELED) throw cancelledError();
            notMade(error, file, shown);
        }
        if (gJournalStepHook) gJournalStepHook(JournalStep::TrialMade);
    }
    ~Trial() { remove(); }
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

    Verdict judge(const QString& shown) const { return playAndJudge(m_path, shown, false); }

private:
    [[noreturn]] static void notMade(int error, const QString& file, const QString& shown)
    {
        throw DbError(errUnfinishedChange,
                      QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, and "
                                     "no copy of it could be made to try the undoing on first: %2. Nothing in it was "
                                     "changed.")
                          .arg(shown, files::WriteFailureReason(error, QFileInfo(file).absolutePath())));
    }

    // While its lock is held: no other copy of the program takes it.
    void remove()
    {
        if (!m_made) return;
        m_made = false;
        removeWithCompanions(m_path);
    }

    QString m_path;
    OwnFile m_lock;
    bool m_made = false;
};

// Removes the trial a stopped program left beside `file`, unless a running
// copy of the program holds it: it is judging the same journal now.
void removeTrialLeftOver(const QString& file, const QString& shown)
{
    const QString trial = besideFile(file, kTrialSuffix);
    if (!present(trial)) return;
    const OwnFile held = takeOwnFile(trial, shown);
    if (held.valid()) removeWithCompanions(trial);
}

// Lets the engine read the file's header through a connection of its own
// (`mode`): the first read takes the engine's shared lock, with which it
// finds a journal hot and copies its pages back; a connection that only
// reads tells whether there is anything to undo, and changes nothing.
// Playing a journal back only copies pages: nothing of the schema runs.
void letTheEngineRead(const QString& file, int mode, const QString& shown)
{
    // Never made here: a file gone meanwhile is the caller's to report.
    InertConnection db;
    int rc = OpenInert(file, mode, db);
    sqlite3* raw = db.get();
    if (rc != SQLITE_OK) failed(raw, raw ? sqlite3_extended_errcode(raw) : rc, shown);
    rc = run(raw, "PRAGMA main.schema_version");
    if (rc != SQLITE_OK) failed(raw, rc, shown);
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
    if (::lstat(encoded(journal).constData(), &st) == 0 && S_ISREG(st.st_mode) && !JournalIsHot(file))
        ::unlink(encoded(journal).constData());
    run(raw, "ROLLBACK");
}

// The journal beside the file: played into it when it is shown to be its
// own, kept aside (the sentence into `told`) when it is not. False when it
// is the journal of a writer at work on the file now.
bool settleJournal(const QString& file, const QString& shown, QStringList& told)
{
    if (!present(file + kJournal)) return true;
    const HeldForReading held(file, shown);
    switch (LookAtJournal(file, held.fd())) {
    case JournalState::NotTheFiles: told << setAside(file, kJournal, shown); return true;
    case JournalState::WriterAtWork: return false;
    case JournalState::Cold: removeColdJournal(file); return true;
    case JournalState::None:
    case JournalState::Unreadable: return true;
    case JournalState::Hot: break;
    }
    Verdict verdict = Verdict::DoesNotFit;
    {
        const Trial trial(file, held.fd(), shown);
        verdict = trial.judge(shown);
        if (gJournalStepHook) gJournalStepHook(JournalStep::TrialJudged);
    }
    if (verdict == Verdict::DoesNotFit) {
        told << setAside(file, kJournal, shown);
        return true;
    }
    // The last moment a Cancel leaves the file and its journal as they were.
    LongWork().check();
    letTheEngineRead(file, SQLITE_OPEN_READWRITE, shown);
    return true;
}

// The write-ahead log beside the file, judged through the file without
// being written into it: kept aside (the sentence into `told`) when it does
// not fit. True when one that fits stays beside the file.
bool settleLog(const QString& file, const QString& shown, QStringList& told)
{
    switch (LookAtLog(file)) {
    case LogState::NotTheFiles: told << setAside(file, kLog, shown); return false;
    case LogState::Pages:
        if (playAndJudge(file, shown, true) == Verdict::Fits) return true;
        told << setAside(file, kLog, shown);
        return false;
    case LogState::None:
    case LogState::Unreadable: return false;
    }
    return false;
}

// Moves what earlier builds kept beside the file aside, never over a file,
// under a name that says it was not used; a sentence each into `told`.
void keepEarlierCopiesAside(const QString& file, const QString& shown, QStringList& told)
{
    for (const char* suffix : kEarlierCopies) {
        const QString copy = besideFile(file, QLatin1String(suffix));
        if (!present(copy)) continue;
        // An earlier build holding it is at work on the file now.
        const OwnFile held = takeOwnFile(copy, shown);
        const QString visible = QFileInfo(copy).absolutePath() + u'/' + QFileInfo(copy).fileName().mid(1);
        const QString keptAs = renameToFreeName(copy, visible + kNotUsedSuffix);
        const QString where = keptAs.isEmpty() ? QStringLiteral("that file was left where it lies")
                                               : QStringLiteral("that file is kept as %1").arg(keptAs);
        told << QStringLiteral("The file %1 beside the database %2 is not one Kalto 5 can show it made for it, and was "
                               "not put in its place: %2 was left as it was, and %3.")
                    .arg(copy, shown, where);
    }
    if (!told.isEmpty()) syncFolderOf(file);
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
        removeTrialLeftOver(real, shown);
        // Said last, but moved first: an earlier build at work on the file
        // now shows before anything changes.
        QStringList earlier;
        keepEarlierCopiesAside(real, shown, earlier);
        QStringList told;
        const bool writerAtWork = !settleJournal(real, shown, told);
        const bool logStays = !writerAtWork && settleLog(real, shown, told);
        told << earlier;
        if (!told.isEmpty()) throw DbError(errJournalNotPlayed, told.join(u' '));
        if (writerAtWork || logStays) return;
    }
    if (!HasJournalBeside(real)) return;
    // What is left is for the engine to tell: a journal or log that cannot
    // be read here, or one beside a file that cannot be written here. Where
    // it could not be played back whole, nothing is tried: the file stays as
    // it is.
    letTheEngineRead(real, writableHere(real) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, shown);
}

}  // namespace kalto::db
