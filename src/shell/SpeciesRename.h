#pragma once
// Renaming a vegetation species within one layer row of a plot, shared by
// the vegetation form's tree and shrub grid (a row given another code) and
// the species rename of the project editing dialog.

#include "platform/db/Database.h"

#include <QString>

namespace kalto {

// When the layer does not hold the new code, the old code's row is renamed
// in place and keeps its key, cover and attributes. When it does, the old
// row is merged into the new code's row: the covers are added up, the
// attributes the new row lacks are carried over and the old row goes (with
// the attributes both had; the new row's values stand). Codes that differ
// only in letter case are the same species, written anew. Part of the
// caller's transaction; throws db::DbError when the database refuses.
void RenameSpeciesInLayer(db::Database& db, qint64 layerId, const QString& oldCode, const QString& newCode);

}  // namespace kalto
