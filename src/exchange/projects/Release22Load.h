#pragma once
// The load of a staged release-2.2 import: the file's projects (TMP 1) with
// their validation rows, the plots from TmpEnv, the woody-debris and
// wildlife headers and wildlife species straight from the links, and the
// plots' child rows from the staging tables. Rows are matched by project
// name and plot number, letter case not counted, and only into the projects
// this load makes.
//
// One transaction. A value its column cannot take is stored as Null and
// counted; when any was, the user is asked whether to keep the rest. The
// settings store is left alone: its validation switches belong to the
// project open in the forms.

#include "platform/db/Database.h"

#include <QString>

#include <functional>

namespace kalto::exchange {

// The captions shown while the load runs, in order.
extern const QStringList kRelease22LoadCaptions;

// Loads the staged rows; `caption` is told each part as it starts. True when
// the rows were kept; false when the user chose to undo them. Throws
// db::DbError when a statement fails: nothing is then kept.
bool LoadRelease22(db::Database& db, const std::function<void(const QString&)>& caption);

}  // namespace kalto::exchange
