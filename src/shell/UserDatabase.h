#pragma once
// User database files: telling their kind, linking them to the system
// tables, bringing the older 5.x layout up to date, and the file work of
// creating them (compacting them: Compaction.h). The main window's File
// menu puts a face on these (MdiForm); the imports of older releases reuse
// GetDatabaseKind.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kalto {

// The kinds GetDatabaseKind gives.
enum DatabaseKind : int {
    kNotAKaltoDatabase = 0,
    kCurrentRelease = 1,
    kRelease22 = 2,
    kRelease30 = 3,
    kRelease42 = 4,
    kOlder5x = 5,
};

// The layout versions, compared in single precision.
inline constexpr float kCurrentLayoutVersion = 5.003f;
inline constexpr float kOlderLayoutVersion = 5.001f;

// The version of what BringToCurrentLayout brings a file to, kept in the
// clean mark (CleanMark.h): raised with every change to it (a column, table
// or index it adds, a definition it corrects), so that a file an earlier
// build marked is brought up to date at its next opening.
inline constexpr int kLayoutCheckVersion = 1;

// Classifies a file by its name, its tables and its version record. Reads
// only; the one change it may make is to undo what a program that stopped in
// the middle of a change left in the file (UnfinishedChange.h).
int GetDatabaseKind(const QString& path);

// GetDatabaseKind's answer, with the failure that made it 0 when the file
// could not be read at all: another program holds it (DbError::isLocked),
// this user may not read it (errCannotRead), it is damaged (errDamaged), or a
// stopped program's change cannot be undone where it lies (errUnfinishedChange),
// or the user cancelled its undoing at the wait window (errCancelled).
// A journal or log beside the file that is not its own is set aside as the
// file is first read, and the user told so in a box; the file is then
// classified as it was.
struct DatabaseClassification {
    int kind = 0;
    std::optional<db::DbError> unreadable;
    // A database of ours (ClassifyDatabase): the connection it was read
    // through, still open, so that an opening that goes on at once reads
    // the file once.
    db::DatabasePtr readThrough;
};
DatabaseClassification ClassifyDatabase(const QString& path);
// The same for a file that is only read (an import's source), through a
// connection that only reads: nothing is written into the file or beside
// it, no write-ahead log beside it is taken into it (the log is read with
// the file, and that said: LogReadWith), and a file that cannot be written
// is told as any other. A journal a stopped program left beside it is
// played into a copy of it, which is read in its place, and a log that is
// not its own left out of it (db::CopyForReading); that is said in a box
// (ui::Tell) naming the file and what lies beside it, left as it was.
DatabaseClassification ClassifySource(const QString& path);

// A failure that says nothing about what the file is, only that it could not
// be read now or by this user, or must not be: another program holds it, this
// user may not read it, it is damaged, it holds triggers or views this
// program did not make, or a stopped program's change cannot be undone here;
// or the user cancelled its reading.
bool KeepsTheFileUnread(const db::DbError& e);

// Why a database file could not be read, for a message box: another
// program holds it, this user may not read it, it is damaged, it holds
// what this program did not make, or a stopped program left it half changed;
// or that the user cancelled its reading (the words every Cancel ends with).
QString UnreadableDatabaseMessage(const QString& path, const db::DbError& error);

// Runs `read`, which reads a database file. A journal or log beside the file
// that was not its own is set aside at the first reading (UnfinishedChange.h)
// and the user is told so once, in a box (ui::Tell: within a
// ui::ToldWithNextBox, in the box that tells how the action ended); `read`
// then runs again on the file as it was. Any other failure passes on. On the
// windows' thread.
void ReadTellingWhatWasSetAside(const std::function<void()>& read);

// Where a write-ahead log holding changes lies beside the database at
// `path`, left by another program that has it open no more (so nothing
// shows it is the file's own, and it may be another database's): the
// sentence that says so, and that the program reads the file with them and
// writes them into it (TakenIn: it takes them into the file when it leaves
// it, or sooner), or leaves the file and the log as they are (LeftAsTheyAre:
// a file that cannot be written here, an import's source).
enum class LogReading { TakenIn, LeftAsTheyAre };
std::optional<QString> LogReadWith(const QString& path, LogReading reading);

// The line that sends the user to whoever looks after the program.
inline const QString kAskForHelpLine =
    QStringLiteral("Please report this to the person who looks after Kalto on your computer.");

// The Version of the first row of the database's version record; nullopt
// when the table, the row or the value is missing.
std::optional<float> ReadLayoutVersion(db::Database& database);

// The nine system tables every user database reaches by name.
const QStringList& SystemLinkNames();

// Links the database at `path` to the installation's system tables again.
// On failure shows the "Error" box and ends the program; returns whether it
// succeeded. A file held by another program is only reported: the program
// goes on and the caller gives up what it was doing, as when the user
// cancels the undoing of an unfinished change of either file at the wait
// window (the box says so). A journal or log beside
// a file it opens that is not the file's own is set aside, told in a box,
// and the relinking goes on.
bool RelinkSystemTables(const QString& path);

