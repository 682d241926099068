#include "platform/db/UnfinishedChange.h"

#include "platform/db/Database.h"
#include "platform/db/JournalBeside.h"
#include "platform/db/JournalOutOfSight.h"
#include "platform/db/JournalTrial.h"
#include "platform/db/LongWork.h"
#include "platform/db/SchemaCheck.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kalto::db {

namespace {

// What the engine leaves beside a file it was writing.
const char* const kJournals[] = {"-journal", "-wal"};
const QLatin1String kJournal("-journal");
const QLatin1String kLog("-wal");
// What earlier builds kept beside a file while they played a journal into
// it in place: a copy of the file (".kalto-undo-part" until it was whole)
// and the journal. Nothing shows what such a file holds, so none is ever put
// in the database's place.
const char* const kEarlierCopies[] = {".kalto-undo", ".kalto-undo-part", "-journal.kalto-undo"};
// What a journal or log that is not the file's is kept as.
const QLatin1String kNotPlayedSuffix(".not-played");
// Engine steps between two looks at the wait window's Cancel.
constexpr int kStepsPerLook = 4000;
// How often the thread that waits for a check lets the wait window answer.
constexpr auto kLookEvery = std::chrono::milliseconds(20);
// The most of the engine's findings compared between a file as it stands
// and as a journal leaves it.
constexpr int kFindingsCompared = 100;
// A finding of its own: the engine cuts a file its own journal is played
// into to the length its first page then gives.
const QString kLengthFinding = QStringLiteral("the file is not as long as its pages");

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool present(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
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
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw DbError(errLocked, FileInUse(shown).description(), rc);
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
    const QString keptAs = RenameToFreeName(companion, companion + kNotPlayedSuffix);
    if (keptAs.isEmpty()) throw DbError(errUnfinishedChange, UnfinishedChangeMessage(shown));
    files::SyncFolderOf(file);
    return notPlayedMessage(shown, keptAs, suffix == kLog);
}

// The file held as the engine's readers hold it: while this process holds
// it, no other program can take the file to write, so none plays its
// journal or changes it meanwhile. The system lets go of it when any
// descriptor this process has of the file is closed: the engine's
// connection that plays the journal into the file does so last.
class HeldForReading {
public:
    HeldForReading(const QString& path, const QString& shown) : m_fd(openToLock(path))
    {
        if (!m_fd.valid())
            throw DbError(errCannotRead, QStringLiteral("The database %1 could not be read: %2.")
                                             .arg(shown, QString::fromLocal8Bit(std::strerror(errno)).toLower()));
        hold(shown);
    }
    int fd() const { return m_fd.fd(); }

    // Holds it again after another descriptor of the file was closed (a
    // connection of the engine's), which let go of it.
    void hold(const QString& shown)
    {
        // As the engine takes it: first the pending byte, which a writer
        // about to change the file holds, then the readers' range.
        if (!lock(F_RDLCK, kEnginePendingByte, 1)) throw FileInUse(shown);
        const bool held = lock(F_RDLCK, kEngineSharedFirst, kEngineSharedSize);
        lock(F_UNLCK, kEnginePendingByte, 1);
        if (!held) throw FileInUse(shown);
    }

    // The engine's lock of a writer about to change the file, taken as the
    // engine takes it: while it is held, no writer can begin, nor make a
    // journal beside the file. False when a writer holds it.
    bool reserve() { return (::fcntl(m_fd.fd(), F_GETFL) & O_ACCMODE) == O_RDWR && lock(F_WRLCK, kEngineReservedByte, 1); }
    void unreserve() { lock(F_UNLCK, kEngineReservedByte, 1); }

private:
    // A writer's lock is taken only through a descriptor that may write.
    static files::FileDescriptor openToLock(const QString& path)
    {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        const int fd = ::open(encoded(path).constData(), O_RDWR | flags);
        return files::FileDescriptor(fd >= 0 ? fd : ::open(encoded(path).constData(), O_RDONLY | flags));
    }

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

