#pragma once
// Work on a whole database file, each call through a connection of its own
// that shares nothing with the program's other connections, so that it may
// run on a worker thread while the windows go on painting. Each reports how
// far it has come, as a fraction from 0 to 1, on the thread that runs it.
//
// Failures are thrown as DbError with the numbers the program tests:
// errDamaged for a file that cannot be read whole, errDiskFull when the disk
// ran out of space, errCannotRead or errNotUpdatable when this user may not
// read the file or write the copy, errLocked when another program holds it.

#include "platform/db/DbError.h"

#include <QString>
#include <functional>
#include <memory>

namespace kalto::db {

using FileProgress = std::function<void(double fraction)>;

// Checks that the file holds together, as the engine's whole check
// (integrity_check) does, in a fraction of its time: the engine's check of
// every page and row (quick_check), and, for each index, that its entries
// are those of its table's rows, compared by a sum of the entries' values
// read from each side in one pass; an index this cannot compare so (unique,
// on expressions), and any that differs, is checked by the engine's whole
// check of its table. The work is shared out among a few connections on
// threads of their own; the calling thread takes part. Throws DbError
// (errDamaged) when the file does not hold together. The engine's steps it
// took are returned; `expectedSteps` tells its progress better than the
// estimate from the rows it otherwise makes.
qint64 CheckFileWhole(const QString& path, const FileProgress& progress = {}, qint64 expectedSteps = 0);

// Checks what a reading of the file's tables relies on, for a file that is
// only read: every table's rows against each of its indexes, as above (a
// table read through an index must hold exactly the rows the index lists),
// and a table without indexes by the engine's check of it alone. The pages
// no table or index holds (the free pages) are not looked at: only a write
// takes them. Throws DbError (errDamaged) as above.
void CheckFileForReading(const QString& path);

// Writes a compacted copy of the file to `target`, which must not exist or
// must be empty. Its indexes are the file's own, copied as they are: an
// index at odds with its table stays so in the copy. The copy is not synced
// to the disk: that is the caller's to do (files::SyncFileData). The
// engine's steps it took are returned: the check of the copy takes about as
// many.
qint64 CompactFileInto(const QString& path, const QString& target, const FileProgress& progress = {});

// Puts a file in write-ahead-log mode in the rollback-journal mode, every
// change its log holds written into it first and the log and its index gone,
// so that the file alone holds the database, as a copy of its bytes or a
// file put in its place must. A file in the rollback-journal mode is left as
// it is. Throws DbError (errLocked while another program has it open).
void LeaveWriteAheadMode(const QString& path);

// The bytes the file's pages in use take: about the size of its compacted copy.
qint64 UsedBytes(const QString& path);

// Keeps every other connection, of this program or another, from changing
// the file while it lives, so that a copy taken meanwhile stays a copy of
// it: one that starts a change waits, and is refused as the file being in
// use once its wait runs out. Nothing is written. A file this user may only
// read is held by a read lock, under which no change can be saved either.
// Throws DbError (errLocked while another program is changing the file).
// The lock lasts only while every descriptor this process has of the file
// stays open: the system drops it when any of them is closed.
class FileChangesHeld {
public:
    explicit FileChangesHeld(const QString& path);
    ~FileChangesHeld();
    FileChangesHeld(const FileChangesHeld&) = delete;
    FileChangesHeld& operator=(const FileChangesHeld&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};

}  // namespace kalto::db
