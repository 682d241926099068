#pragma once
// The rollback journal and the write-ahead log beside a database file, read
// without the engine. The engine cannot tell whose they are: it plays any
// journal named after a file into that file, and reads any log beside it as
// the file's. What their own bytes tell is read here, before it does.

#include <QString>

#include <functional>

namespace kalto::db {

// The engine's file locks: the pending byte, which a writer about to take
// the file whole holds; the reserved byte after it, which a writer about to
// change the file holds first; then the range of bytes its readers hold.
inline constexpr qint64 kEnginePendingByte = 0x40000000;
inline constexpr qint64 kEngineReservedByte = kEnginePendingByte + 1;
inline constexpr qint64 kEngineSharedFirst = kEnginePendingByte + 2;
inline constexpr qint64 kEngineSharedSize = 510;

enum class JournalState {
    // None beside the file, or none the engine would play.
    None,
    // One the engine plays nothing of: empty, with its header still zeroed
    // (the engine writes it so until the journal is first synced, and a
    // writer stopped before then had not changed the file yet), or shorter
    // than the header the engine reads first. The engine leaves the first
    // two beside the file until the next write.
    Cold,
    // One the engine plays back at the next opening.
    Hot,
    // A hot journal that cannot be the file's: it is no journal at all,
    // beside a file that is no database, would empty the file, keeps a first
    // page taken at another change of the file than the one it holds, or
    // names as the record of a change across several files (a super-journal)
    // anything but an ordinary file listing this journal. Played, such a
    // journal would make the engine delete the file it names.
    NotTheFiles,
    // The file's journal of a change across several files that was made:
    // the super-journal it names is gone from where the engine made it (it
    // deletes it to make the change, and the journals only after it), and
    // the file's first page is the one the journal kept, one change on. The
    // engine plays nothing of it and deletes it.
    Finished,
    // A journal naming a super-journal the engine does not find, that cannot
    // be shown so: nothing under a name the engine did not make, or in a
    // folder that is not here (a journal carried from another computer), an
    // empty file under that name, or a file that does not fit the journal.
    // The engine plays nothing of it either: the file as it stands is what
    // it reads.
    NotPlayed,
    // The journal of a writer that holds the file now.
    WriterAtWork,
    // It or the file cannot be read here: the engine says what it makes of it.
    Unreadable,
};

// The journal beside the database file `path` (the file a link leads to).
JournalState LookAtJournal(const QString& path);
// The same, the file read through `databaseFd`, which stays open: the
// system drops every lock this process holds on a file when any descriptor
// of it is closed.
JournalState LookAtJournal(const QString& path, int databaseFd);

// The super-journal the journal beside `path` names, where something lies
// under that name that does not list this journal (one reason for
// JournalState::NotTheFiles): the engine would play the journal and then
// delete it. Empty where that is not so.
QString SuperJournalNotListingIt(const QString& path);

// Whether the journal beside `path` is one the engine plays nothing of
// (JournalState::Cold), looking at the journal alone.
bool JournalPlaysNothing(const QString& path);

// Copies into the empty file `to` what the engine reads of the journal
// `journalFd` when it plays it into the database `databaseFd` (file
// descriptors, none of which moves): each header and the records after it,
// at their places, up to (not with) the first record it stops at. Nothing
// else: not the name of a super-journal at its end, which the engine would
// look for and then delete, nor its holes or what lies past its last
// record. The copy plays as the journal does. Between steps `cancelled` is
// asked whether to stop. 0 when done, else the system's error number
// (ECANCELED when cancelled).
int CopyJournalAsPlayed(int databaseFd, int journalFd, int to, const std::function<bool()>& cancelled = {});

enum class LogState {
    // No log, or one holding no change whole: the engine reads none of it.
    None,
    // A log holding pages beside a file in write-ahead mode, of the file's
    // page size, whose last change leaves the file the count of pages its
    // first page then gives (every change to that count writes it there);
    // or one a program that has the file open now reads with it.
    Pages,
    // A log holding pages that is not the file's: beside a file that is not
    // in write-ahead mode (the engine leaves that mode only once its log is
    // emptied and gone), of another page size, or leaving the file another
    // count of pages than its first page gives (another database's change
    // to pages past this file's end, which the file read by that count
    // would never show).
    NotTheFiles,
    Unreadable,
};

// The write-ahead log beside the database file `path`, read without the
// engine.
LogState LookAtLog(const QString& path);

// Whether another program has the file open in write-ahead mode now, its
// log its own to take into the file. Never so of a file that cannot be
// written here: the lock on an index a stopped program left there may be
// held by any process, and shows nothing.
bool LogInUseElsewhere(const QString& path);

}  // namespace kalto::db
