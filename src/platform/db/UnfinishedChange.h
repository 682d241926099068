#pragma once
// A change a program left unfinished in a database file. A program killed,
// or a computer that lost its power, in the middle of a write leaves the
// rollback journal beside the file: the pages as they were before the
// change. The engine copies them back at the next opening that may write the
// file, and only then is the file whole again; until then a connection that
// only reads cannot read it at all. So before anything else reads a file, a
// journal left beside it is played back here, once it is known to be the
// file's own.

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
// is still at work.
//
// The engine cannot tell whose a journal is, so only the file's own is
// played into it. One that shows it is not (JournalBeside.h) is not played;
// any other is played with a copy of the file kept beside it, and the file
// is judged then: its pages whole and its schema this program's. One that
// fails puts the copy back. A journal not played is kept as
// "NAME-journal.not-played", and DbError errJournalNotPlayed says so in one
// sentence naming both; the file is as it was, and the next reading goes on
// with it. A write-ahead log is judged the same way, without being written
// into the file. A journal the engine does not play, left by a writer
// stopped before it changed the file, is removed while no one writes it.
//
// Throws DbError besides: errUnfinishedChange, saying what happened and what
// to do, when the file or its folder cannot be written here or the disk has
// no room for the copy; errLocked when another program holds the file;
// errDamaged when the file cannot be read as a database; errCannotRead for
// a file, journal or log that is no ordinary file (RefuseNotOrdinaryFiles);
// errCancelled for a Cancel of the wait window, the file and its journal
// then as they were. `shownPath` names the file in messages; empty for
// `path` itself.
void UndoUnfinishedChange(const QString& path, const QString& shownPath = {});

// The plain sentence for a file whose unfinished change cannot be undone here.
QString UnfinishedChangeMessage(const QString& shownPath);

}  // namespace kalto::db
