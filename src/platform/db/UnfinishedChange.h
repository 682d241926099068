#pragma once
// A change a program left unfinished in a database file. A program killed,
// or a computer that lost its power, in the middle of a write leaves the
// rollback journal beside the file: the pages as they were before the
// change. The engine copies them back at the next opening that may write the
// file, and only then is the file whole again; until then a connection that
// only reads cannot read it at all. So before anything else reads a file, a
// journal left beside it is played back here.

#include "platform/db/DbError.h"

#include <QString>

namespace kalto::db {

// Whether a rollback journal or a write-ahead log lies beside the file.
bool HasJournalBeside(const QString& path);

// Plays back the journal a stopped program left beside the SQLite file at
// `path`, through a connection of its own (so it may run on any thread) that
// runs nothing of the file's schema: the file then holds what it held before
// the unfinished change, and the journal is gone. Does nothing when no
// journal lies beside the file, or when the journal belongs to a writer that
// is still at work. Throws DbError: errUnfinishedChange, saying what happened
// and what to do, when the file or its folder cannot be written here;
// errLocked when another program holds the file; errDamaged when the file
// cannot be read as a database. `shownPath` names the file in messages;
// empty for `path` itself.
void UndoUnfinishedChange(const QString& path, const QString& shownPath = {});

// The plain sentence for a file whose unfinished change cannot be undone here.
QString UnfinishedChangeMessage(const QString& shownPath);

}  // namespace kalto::db
