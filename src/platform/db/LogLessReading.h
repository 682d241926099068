#pragma once
// A connection that only reads a file in write-ahead mode. The engine reads
// such a file through its log and the log's index beside it, and makes both
// when they are not there, even for a connection that only reads: where the
// file's folder or disk cannot be written it then cannot read the file at
// all, and elsewhere it leaves them behind, since only a writer removes
// them. So a connection that only reads such a file makes nothing beside it:
//
//   - where no log holding a change lies beside it, the file holds every
//     change made to it, and is read as it stands, without locks, as the
//     engine reads a file that cannot change;
//   - where a log holding changes lies beside it but no index (no program
//     has it open), or beside a file that cannot be written here (whatever
//     index lies there: the engine would write into it where it may, and
//     trust one a stopped program left), the log is read with the file, its
//     index kept in this connection's memory, as the engine does for an
//     index it may not write.
//
// Neither way can see another program that starts writing the file
// meanwhile, since that one keeps its index beside the file: every read
// makes sure that the file (and the log) are still as they were when the
// connection opened them. One changed since is not read: the read fails
// with kChangedWhileRead, which the program tells as the file being in use
// by another program, never as damage.
//
// The program's own file system for the engine (JournalOutOfSight.h) opens
// every file through this.

#include <sqlite3.h>

namespace kalto::db {

// The engine's code for a read of a file that changed since it was opened.
inline constexpr int kChangedWhileRead = SQLITE_BUSY_SNAPSHOT;

// The bytes a file opened through OpenReadingLogLess takes.
int LogLessFileBytes(const sqlite3_vfs* real);

// The file system's xOpen: opens `name` through `real` into `file`, and
// reads it as above where it is the main file of a connection that only
// reads, in write-ahead mode.
int OpenReadingLogLess(sqlite3_vfs* real, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags);

}  // namespace kalto::db
