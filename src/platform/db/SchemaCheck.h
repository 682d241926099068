#pragma once
// Database files from elsewhere. Crews pass project databases between
// offices, and SQLite runs what a file's schema holds as soon as a statement
// touches its tables: triggers and views, and the expressions in table and
// index definitions (generated columns, CHECK constraints, calculated
// defaults, expression indexes). Before anything runs on such a file, its
// schema is read, without running any of it, and compared with what this
// program (or an earlier build of it) makes: the type guards' triggers and
// CHECK constraints, the merge's two saved queries, plain columns and
// indexes (SchemaDefinitions.h). A file holding anything else is refused,
// naming it. A view under a name the program does not use is the user's own
// saved query, which the program never reads, and stays.

#include "platform/db/DbError.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace kalto::db {

// The settings every connection to a user's file gets: no writes to the
// schema's own tables, no function or virtual table of the file's schema
// run unless the engine marks it harmless, and the engine's bounds
// (EngineBounds.h).
void HardenConnection(sqlite3* db);

// Refuses, before the engine opens a user's file, a file or a journal, log
// or log index beside it that is no ordinary file (files::
// NotOrdinaryDatabaseFile): the engine opens those on its own, and would
// wait for good on a named pipe. Throws DbError errCannotRead naming it.
void RefuseNotOrdinaryFiles(const QString& path);

// A connection of its own to a user's file on which nothing of the file's
// schema runs: hardened, with its triggers and views off, waiting for
// another program's lock as every statement does. Closed when it goes.
struct InertConnectionCloser {
    void operator()(sqlite3* db) const;
};
using InertConnection = std::unique_ptr<sqlite3, InertConnectionCloser>;
// Opens `path` so (the engine's SQLITE_OPEN_READONLY or _READWRITE, never
// creating it) into `db` and returns the engine's code; on a failure `db`
// may still hold the connection, for the engine's account of it. Throws
// RefuseNotOrdinaryFiles' refusal.
int OpenInert(const QString& path, int flags, InertConnection& db);
// The same for reading only, the file read as it stands: whatever lies
// beside it (a journal the engine would play first, a log it would read
// with it) is left unread, and no lock is taken on the file.
int OpenInertAsItStands(const QString& path, InertConnection& db);

// Reads the schema of the SQLite file at `path` through a connection of its
// own (so it may run on any thread) and throws DbError when the file holds
// what this program did not make: errForeignSchema, saying "The database
// <shownPath> holds a trigger zz_loop that Kalto 5 did not make; it was not
// opened.", or that it holds far more definitions than a Kalto database. A
// file whose schema cannot be read throws errDamaged, one another program
// holds errLocked, one that cannot be opened errCannotRead, one whose
// reading meets the engine's bounds errResourceExceeded.
// `shownPath` names the file in messages (the file the user chose, when
// `path` is a copy of it); empty for `path` itself.
void CheckSchemaMadeHere(const QString& path, const QString& shownPath = {});

// The same on a connection the caller holds to a file whose unfinished
// change is undone already: an inert one (OpenInert), or a connection of
// the program's on which no statement has touched a table yet (reading the
// catalogue runs nothing of it).
void CheckSchemaOn(sqlite3* db, const QString& shownPath);

// Definitions known to be the program's own are not read again: those of
// the file at `path` (the installation's template, which start-up names
// here: every user database is a copy of it), and those a check of this
// run found to be the program's. A definition of a file passes unread when
// it is word for word one of them, of the same kind and name, and for an
// index or a trigger on a table whose definition is word for word the same
// too (what the engine makes of those depends on the table's columns).
// Everything else is read as before. A file that cannot be read leaves
// nothing known. Safe on any thread.
void KnowDefinitionsOf(const QString& path);

// The plain sentence for a file whose schema or pages cannot be read.
QString DamagedDatabaseMessage(const QString& shownPath);

}  // namespace kalto::db
