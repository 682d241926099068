#pragma once
// Linking another database file into the open one, and copying whole trees
// of project rows with new keys.
//
// Re-keying. Every key of the project tables is an autonumber, so a copied
// row always gets a new key and its children must be pointed at it. The
// four parent tables (tblProjectManager, tblPlotData, tblVegLayer,
// tblVegSpecies) have a column TMP: a row that a copy inserts there carries
// the key of the row it was copied from, and the level below finds its new
// parent by joining on it. A copy is a short, fixed series of INSERT ...
// SELECT statements, one per table and level, whatever the number of rows:
// project rows, plots, the plot children (tblVegLayer among them), then
// tblVegSpecies and tblVegExtraInfo. It rests on one invariant: while a
// level is copied, the only parent rows with a TMP are those the running
// copy inserted. ClearTMPfields establishes it. Within the open database
// (merge, split) old and new rows share each table, and the joins still find
// only the new parents; those two clear TMP again when they are done.
//
// Cost. Partial indexes on TMP (WHERE TMP IS NOT NULL, made by the template
// and by the layout upgrade on opening) hold only the rows being re-keyed:
// each level is read from the new parents through that index and its
// children found through their foreign-key index, and clearing touches only
// the rows that hold a key. A copy then costs what it copies, however large
// the file.
//
// Linking. AttachTables attaches the other file under the schema name
// "linked" and makes one TEMP view per chosen table, named "Attach" followed
// by the table's name as the file spells it (AttachtblPlotData,
// AttachEntryDat_Env). SQLite has no linked tables; views of those names let
// a statement on the open database read the other file under the names the
// copies use, and join the two files. TEMP views live in the connection only
// and are written into neither file. A view takes no writes (SQLite lets no
// trigger write into another schema by name), so a statement that writes
// the other file names its table as tableInStatement() gives it
// (linked."tblPlotData" for AttachtblPlotData); copyRows does so itself.
// DetachTables drops the views and detaches the file. ATTACH and DETACH
// cannot run inside a transaction: linking comes before the copy's
// transaction and unlinking after it.
//
// An import (rows of the other file into the open database):
//
//   DetachTables(db);                        // links left by a run that stopped part-way
//   AttachTables(db, otherFile);             // throws db::DbError when it cannot link
//   ... the caller's checks on the Attach tables ...
//   {
//       db::Transaction tx(db);              // all or nothing
//       ClearTMPfields(db);
//       db.execute("INSERT INTO tblProjectManager (TMP, ProjectName, ...) "
//                  "SELECT ProjectID, ProjectName, ... FROM AttachtblProjectManager WHERE ...");
//       copyRows(db, {"tblPlotData", "AttachtblPlotData", "ProjectID", "p.ProjectID",
//                     "tblProjectManager", {}, true});
//       for (const KeyTreeLevel& level : kPlotDescendants)
//           copyRows(db, childCopy(level, {}, QStringLiteral("Attach")));
//       tx.commit();
//   }
//   DetachTables(db);
//
// An export runs the same way, on a connection to the new file: the user
// database is linked for reading only (LinkAccess::ReadOnly), the rows go
// from its Attach tables into the new file's (childCopy(level, {}, "Attach"))
// and the joins read the new file's TMP, which is empty in a file made from
// the template. The user database is only read, so one that cannot be
// written exports as any other.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kalto {

// The schema name under which the linked file is attached.
inline constexpr const char* kLinkedSchema = "linked";
// The prefix of the names under which its tables are reached.
inline constexpr const char* kAttachPrefix = "Attach";

// Links the tables of another database file into `db`: in a file of the
// release-2.2 layout (a table whose name begins with "Entry" in exactly that
// case) its twelve data tables, in any other every table whose name begins
// with "tbl" (case counts) or "Entry" (any case) but tblSiteUnit,
// tblSortingInstructions, tblSortingInstructionsName, tblPlots and those
// beginning with "tblGroup". Links left by an earlier call go first. A step
// that fails is tried once more from the start; when it fails again nothing
// stays linked and the failure is thrown (db::DbError): a missing or
// unreadable file, no database, the open database itself, a release-2.2 file
// that lacks one of its tables, or a call inside a transaction.
// With LinkAccess::ReadOnly the other file is opened for reading only: no
// statement can write it, nothing is made beside it, and a file that cannot
// be written links all the same (the exports read the user's database so).
enum class LinkAccess { ReadWrite, ReadOnly };
void AttachTables(db::Database& db, const QString& otherFile, LinkAccess access = LinkAccess::ReadWrite);

// Removes from `db` what linking and the copies leave behind: the Attach
// views (and any table or view whose name begins with "Attach", in any
// case), the split's work table TmpSplit1, the tables tblCWD, tblEnv,
// tblVegMain and tblWildlifeHabitat of the older layouts (exact names), the
// attachment itself, and the column TmpSoilNotes of tblPlotData (emptied
// when it cannot be dropped). No other table is touched. Reports nothing.
void DetachTables(db::Database& db) noexcept;

