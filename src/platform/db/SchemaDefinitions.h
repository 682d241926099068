#pragma once
// The definitions of tables and indexes in a database file from elsewhere,
// read without running any of them. SQLite runs the expressions a definition
// holds whenever a row is read or written: a generated column on each read,
// a CHECK constraint and a calculated default on each write, an expression
// index on both, and every one of them when the file is checked whole or
// compacted. A definition passes only when it is of the kinds this program
// and its earlier builds write: typed columns, literal defaults, NOT NULL,
// PRIMARY KEY and AUTOINCREMENT, UNIQUE, the engine's own collations,
// REFERENCES with their delete and update rules, the type guards' CHECK
// constraints exactly as the program writes them, and indexes on plain
// columns, partial only on a comparison of a column with a literal.
//
// Tables of other names are read by the same rules: a crew may keep a table
// of its own in the file, and a plain one runs nothing.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kalto::db {

// A column as the engine itself read the definition (pragma table_xinfo).
struct EngineColumn {
    FieldInfo field;
    int hidden = 0;          // 2 or 3: a generated column
    QString defaultText;     // the default as written, empty for none
};

// What of a table's definition the program would not have made, each in
// the user's words ("a generated column tblPlotData.Foo", "a CHECK
// constraint on tblPlotData", "a calculated default tblPlotData.Foo", "a
// column definition tblPlotData.Foo", "a table definition tblPlotData");
// empty when all of it is of the program's kinds. The definition must
// agree, column by column, with what the engine read from it.
QStringList ForeignInTableDefinition(const QString& table, const QString& createSql,
                                     const std::vector<EngineColumn>& columns);

// "an index ix_bar" when an index's definition is not of the program's
// kinds, or the engine found an expression among its columns; else empty.
QStringList ForeignInIndexDefinition(const QString& index, const QString& createSql, bool engineSawExpression);

// Whether a view's definition makes a view of that name (the engine makes
// whatever the text says, whatever the row of the catalogue is called).
bool IsViewDefinitionOf(const QString& view, const QString& createSql);

// The engine's own tables (sqlite_sequence and the statistics tables) as
// the engine makes them.
bool IsEngineTable(const QString& name, const QString& createSql);

// A name this program gives its tables, work tables, links and saved
// queries, or is ever to give them (the families tbl…, Tmp…, USys…,
// Attach…, qry…, Entry…, and the saved queries named otherwise). A view
// under such a name is refused; a view of another name is the user's own
// saved query, which the program never reads.
bool IsProgramObjectName(const QString& name);

}  // namespace kalto::db
