#pragma once
// Whether another program has a database file open now, as its engine shows
// it to every other: by its locks. A file written over while another
// program holds it would take that program's data with it (a change it
// committed into its write-ahead log, gone with the log) and leave it
// writing into a file that no longer has a name.

#include <QString>

namespace kalto::db {

// True while a program holds a lock of the engine on the file at `path` (a
// reader's, a writer's, one about to take the file whole), or on the index
// of its write-ahead log (`-shm`), which every program that has the file
// open in that mode holds for as long as it has. A lock another connection
// of this process holds counts too.
bool HeldByAnotherProgram(const QString& path);

}  // namespace kalto::db
