#pragma once
// The clean mark: what this program knows of a user database as it leaves
// it, kept in the file, so that the next opening reads only what changed
// since. It is the one row of the file's table UsysCleanMark:
//
//   ChangeCount  the file's change counter (the count in the header, which
//                SQLite raises by one with every transaction it commits to
//                a file in rollback-journal mode) as the program's commit of
//                this row left it, as a signed 32-bit number;
//   KeyRule      kKeyRuleVersion (PlotKeys.h), the key rule its keys were
//                stored by;
//   LayoutCheck  kLayoutCheckVersion (UserDatabase.h), what its layout was
//                brought to;
//   SchemaCookie the file's schema cookie (PRAGMA schema_version) then;
//
// with the rows of UsysKeptKeys, one for each row whose key is stored
// otherwise than typed (the twins an older file keeps as stored; none where
// every key is stored clean): KeyColumn "PlotNumber" (a row of tblPlotData)
// or "ProjectName" (of tblProjectManager), KeyRow, that row's rowid, and
// Stored, its key as stored. Every value of the row a whole number, or it
// is no mark.
//
// The mark holds while the file's counter stands at ChangeCount and its
// schema cookie at SchemaCookie, under this build's key rule and layout
// check. It then says that this program wrote the file last, left its
// layout whole and its keys clean but for the rows listed, and was not
// stopped while it wrote: the opening neither checks nor upgrades the
// layout again, nor sweeps away plots that a stopped plot number builder
// left, and reads no key but those listed. Any other writer moves the
// counter on (another program, an older build of this one), and so does
// every write of this program after the mark's: the next opening checks
// such a file in full. A change of layout moves the schema cookie too, and
// so does a compacted or page-by-page copy (VACUUM INTO, the backup
// interface), whose rows may be numbered anew: such a copy is checked in
// full. A file in write-ahead mode, whose counter the engine raises only
// with a commit that writes its header, is marked as it is left with every
// change taken into it, the log emptied, and then sealed while no other
// connection has it open (Database::sealWriteAheadFile): its header's count
// of pages cleared, which any program's next write writes again, moving the
// counter. Its mark holds only while it is so sealed and no log beside it
// holds a change (a log's frames are commits the file's header does not
// show). A file that cannot be written is never marked; one marked while
// it could be, and read-only since (an archive), is read by its mark as any
// other, a sealed file in write-ahead mode as it lies (a connection that may
// not write reads no log). A file not as long as its header says (bytes
// another writer than the engine added or cut off) is checked in full.
//
// The header's user_version is neither read nor written: it is another
// tool's to keep. The mark saves work only: the check that a file holds
// nothing this program did not make (SchemaCheck.h) runs at every opening.

#include "platform/db/Database.h"

namespace kalto {

// At an opening, before anything is written to the file: whether the mark
// holds. Where it does, the connection knows the keys stored otherwise
// that the mark lists, and OpenedAsLeft is true until the next opening.
// Reads only; any failure reads as a mark that does not hold.
bool ReadCleanMark(db::Database& db) noexcept;

// Whether the connection's present opening found the file as this program
// left it (ReadCleanMark).
bool OpenedAsLeft(const db::Database& db);

// Tells the connection whether the opening did all it does to a file: its
// layout brought up to date whole (BringToCurrentLayout), the field
// catalogue there, the plots a stopped builder left swept away. Only such a
// file is marked.
void NoteOpeningWhole(db::Database& db, bool whole);

// Tells the connection that the opening learned the file as it stands now:
// what another connection commits after this is read at the next opening,
// for the file is then left unmarked.
void NoteOtherWritesSeen(db::Database& db);

// Marks the file clean, where the program leaves a database (another is
// opened or made, the run ends) and once an opening is done: when the
// opening did all it does (NoteOpeningWhole), the connection knows every
// key stored otherwise (none left unstored for the file being held), and
// no other connection wrote since the opening, so that only this program's
// writes, which keep the layout whole and store keys clean, came after. Writes
// nothing where the mark holds already. One transaction; any failure
// leaves the mark as it was (the next opening then checks the file in full).
void KeepCleanMarked(db::Database& db) noexcept;

}  // namespace kalto
