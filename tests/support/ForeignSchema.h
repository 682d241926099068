#pragma once
// Database files whose schema someone else wrote: statements planted into a
// file through a plain SQLite connection of its own, as another program
// would, and the plantings the program must refuse.
#include <QString>

#include <vector>

namespace kalto::test {

// Runs `sql` on the file through a connection that shares nothing with the
// program's (no guards, no defensive settings). Throws std::runtime_error
// with the engine's message when it fails.
void plantInto(const QString& path, const QString& sql);

struct ForeignPlanting {
    const char* what;
    QString sql;      // run on a database of the current or the 5.001 layout
    QString message;  // what the refusal names, after "holds "
};

// An endless trigger on plot updates, tblProjectManager as a view over an
// endless query, a trigger that renames every project and empties the tree
// table on any plot update, a virtual table, a trigger under the name of the
// program's own guard with another body, expressions that allocate without
// bound in column, CHECK, default and index definitions (one under a
// guard's name), and a view under a saved query's name.
const std::vector<ForeignPlanting>& foreignPlantings();

// The message a refused file gives.
QString foreignSchemaMessage(const QString& path, const QString& named);

}  // namespace kalto::test