// The Attach names reachable in `db` now, in the order they were linked.
QStringList LinkedTables(db::Database& db);

// How a statement names a table: an Attach name as the linked file's table
// itself, which a statement may also write; any other name quoted.
QString tableInStatement(db::Database& db, const QString& name);

// Empties TMP in the four parent tables of `db`. A table or TMP column that
// the database lacks is skipped; any other failure is thrown, since a TMP
// left behind would give copied rows the wrong parents.
void ClearTMPfields(db::Database& db);

// One level below the plots: a table, its parent table and the key that
// joins them (the parent's key, named alike in the child).
struct KeyTreeLevel {
    const char* table;
    const char* parent;
    const char* key;
    // A parent itself: its copies keep their source key in TMP.
    bool carriesKey;
};

// The tables below tblPlotData in the order a copy fills them: the plot
// children, then the vegetation chain, each parent before its children.
inline constexpr KeyTreeLevel kPlotDescendants[] = {
    {"tblCWDList", "tblPlotData", "PlotID", false},
    {"tblCWDPile", "tblPlotData", "PlotID", false},
    {"tblMensuration", "tblPlotData", "PlotID", false},
    {"tblMineralHorizons", "tblPlotData", "PlotID", false},
    {"tblOrganicHorizons", "tblPlotData", "PlotID", false},
    {"tblTreeAttributesWildlife", "tblPlotData", "PlotID", false},
    {"tblWildlifeHabitatList", "tblPlotData", "PlotID", false},
    {"tblWildlifeHabitatUse", "tblPlotData", "PlotID", false},
    {"tblWildlifeManagement", "tblPlotData", "PlotID", false},
    {"tblVegLayer", "tblPlotData", "PlotID", true},
    {"tblVegSpecies", "tblVegLayer", "VegLayerID", true},
    {"tblVegExtraInfo", "tblVegSpecies", "VegSpeciesID", false},
};

// One INSERT ... SELECT of a copy:
//   INSERT INTO <target> (...) SELECT ... FROM
//     [<parent> AS p CROSS JOIN] <source> AS s [ON p.TMP = s.<foreignKey>] <where>
struct RowCopy {
    QString target;        // the table receiving the rows
    QString source;        // the table read, "s"
    QString foreignKey;    // the column that points at the parent row
    QString newParentKey;  // SQL for the parent's new key: "p.PlotID", or a number
    QString parent;        // the receiving parent table, "p"; empty: no join
    QString where;         // further joins and conditions
    bool carriesKey = false;  // TMP takes the source row's own key
    // Imports that keep what they can. readValue gives the SQL that selects
    // a shared column's value, from the target column's name and the value
    // as the statement would select it (the keys the copy sets are not
    // passed); empty: every value as it is.
    std::function<QString(const QString& targetColumn, const QString& value)> readValue = {};
    // Rows the target refuses (a key, a rule) are left out instead of
    // failing the statement.
    bool leaveOutRefusedRows = false;
    // When not empty, only these of the shared columns are copied.
    QStringList onlyColumns = {};
};

// The copy of a level's rows whose parent was copied: the source joined to
// the receiving parent table on p.TMP = the source's foreign key. The
// prefixes make the table names: ("", "") within the open database,
// ("", "Attach") for an import, and for an export on the new file's
// connection.
RowCopy childCopy(const KeyTreeLevel& level, const QString& targetPrefix = {}, const QString& sourcePrefix = {});

// The statement of a copy. It fills every column that target and source
// share (names compared without regard to case) but the row's own key (the
// primary key of whichever of the two is a table), TMP and the foreign key,
// which it sets apart.
QString copyStatement(db::Database& db, const RowCopy& copy);

// A row the database refused while a copy filled `table`.
class CopyRefused : public db::DbError {
public:
    CopyRefused(const QString& table, const db::DbError& reason)
        : db::DbError(reason.number(), reason.description(), reason.engineCode(), reason.statement()), m_table(table)
    {
    }
    const QString& table() const { return m_table; }

private:
    QString m_table;
};

// One statement of a copy, ready to run.
struct CopyStep {
    QString table;    // the table it fills
    QString sql;
    QString caption;  // what a window shows while it runs
};
CopyStep copyStep(db::Database& db, const RowCopy& copy, const QString& caption = {});

// Runs a step, with the values of the "?" its where clause holds, and
// returns the number of rows it wrote. Throws CopyRefused, naming the table,
// when the database refuses a row (the statement then changes nothing).
int runCopyStep(db::Database& db, const CopyStep& step, const QVariantList& params = {});

// copyStep and runCopyStep in one.
int copyRows(db::Database& db, const RowCopy& copy);

}  // namespace kalto
