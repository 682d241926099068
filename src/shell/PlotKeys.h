#pragma once
// Plot numbers and project names are the keys a crew reads on every screen,
// report and workbook, where blanks and invisible format characters around
// them cannot be seen and letter case is not told apart: "P1 " and "p1" are
// the plot P1. Every key is stored trimmed, so that a key is looked up by
// comparing the stored column through its index (the column's NOCASE folds
// the letter case). Files of earlier builds hold keys stored with blanks:
// opening them trims those keys (TrimStoredKeys), except where two plots of
// one project and kind, or two projects, would become one key; such twins
// stay as they were, and one of each group is stored trimmed, so that a
// lookup of the key finds the group.

#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace kalto {

// A plot number or project name as typed, as it is stored: without the
// blanks and format characters (zero-width space, joiners, word joiner,
// byte-order mark) around it.
QString TypedKey(const QString& typed);

// Whether two keys are one for the crew: trimmed, whatever their letter case.
bool SameKey(const QString& a, const QString& b);

// SQL: the key that `expression` holds, trimmed of what TypedKey drops
// (Null stays Null).
QString KeySql(const QString& expression);

// SQL: the same key as KeySql gives, for a statement that reads the key of
// every row (a merge, its test, the trimming of stored keys): computed by
// TypedKey itself, through an SQL function this makes known to `db`, at a
// fraction of the cost of the engine's trim with its list of characters.
QString RowKeySql(db::Database& db, const QString& expression);

// SQL condition: the stored key column `column` holds the key `key`
// (trimmed here; a bound value by default), as SameKey compares them. It is
// served by an index on the column.
QString SameKeySql(const QString& column, const QString& key = QStringLiteral("?"));

// Stores the plot numbers of the project (every project when none is given)
// trimmed, group by group: the plots of one project and kind whose numbers
// are one key. A group none of whose numbers is stored trimmed has its first
// plot's number trimmed; the others stay as they are, so that no two stored
// numbers become alike. Writes nothing when nothing needs trimming. Returns
// how many numbers were trimmed. Callers that rename or remove a plot call it
// for the plot's project, so that a group never loses its trimmed number.
int TrimStoredPlotNumbers(db::Database& db, std::optional<qint64> project = std::nullopt);

// The same for the project names of the database.
int TrimStoredProjectNames(db::Database& db);

// Both, for the whole file, in one transaction.
int TrimStoredKeys(db::Database& db);

}  // namespace kalto
