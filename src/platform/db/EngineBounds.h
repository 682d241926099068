#pragma once
// What the database engine may take of the machine. A file from elsewhere
// may hold values, or make the engine build values, far beyond any of the
// program's own (a memo of an old file is at most a megabyte, a note 32,767
// characters); without a bound, one statement could take all the memory
// there is. Every connection to a user's file is bounded in the length of
// one value, and the engine as a whole in the memory it holds: a statement
// past either fails with EngineBoundError, in plain words, and the program
// goes on.

#include "platform/db/DbError.h"

#include <QString>

struct sqlite3;

namespace kalto::db {

// The longest text or blob, and so the longest row, one statement may hold.
inline constexpr int kValueLengthLimit = 64 << 20;
// All the memory the engine may hold at once, every connection together.
inline constexpr qint64 kEngineMemoryLimit = qint64(256) << 20;

// Bounds a connection's values, and the engine's memory the first time.
void BoundEngine(sqlite3* db);

// Whether the engine's code says a bound was met (out of memory, a value too large).
bool IsEngineBound(int engineCode);

// The failure of a statement that met a bound: errResourceExceeded, naming
// the file when `shownPath` is given ("The database X was not read: ...").
DbError EngineBoundError(int engineCode, const QString& shownPath = {});

}  // namespace kalto::db
