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

namespace kalto::db {

using FileProgress = std::function<void(double fraction)>;

// Reads every page of the file and checks that it holds together; throws
// DbError (errDamaged, naming the first problems) when it does not. The
// work it did, in the engine's steps, is returned: a check of a copy of the
// same rows takes as many, and tells its progress better when given them
// as `expectedSteps` (otherwise they are estimated from the rows).
qint64 CheckFileWhole(const QString& path, const FileProgress& progress = {}, qint64 expectedSteps = 0);

// The engine's steps a whole check of the file takes, about (from its rows,
// columns and indexes).
qint64 EstimatedCheckSteps(const QString& path);

// Writes a compacted copy of the file to `target`, which must not exist or
// must be empty.
void CompactFileInto(const QString& path, const QString& target, const FileProgress& progress = {});

// The bytes the file's pages in use take: about the size of its compacted copy.
qint64 UsedBytes(const QString& path);

}  // namespace kalto::db
