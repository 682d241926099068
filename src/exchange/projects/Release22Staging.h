#pragma once
// "Import Kalto &2.2": the projects of a release-2.2 database come in
// through seven staging tables of the user database, which the upgrade
// wizard (frmUpgrade) lets the user correct before it loads them.
//
// The file is read through a working copy; its twelve tables are linked for
// the wizard and the load, and the links go when the wizard closes. The
// staging is one transaction: a file lacking a table or a column leaves the
// staging tables as they were.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kalto {
class frmProjectManager;
}

namespace kalto::exchange {

// The staging tables, in the order they are emptied.
extern const QStringList kRelease22StagingTables;

// Gives each staging table columns of no declared type, so that it keeps
// every value as it comes ("2a" in a number column of the old file); the
// name, plot number, layer and species columns compare without regard to
// case. A table of an earlier definition is made again (its rows go: the
// import empties it anyway). Throws db::DbError.
void PrepareRelease22Staging(db::Database& db);

// Within the caller's transaction, with the file linked: TMP cleared, the
// staging tables emptied and filled from the links. Throws db::DbError,
// naming the file's table, when a table or column is missing.
void StageRelease22(db::Database& db);

// The button's handler.
void ImportRelease22(frmProjectManager& manager);

}  // namespace kalto::exchange