// Adds whichever of the 21 terrain columns tblPlotData lacks, in their
// order; all or none. False when they could not be added.
bool AddMissingTerrainFields(db::Database& database);

// Brings a database of the 5.001 layout, or one that an earlier upgrade left
// short, to the current layout: the missing columns, the copy of the old
// misspelt partial-cover flag, the catalogue row, the tables it lacks (made
// as the installation's template makes them), and then the version
// 5.003, all in one transaction. Does nothing to a database that lacks
// nothing. False when the upgrade failed (the file is then unchanged).
// First, tables still guarded as earlier builds did it get the current
// type guards (Database::upgradeTypeGuards), each on its own; columns
// whose type earlier builds declared otherwise get their current type, their
// values kept, in one transaction of their own; when a value does not fit,
// none of them changes and `refusal` gets the message that names the column.
// A field catalogue copied by an earlier build gets the template's date
// types and wildlife groups, the parent tables the copy indexes
// (AddCopyIndexes), the tables the grid-order indexes
// (AddGridOrderIndexes) and the key indexes (AddKeyIndexes), and its keys
// stored otherwise than typed now are stored so (TrimKeysOnOpening). A
// read-only database is left as it is (false), its keys looked at. The
// connection is told whether the layout is whole now (NoteOpeningWhole):
// every step done, no column left of an earlier type, no guard of an
// earlier build, no index missing.
bool BringToCurrentLayout(db::Database& database, QString* refusal = nullptr);

// Whether the database lacks a table or column of the layout that every
// window reads and writes, beyond what BringToCurrentLayout adds: then the
// sentence that names the file and what it lacks, for a refusal before
// anything is written into it; nullopt when it lacks nothing.
std::optional<QString> LayoutRefusal(db::Database& database, const QString& shownPath);
// What the tables `database` holds lack of the columns every window reads,
// as LayoutRefusal names them ("the column TreeNUM of the table
// tblMensuration"); nullopt when they lack none. A table it does not hold
// is not named. Throws db::DbError when the tables cannot be read.
std::optional<QString> LayoutColumnsLacking(db::Database& database);

// Gives a column of the main database another declared type, its rows kept:
// numbers become their text in a text column, numeric text a number in a
// number column (empty text Null). The column moves to the end of its table.
// All or nothing: throws, naming the table and column, when a stored value
// does not fit the new type.
void ChangeColumnType(db::Database& database, const QString& table, const QString& column, const QString& declaredType);

// Adds the indexes that hold the rows a copy is re-keying (those with a TMP)
// to the four parent tables that lack them. Failures are ignored: a file
// that cannot take them copies as before, only slower. False when one of
// them could not be added.
bool AddCopyIndexes(db::Database& database) noexcept;

// Adds the indexes that hand the Table Entry Tool's grids their keys in
// their order (the project's full plots; each plot's child rows) to a file
// that lacks them. Failures are ignored: such a file shows its grids as
// before, only slower. False when one of them could not be added.
bool AddGridOrderIndexes(db::Database& database) noexcept;

// Adds the indexes through which plot numbers and project names are looked
// up to a file that lacks them. Failures are ignored: such a file finds its
// keys as before, only slower. False when one of them could not be added.
bool AddKeyIndexes(db::Database& database) noexcept;

// Stores the file's plot numbers and project names as they are typed now
// (TrimStoredKeys), in one transaction, and keeps with the connection the
// keys left stored otherwise (twins kept apart), so that every lookup finds
// them. A file that cannot be written, or that another program holds,
// keeps its keys as they are: every key stored otherwise is read and kept.
// True when no key is stored otherwise; false also when the file lacks the
// tables. (An opening that finds the file as the program left it reads
// only the keys its clean mark lists: CleanMark.h.)
bool TrimKeysOnOpening(db::Database& database) noexcept;

// Copies the field catalogue tmpObjectDefinition from the template into a
// database that lacks it. False when it could not.
bool CopyFieldCatalogue(db::Database& database, const QString& templatePath);

// Copies a file over another one so that the target is either left as it
// was or replaced by the complete copy (never half written), and true only
// once its folder keeps the copy in the target's place. The copy is
// writable by its owner. A target its owner marked read-only, or that is no
// ordinary file, is refused before anything is copied, `error` saying why
// (files::ReplacementRefusal).
bool CopyFileReplacing(const QString& source, const QString& target, QString* error = nullptr);
// The same from a file this process holds open, read from its start through
// `sourceFd`: the system drops every lock the process holds on a file when
// any descriptor of it is closed, so a file held locked is copied through
// one that stays open. `cancelled` is asked between the copy's steps, and
// `stopBeforePlacing` once the copy is whole, before it takes the target's
// place; either one true stops it, the target as it was and nothing left
// beside it (false, with `error` empty). The copy is written beside the
// target (NewFileBeside), held while it is (files::MakeHeldFile); what a run
// stopped while it wrote one left there goes first.
bool CopyOpenFileReplacing(int sourceFd, const QString& target, QString* error = nullptr,
                           const std::function<bool()>& cancelled = {},
                           const std::function<bool()>& stopBeforePlacing = {});

}  // namespace kalto
