#pragma once
// Plot numbers and project names are the keys a crew reads on every screen,
// report and workbook, where blanks around them, invisible format
// characters anywhere in them and letter case cannot be seen: "P1 ", "p1"
// and "P", zero-width space, "1" are all the plot P1, and "Ä1" is "ä1".
// Every key is stored as TypedKey gives it, so that a key is looked up
// through the index on its column: the column's NOCASE folds A to Z, and a
// key with a letter beyond them is searched among the few stored keys that
// share its first letters of A to Z (the fold never turns a letter beyond
// ASCII into one of ASCII, so those are the only ones it can match).
//
// Files of earlier builds hold keys stored otherwise: opening them stores
// those keys as typed now (TrimStoredKeys), except where two plots of one
// project and kind, or two projects, would become one key; such twins stay
// as they were, and one of each group is stored clean, so that a lookup of
// the key finds the group. A file that cannot be written keeps its keys as
// they are; its connection then compares every stored key of the project
// (StoredKeysClean).
//
// The database computes keys with the program's own code, through SQL
// functions each connection is told of (never in a file's layout: no
// index, view or trigger of a file uses them).

#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace kalto {

// A plot number or project name as typed, as it is stored: without any
// format character (zero-width space, joiners, word joiner, byte-order mark,
// soft hyphen, marks of writing direction, ...), without the blanks at its
// ends (those inside are seen and stay), its characters composed (NFC).
QString TypedKey(const QString& typed);

// The key as two keys compare: TypedKey with every letter in one case. A
// character beyond ASCII whose case fold is of ASCII keeps its own.
QString FoldedKey(const QString& key);

// Whether two keys are one for the crew.
bool SameKey(const QString& a, const QString& b);

// SQL: the key that `expression` holds, as TypedKey gives it (Null stays
// Null, a number stays a number), computed by TypedKey's own code through an
// SQL function this makes known to `db`.
QString RowKeySql(db::Database& db, const QString& expression);

// SQL: the key that `expression` holds, as FoldedKey gives it (Null stays
// Null): two rows hold one key when these are equal.
QString FoldedKeySql(db::Database& db, const QString& expression);

// An SQL condition with the values its positional parameters take, in order.
struct KeyCondition {
    QString sql;
    QVariantList params;
};

// The stored key column `column` (a plot number or project name) holds the
// key `key`, as SameKey compares them. Served by an index on the column
// where `db`'s stored keys are clean; where they are not, every stored key
// the rest of the statement reaches is compared.
KeyCondition SameKeyCondition(db::Database& db, const QString& column, const QString& key);

// SQL condition for a statement over many rows: the stored key column
// `column` holds the key that the SQL expression `key` gives (another row's
// key), found through the index on the column. The column's keys are to be
// clean (CleanStoredKeysFirst).
QString SameKeyJoinSql(db::Database& db, const QString& column, const QString& key);

// SQL for a step over many rows that reaches every plot of a key: for each
// distinct key that the column `column` of the table `table` holds, the
// plots of the project ?1 of one kind (`groundInspection`) whose numbers
// are that key, as rows (Number, PlotID), Number as the table holds it.
// Twins that an older file keeps stored otherwise beside one stored clean
// are among them: the index on project and number finds the clean ones,
// and the project's numbers stored otherwise, read once from that index,
// are looked up in the table's own index. The table's keys are to be
// stored as TypedKey gives them, its column first in an index of its
// NOCASE, and the plot numbers clean (CleanStoredKeysFirst).
QString PlotsOfKeysSql(db::Database& db, const QString& table, const QString& column, bool groundInspection);

// SQL condition: the plot `alias` is a ground-inspection plot (Orlanti set;
// a plot whose kind is not set counts as a full plot).
QString GroundInspectionSql(const QString& alias);

// The words that say what tells two plot numbers apart, for messages.
QString PlotNumberRuleWords();

// Whether every stored key of `db`'s file is found through its index: stored
// as TypedKey gives it, or with a twin so stored. What the opening of the
// file learned (SettleStoredKeys); true for a connection no opening looked at.
bool StoredKeysClean(db::Database& db);

// What an opening learned of the file's keys, kept with the connection.
void NoteStoredKeys(db::Database& db, bool clean);

// Before a step over many rows writes: keys an opening could not store
// clean (the file was held by another program then) are stored clean now.
// Throws db::DbError when they cannot be.
void CleanStoredKeysFirst(db::Database& db);

// Stores the plot numbers of the project (every project when none is given)
// clean, group by group: the plots of one project and kind whose numbers
// are one key. A group none of whose numbers is stored clean has its first
// plot's number stored clean; the others stay as they are, so that no two
// stored numbers become alike. Writes nothing when nothing needs it.
// Returns how many numbers were stored anew. Callers that rename or remove a
// plot call it for the plot's project, so that a group never loses its clean
// number.
int TrimStoredPlotNumbers(db::Database& db, std::optional<qint64> project = std::nullopt);

// The same for the project names of the database.
int TrimStoredProjectNames(db::Database& db);

// Both, for the whole file, in one transaction.
int TrimStoredKeys(db::Database& db);

// Whether a key stored otherwise than TypedKey gives it has no twin stored
// clean: a lookup through the index would not find it. Reads every key.
bool StoredKeysNeedTrimming(db::Database& db);

}  // namespace kalto