    files::FileDescriptor m_fd;
};

// The engine's whole check of a database on the connection `raw` (every
// page, and every index against its table), the first findings of it, and
// whether the file is as long as its first page says (`length`).
Judgement checkWhole(sqlite3* raw, const QString& path, bool length, const QString& shown)
{
    Judgement judged;
    QStringList pages;
    QStringList pageSize;
    int rc = SQLITE_OK;
    if (length) rc = run(raw, "PRAGMA main.page_count", &pages);
    if (length && rc == SQLITE_OK) rc = run(raw, "PRAGMA main.page_size", &pageSize);
    if (length && rc == SQLITE_OK && pages.value(0).toLongLong() * pageSize.value(0).toLongLong() != QFileInfo(path).size())
        judged.findings << kLengthFinding;
    QStringList problems;
    if (rc == SQLITE_OK)
        rc = runWhileTheWindowAnswers(
            raw, QStringLiteral("PRAGMA main.integrity_check(%1)").arg(kFindingsCompared).toUtf8().constData(), &problems);
    if (isDamage(rc)) return {};
    if (rc != SQLITE_OK) failed(raw, rc, shown);
    judged.readable = true;
    if (problems != QStringList{QStringLiteral("ok")}) {
        judged.findings << problems;
        judged.whole = problems.size() < kFindingsCompared;
    }
    return judged;
}

// Plays what was left beside a file into it (or reads its log) through a
// connection of its own, and judges what it holds then with the engine's
// whole check. A log is only read: it stays for the next connection to the
// file. Throws DbError for what keeps the file from being judged, a Cancel
// among them.
Judgement playAndJudge(const QString& path, const QString& shown, bool log)
{
    InertConnection db;
    // A log is read with the file by a connection that only reads, which
    // makes nothing beside it (LogLessReading.h): the log is judged where
    // the file is only read too, as an import's source.
    int rc = OpenInert(path, log ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, db);
    sqlite3* raw = db.get();
    if (rc != SQLITE_OK) {
        rc = raw ? sqlite3_extended_errcode(raw) : rc;
        if (isDamage(rc)) return {};
        failed(raw, rc, shown);
    }
    if (log) sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_progress_handler(raw, kStepsPerLook, [](void*) { return longWorkCancelled() ? 1 : 0; }, nullptr);
    // The first read takes the engine's lock, and the engine plays the
    // journal back then, or reads the log.
    rc = run(raw, "PRAGMA main.schema_version");
    if (isDamage(rc)) return {};
    if (rc != SQLITE_OK) failed(raw, rc, shown);
    // Played back, a file's own journal leaves it as long as its first page
    // says. Another's may leave pages past that end, which the engine's
    // check never reads.
    return checkWhole(raw, path, !log, shown);
}

// The file as it stands, whatever lies beside it, judged by the engine's
// whole check. Only read.
Judgement judgeAsItStands(const QString& path, const QString& shown)
{
    InertConnection db;
    int rc = OpenInertAsItStands(path, db);
    sqlite3* raw = db.get();
    if (rc != SQLITE_OK) {
        rc = raw ? sqlite3_extended_errcode(raw) : rc;
        if (isDamage(rc)) return {};
        failed(raw, rc, shown);
    }
    rc = run(raw, "PRAGMA main.schema_version");
    if (isDamage(rc)) return {};
    if (rc != SQLITE_OK) failed(raw, rc, shown);
    return checkWhole(raw, path, true, shown);
}

// Whether a journal that leaves the trial with `played` findings is the
// file's own change, the file holding `asItStands` findings without it: it
// brings no fault the file does not already have. Only where both could be
// read and every finding of the trial is known.
bool bringsNoNewFault(const Judgement& played, const Judgement& asItStands)
{
    if (!played.readable || !asItStands.readable || !played.whole) return false;
    for (const QString& finding : played.findings)
        if (!asItStands.findings.contains(finding)) return false;
    return true;
}

// The refusal of a file that held faults before a journal beside it could
// be judged: whether the journal is its own cannot be told. Where a stray
// file lies under the name of the list of files the journal's change
// names, that file is named, and what to do with it: out of the way, the
// journal is one the engine plays nothing of.
DbError cannotTell(const QString& file, const QString& shown)
{
    const QString cannot = QStringLiteral("The database %1 is damaged: it holds faults, and the journal %2 beside it "
                                          "cannot be shown to undo a change a stopped program left unfinished in it.")
                               .arg(shown, file + kJournal);
    if (const QString stray = SuperJournalNotListingIt(file); !stray.isEmpty())
        return DbError(errDamaged, cannot + QStringLiteral(" The journal names %1 as the list of the files of its "
                                                           "change, but %1 does not list it: %1 is a stray file, and "
                                                           "while it lies there the journal is not played. Nothing was "
                                                           "changed. Move %1 out of its folder and open %2 again; keep "
                                                           "%2 and the journal together.")
                                               .arg(stray, shown));
    return DbError(errDamaged, cannot + QStringLiteral(" Nothing was changed: %1 and the journal were left as they "
                                                       "were; keep them together.")
                                            .arg(shown));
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

// What the wait window says while what was left beside the file is judged.
QString checkedAndUndone(const QString& shown)
{
    return QStringLiteral("An unfinished change to %1 is being checked and undone").arg(shown);
}

// The journal as it lay when it was looked at: the same file, of the same
// size, changed at the same moment.
struct JournalSeen {
    explicit JournalSeen(const QString& journal)
    {
        struct stat st {};
        if (::lstat(encoded(journal).constData(), &st) != 0) return;
        identity = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                    qint64(st.st_mtim.tv_nsec)};
    }
    bool operator==(const JournalSeen&) const = default;
    std::array<qint64, 5> identity{};
};

// Removes a journal the engine plays nothing of (JournalState::Cold): it
// would leave one with a zeroed header beside the file until the next write,
// and play a short one only to find nothing, deleting what it may name. Only
// while no writer can begin, under the writer's lock taken here: a journal
// whose writer is at work is left to it, and does no harm.
void removeColdJournal(const QString& file, HeldForReading& held)
{
    if (!held.reserve()) return;
    const QString journal = file + kJournal;
    struct stat st {};
    if (::lstat(encoded(journal).constData(), &st) == 0 && S_ISREG(st.st_mode) && JournalPlaysNothing(file) &&
        ::unlink(encoded(journal).constData()) == 0)
        files::SyncFolderOf(file);
    held.unreserve();
}

// Removes the file's journal of a change that was made (JournalState::
// Finished), as the engine does without playing any of it; only the journal
// that was looked at (`seen`), found so again while no writer can begin.
void removeFinishedJournal(const QString& file, HeldForReading& held, const JournalSeen& seen)
{
    if (!held.reserve()) return;
    const QString journal = file + kJournal;
    if (JournalSeen(journal) == seen && LookAtJournal(file, held.fd()) == JournalState::Finished &&
        ::unlink(encoded(journal).constData()) == 0)
        files::SyncFolderOf(file);
    held.unreserve();
}

// The journal beside the file: played into it when it is shown to be its
// own, removed as the engine removes it unplayed, kept aside (the sentence
// into `told`) when the engine plays nothing of it, or when it is not the
// file's and the file is sound as it stands. False when it is the journal
// of a writer at work on the file now.
bool settleJournal(const QString& file, const QString& shown, QStringList& told)
{
    if (!present(file + kJournal)) return true;
    // Said while the journal is looked at and judged, whatever it turns out
    // to be: judging the file as it stands takes as long as the trial.
    const LongWorkTopic topic(checkedAndUndone(shown));
    HeldForReading held(file, shown);
    const JournalSeen seen(file + kJournal);
    Judgement played;
    switch (LookAtJournal(file, held.fd())) {
    case JournalState::WriterAtWork: return false;
    case JournalState::Cold: removeColdJournal(file, held); return true;
    case JournalState::Finished: removeFinishedJournal(file, held, seen); return true;
    case JournalState::None:
    case JournalState::Unreadable: return true;
    // The engine plays nothing of it, whatever the file holds: the file as
    // it stands is what it reads, and the journal is kept aside.
    case JournalState::NotPlayed: told << setAside(file, kJournal, shown); return true;
    case JournalState::NotTheFiles: break;
    case JournalState::Hot: {
        {
            const Trial trial(file, held.fd(), shown, told);
            played = playAndJudge(trial.path(), shown, false);
            if (gJournalStepHook) gJournalStepHook(JournalStep::TrialJudged);
        }
        if (played.sound()) {
            // The last moment a Cancel leaves the file and its journal as they were.
            LongWork().check();
            letTheEngineRead(file, SQLITE_OPEN_READWRITE, shown);
            return true;
        }
        break;
    }
    }
    // A journal that does not leave the file whole is set aside only where
    // the file is whole without it; else it may be the file's own, of a
    // change to a file that held a fault already.
    const Judgement asItStands = judgeAsItStands(file, shown);
    // Its connection let go of the hold as it closed. Taken again, with the
    // journal as it was judged: else another program got to it meanwhile.
    held.hold(shown);
    if (JournalSeen(file + kJournal) != seen) throw FileInUse(shown);
    if (asItStands.sound()) {
        told << setAside(file, kJournal, shown);
        return true;
    }
    if (!bringsNoNewFault(played, asItStands)) throw cannotTell(file, shown);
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
    case LogState::Pages: {
        const LongWorkTopic topic(checkedAndUndone(shown));
        if (playAndJudge(file, shown, true).sound()) return true;
        told << setAside(file, kLog, shown);
        return false;
    }
    case LogState::None:
    case LogState::Unreadable: return false;
    }
    return false;
}

