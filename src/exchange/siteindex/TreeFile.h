#pragma once
// The tree list for the site-index program: the trees of one project, or of
// every project, gathered into the work table tmpBramtorExport with the
// species codes the program knows, and written from there as the
// fixed-column tree file ("*.in"), one 63-character line per tree. The work
// table is the connection's own (TEMP): the user database is only read.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kalto::exchange {

// The file's fields, in order, with their widths.
inline constexpr int kTreeFieldWidths[6] = {20, 15, 10, 4, 6, 8};

// Empties the connection's tmpBramtorExport (made when missing) and fills
// it with the trees of the project (all projects when none is given),
// ordered by project name, plot number, tree key and species; summary
// trees, trees without species (Null; an empty code is listed, as the old
// list did) and the trees of stem-analysis projects stay out, and so do the
// plots whose number or project name, or a tree's species or age, holds a
// character the file cannot carry: one ISO-8859-1 lacks, or a control
// character (U+0000 to U+001F, U+007F to U+009F: a line feed, a tab), which
// would break its lines and columns. Each is named in `refusedPlots`. The
// codes of the conversion list take the zone's suffix, then "Sx" and "Sxw"
// become "Sw" (before the characters are judged). One transaction; returns
// the number of trees listed. Throws db::DbError.
int FillTreeList(db::Database& database, std::optional<qint64> projectId, QStringList* refusedPlots = nullptr);

// The SELECT a read-only grid shows the list with: the widths row ("20 char"
// ... "8 char", key 0) first, then one row per tree in list order, keyed by
// "RowKey". Its columns are named Project, Plot Number, MensurationID,
// Tree Spp, AgeBH and Height.
QString TreeListGridSql();
inline const QString kTreeListKey = QStringLiteral("RowKey");

// Why a file may not become the tree file (the open database, a file of the
// installation's system folder), or empty when it may.
QString RefusedTreeFileTarget(const QString& path);

// Writes the list to the file, lines in list order, under a temporary name
// put in place when complete; `lines` receives the number of trees written.
// False with the reason in plain words, naming the file, when it could not
// be written; the file it was to replace is then as before. Throws
// db::DbError when the list cannot be read (nothing is then written).
bool WriteTreeFile(db::Database& database, const QString& path, QString* error, qint64* lines = nullptr);

}  // namespace kalto::exchange
