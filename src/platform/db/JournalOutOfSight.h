#pragma once
// A journal the engine plays nothing of (JournalBeside.h: of a change that
// was made, or one that names a record of its change the engine does not
// find), lying beside a file that cannot be written here, where it cannot
// be removed or set aside. The engine takes any journal beside a file for a
// change to undo, and a connection that may not write would not read the
// file at all: such a journal, as it lies, is kept out of the engine's
// sight, and the file read as it stands, which is all the engine reads of it
// where it may write. A journal changed or put there since is seen again.
//
// The engine's default file system becomes one of the program's own for
// this: the same in all but that, so that every connection, whatever opens
// it, reads such a file so.

#include <QString>

namespace kalto::db {

// Makes the engine's default file system the one that keeps such journals
// out of sight; once, before the first connection that may meet one.
void KeepJournalsOutOfSightOfEveryConnection();

// Keeps the journal beside the database file `path` (the file a link leads
// to), as it lies now, out of the engine's sight. False when it was so
// already, or when no journal lies there.
bool KeepJournalOutOfSight(const QString& path);

}  // namespace kalto::db