// The sentence for a journal beside a file only read that does not fit
// it: left where it lies, the file read as it stands.
QString journalLeftUnplayed(const QString& journal, const QString& shown)
{
    return QStringLiteral("The journal %1 beside the database %2 does not fit it, and nothing of it was played: %2 was "
                          "read as it stands, and %2 and the journal were left as they were.")
        .arg(journal, shown);
}

// A journal the engine plays nothing of, beside a file that cannot be
// written here or is only read: neither removed nor set aside, it is kept
// beside the file out of the engine's sight, and the file read as it
// stands, for reading only. The first time, the user is told why and what
// to do (the reading then goes on); nothing is said of one the engine
// removes without a word. A journal the engine would play is left as it
// lies: the file is refused.
void keepOutOfSightWhereNothingIsPlayed(const QString& file, const QString& shown, bool writable)
{
    const JournalState state = present(file + kJournal) ? LookAtJournal(file) : JournalState::None;
    const QString journal = file + kJournal;
    if (writable && (state == JournalState::Hot || state == JournalState::NotTheFiles))
        throw DbError(errUnfinishedChange,
                      QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, and "
                                     "Kalto only reads it here: nothing of the journal %2 beside it was played, and %1 "
                                     "was not read. Open it once with File > Open Database so the change can be undone.")
                          .arg(shown, journal));
    if (state != JournalState::Finished && state != JournalState::NotPlayed && state != JournalState::Cold) return;
    if (!KeepJournalOutOfSight(file) || state == JournalState::Cold) return;
    // A file that may be written, only read here: the engine would remove
    // the journal of a finished change without a word.
    if (writable && state == JournalState::Finished) return;
    if (writable) throw DbError(errJournalNotPlayed, journalLeftUnplayed(journal, shown));
    const QString opened = QStringLiteral("The database %1 is opened read-only, as it stands, since it or its folder "
                                          "cannot be written here.")
                               .arg(shown);
    if (state == JournalState::Finished)
        throw DbError(errJournalNotPlayed,
                      opened + QStringLiteral(" The journal %1 beside it was left by a program that stopped after it "
                                              "had finished its change, which %2 holds: nothing of the journal is "
                                              "needed. It goes when %2 is opened where it can be written, or it may "
                                              "be deleted.")
                                   .arg(journal, shown));
    throw DbError(errJournalNotPlayed,
                  opened + QStringLiteral(" The journal %1 beside it does not fit it, and nothing of it was played: "
                                          "keep it with %2, and it is kept aside as %1.not-played when %2 is opened "
                                          "where it can be written.")
                               .arg(journal, shown));
}

