#pragma once
// Compacting a user database file: a checked, compacted copy written beside
// it takes its place with one rename, its contents before kept as the
// backup, each written under a name of its own first. The copy is hidden
// (".NAME.kalto-compact"), and so is the backup's (".comp_bkp.mdb.kalto-new");
// each goes when the compaction is given up, and what a compaction that was
// killed left of them goes at the next start, opening and compaction.

#include <QString>
#include <functional>
#include <optional>

namespace kalto {

// The points of a compaction after which the files are in a new state.
enum class CompactStep { Compacted, Verified, BackupWritten, Replaced };

struct CompactOutcome {
    bool ok = false;
    QString error;           // the failure's description
    bool cancelled = false;  // the user cancelled at the wait window; nothing was kept
};

// Why the file is not to be compacted, known before any work, in the words
// File > Open Database uses for it: it is open in this program, it or a
// file the engine keeps beside it is no ordinary file (a named pipe, a
// folder: NotOrdinaryDatabaseFile), or it is a database of this release
// that lacks what the windows read (LayoutRefusal), or it holds no database
// of this release (one of the older releases' engine, an empty file, a
// database of another program, none of whose tables is one of the
// program's, any other); or the user cancelled while it was looked at. nullopt when the compaction
// may go on. Reads only, but for a journal or log beside the file that is
// not its own: that is set aside and told of in a box, as at opening, and
// the file as it was goes on to be compacted. On the windows' thread.
std::optional<CompactOutcome> CompactionRefusal(const QString& target);

// Compacts a database file that is not open (CompactionRefusal first):
// writes a compacted copy beside it, checks the copy whole, keeps the
// file's contents as `backupPath`, then puts the copy in the file's place
// with one rename. Until that rename the file is untouched, and no other
// program can change it (a change would be lost with it); an interruption
// at any point loses nothing. (A file in write-ahead-log mode is first put
// in the rollback-journal mode of the compacted copy, the changes a log
// beside it holds written into it: LeaveWriteAheadMode.) Success is said only once the folders keep
// both renames (each synced after its rename), so that a power cut after
// it leaves the compacted file and the new backup. A Cancel at the wait window (LongWork.h)
// stops it with nothing kept, the earlier backup too, up to the moment the
// backup is about to take its place; from then on the window no longer
// offers it.
// `afterStep` is called after each step (tests interrupt there); `progress`
// hears how far the work has come (0 to 1) on the thread that runs it. A
// failure's `error` says why in plain words: the file is damaged, the disk
// is full, this user may not write there, another program holds the file.
CompactOutcome CompactDatabaseFile(const QString& target, const QString& backupPath,
                                   const std::function<void(CompactStep)>& afterStep = {},
                                   const std::function<void(double)>& progress = {});

// The same for a file the caller has given to CompactionRefusal. It shares
// nothing with the program's connections, so it may run on a worker thread
// while the windows go on painting.
CompactOutcome CompactClosedDatabaseFile(const QString& target, const QString& backupPath,
                                         const std::function<void(CompactStep)>& afterStep = {},
                                         const std::function<void(double)>& progress = {});

// Told how far the compaction File > Compact a Database runs has come, on
// the thread that runs it (tests hold the work there).
inline std::function<void(double)> gCompactionProgressHook;

// The phases of a compaction in which a Cancel of the wait window stops it:
// the check of the file's layout (CompactionRefusal, on the windows'
// thread), the compacted copy, its sync to the disk, its check, and the
// backup, up to the moment it takes the earlier one's place.
enum class CompactPhase { LayoutCheck, Copy, CopySync, CopyCheck, Backup };
// Told at each look at the Cancel within each phase, on the thread that
// looks (tests hold the work there).
inline std::function<void(CompactPhase)> gCompactionPhaseHook;

// Where Compact a Database keeps the database's contents from before:
// "comp_bkp.mdb" in the installation's system folder; empty before the
// installation folder is known.
QString CompactionBackupPath();

// Removes the copy of the backup `backupPath` (CompactionBackupPath() when
// empty) that a compaction stopped while it wrote it left (".comp_bkp.mdb.
// kalto-new" beside it, as large as the database, with what the engine may
// have left beside it); one a compaction running now holds is kept.
void RemoveBackupLeftover(const QString& backupPath = {});

// Removes what a compaction that was stopped part way (killed, or the
// computer off) left: the backup's copy (RemoveBackupLeftover) and, beside
// the database `path` when given, its hidden copy (as large as the
// database) with the journal the engine left beside that copy. What a
// compaction running now holds is kept. Run at each opening of a database.
void RemoveCompactionLeftover(const QString& path);

// Removes from `folder` what compactions of any of its databases that were
// stopped left there: the hidden copies (".NAME.kalto-compact") no running
// compaction holds, and the journals the engine left beside them. Run at
// start in the folders the program last used and at each compaction in the
// folder of its file.
void SweepCompactionLeftovers(const QString& folder);

}  // namespace kalto