// Moves what earlier builds kept beside the file aside, never over a file,
// under a name that says it was not used; a sentence each into `told`.
void keepEarlierCopiesAside(const QString& file, const QString& shown, QStringList& told)
{
    for (const char* suffix : kEarlierCopies) {
        const QString copy = HiddenBeside(file, QLatin1String(suffix));
        if (!present(copy)) continue;
        // An earlier build holding it is at work on the file now.
        const files::FileDescriptor held = TakeOwnFile(copy, shown);
        const QString keptAs = KeepAsideAsNotUsed(copy);
        const QString where = keptAs.isEmpty() ? QStringLiteral("that file was left where it lies")
                                               : QStringLiteral("that file is kept as %1").arg(keptAs);
        told << QStringLiteral("The file %1 beside the database %2 is not one Kalto 5 can show it made for it, and was "
                               "not put in its place: %2 was left as it was, and %3.")
                    .arg(copy, shown, where);
    }
    if (!told.isEmpty()) files::SyncFolderOf(file);
}

// Whether a rollback journal or a write-ahead log lies beside the file
// (the file a link leads to, where the engine keeps them).
bool journalOrLogBeside(const QString& real)
{
    for (const char* suffix : kJournals)
        if (present(real + QLatin1String(suffix))) return true;
    return false;
}

// Makes `copy` anew: the file (read through `fileFd`), and beside it, with
// `journal`, what the engine plays of the journal beside `file`, for the
// engine to play into it at its first reading. Thrown away after use:
// nothing of it need reach the disk.
void copyWithJournal(const QString& file, int fileFd, const QString& copy, bool journal, const QString& shown)
{
    for (const QString& made : {copy + kJournal, copy}) ::unlink(encoded(made).constData());
    const auto cancelled = [] { return longWorkCancelled(); };
    const files::FileDescriptor to(::open(encoded(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    int error = to.valid() ? files::CopyFileData(fileFd, to.fd(), cancelled, false) : errno;
    if (error == 0 && journal) {
        const files::FileDescriptor from(
            ::open(encoded(file + kJournal).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        const files::FileDescriptor played(
            ::open(encoded(copy + kJournal).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        error = !from.valid() || !played.valid() ? errno : CopyJournalAsPlayed(fileFd, from.fd(), played.fd(), cancelled);
    }
    if (error == 0) return;
    for (const QString& made : {copy + kJournal, copy}) ::unlink(encoded(made).constData());
    if (error == ECANCELED) throw cancelledError();
    throw DbError(errUnfinishedChange,
                  QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, and no "
                                 "copy of it could be made to read it as it was before that change: %2. Nothing in it "
                                 "was changed.")
                      .arg(shown, files::WriteFailureReason(error, QFileInfo(copy).absolutePath())));
}

}  // namespace

QString UnfinishedChangeMessage(const QString& shownPath)
{
    return QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, and the file "
                          "or its folder cannot be written here. Open it once where it can be written so the change "
                          "can be undone.")
        .arg(shownPath);
}

void UndoUnfinishedChange(const QString& path, const QString& shownPath, Reading reading)
{
    KeepJournalsOutOfSightOfEveryConnection();
    const QFileInfo info(path);
    if (!info.isFile()) return;
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    const QString canonical = info.canonicalFilePath();
    const QString real = canonical.isEmpty() ? path : canonical;
    // Nothing beside the file is read, by the engine or here, that could
    // keep the reader waiting.
    RefuseNotOrdinaryFiles(real);
    const bool writable = files::WritableHere(real);
    const bool changed = writable && reading == Reading::ToChange;
    if (changed) {
        RemoveTrialsLeftOver(real, shown);
        // Said last, but moved first: an earlier build at work on the file
        // now shows before anything changes.
        QStringList earlier;
        keepEarlierCopiesAside(real, shown, earlier);
        QStringList told;
        bool writerAtWork = false;
        bool logStays = false;
        try {
            writerAtWork = !settleJournal(real, shown, told);
            logStays = !writerAtWork && settleLog(real, shown, told);
        } catch (const DbError& e) {
            // What was moved out of the way meanwhile is told with the failure.
            if (e.number() == errCancelled || (told.isEmpty() && earlier.isEmpty())) throw;
            throw DbError(e.number(), (QStringList{e.description()} + told + earlier).join(u' '), e.engineCode());
        }
        told << earlier;
        if (!told.isEmpty()) throw DbError(errJournalNotPlayed, told.join(u' '));
        if (writerAtWork || logStays) return;
    } else {
        keepOutOfSightWhereNothingIsPlayed(real, shown, writable);
        // Read where nothing is kept aside, another database's log would be
        // read with the file: it is not read at all.
        if (LookAtLog(real) == LogState::NotTheFiles)
            throw DbError(errUnfinishedChange,
                          writable ? QStringLiteral("The write-ahead log %1-wal beside the database %1 does not fit it, "
                                                    "and Kalto only reads %1 here: the log was neither read nor kept "
                                                    "aside, and %1 was not read. Open %1 once with File > Open "
                                                    "Database, and the log is kept aside.")
                                         .arg(shown)
                                   : QStringLiteral("The write-ahead log %1-wal beside the database %1 does not fit it, "
                                                    "and it cannot be kept aside since %1 or its folder cannot be "
                                                    "written here. Open %1 once where it can be written, and the log "
                                                    "is kept aside.")
                                         .arg(shown));
    }
    if (!journalOrLogBeside(real)) return;
    // What is left is for the engine to tell: a journal or log that cannot
    // be read here, or one beside a file that cannot be written here. Where
    // it could not be played back whole, nothing is tried: the file stays as
    // it is.
    letTheEngineRead(real, changed ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, shown);
}

std::optional<QString> CopyForReading(const QString& path, const QString& copy, const QString& shownPath)
{
    KeepJournalsOutOfSightOfEveryConnection();
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    const QString canonical = info.canonicalFilePath();
    const QString real = canonical.isEmpty() ? path : canonical;
    RefuseNotOrdinaryFiles(real);
    const QString journal = real + kJournal;
    const QString left = QStringLiteral("%1 and the journal %2 beside it were left as they were").arg(shown, journal);
    const QString undoneInTheCopy = QStringLiteral("The database %1 was left in the middle of a change by a program "
                                                   "that stopped: the change was undone in the copy Kalto reads, and %2.")
                                        .arg(shown, left);
    if (present(journal)) {
        const LongWorkTopic topic(checkedAndUndone(shown));
        HeldForReading held(real, shown);
        const JournalSeen seen(journal);
        Judgement played;
        switch (LookAtJournal(real, held.fd())) {
        case JournalState::WriterAtWork: throw FileInUse(shown);
        case JournalState::Hot:
            copyWithJournal(real, held.fd(), copy, true, shown);
            played = playAndJudge(copy, shown, false);
            if (played.sound()) return undoneInTheCopy;
            break;
        case JournalState::NotTheFiles: break;
        default: return std::nullopt;
        }
        // As in the file's own folder: a journal that does not leave the
        // file whole is passed over only where the file is whole without it.
        const Judgement asItStands = judgeAsItStands(real, shown);
        held.hold(shown);
        if (JournalSeen(journal) != seen) throw FileInUse(shown);
        if (asItStands.sound()) {
            copyWithJournal(real, held.fd(), copy, false, shown);
            return journalLeftUnplayed(journal, shown);
        }
        if (!bringsNoNewFault(played, asItStands))
            throw DbError(errDamaged, QStringLiteral("The database %1 is damaged: it holds faults, and the journal %2 "
                                                     "beside it cannot be shown to undo a change a stopped program "
                                                     "left unfinished in it. Nothing was read from it, and %3.")
                                          .arg(shown, journal, left));
        copyWithJournal(real, held.fd(), copy, true, shown);
        letTheEngineRead(copy, SQLITE_OPEN_READWRITE, shown);
        return undoneInTheCopy;
    }
    if (LookAtLog(real) != LogState::NotTheFiles) return std::nullopt;
    HeldForReading held(real, shown);
    copyWithJournal(real, held.fd(), copy, false, shown);
    return QStringLiteral("The write-ahead log %1-wal beside the database %1 does not fit it: %1 was read without it, "
                          "and %1 and the log were left as they were.")
        .arg(shown);
}

}  // namespace kalto::db
