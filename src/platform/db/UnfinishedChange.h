#pragma once
// A change a program left unfinished in a database file. A program killed,
// or a computer that lost its power, in the middle of a write leaves the
// rollback journal beside the file: the pages as they were before the
// change. The engine copies them back at the next opening that may write the
// file, and only then is the file whole again; until then a connection that
// only reads cannot read it at all. So before anything else reads a file, a
// journal left beside it is played back here, once it is shown to be the
// file's own.

#include "platform/db/DbError.h"

#include <QString>

#include <functional>
#include <optional>

namespace kalto::db {

// Plays back the journal a stopped program left beside the SQLite file at
// `path`, through a connection of its own (so it may run on any thread) that
// runs nothing of the file's schema: the file then holds what it held before
// the unfinished change, and the journal is gone. Does nothing when no
// journal lies beside the file, or when the journal belongs to a writer that
// is still at work.
//
// The engine cannot tell whose a journal is, so only one shown to be the
// file's is played into it. One that shows it is not (JournalBeside.h: a
// journal naming as its super-journal anything but the engine's list of
// this change's journals among them) is not played. Any other is first
// played into a copy of the file, the trial (JournalTrial.h: what the
// engine would read of the journal, never the super-journal's name), and
// the copy judged by the engine's whole check, which compares every index
// with its table; only a journal that leaves the copy whole is played into
// the file, by the engine, which makes the same pages of it. While it is
// judged no other program can play it or change the file, and the wait
// window says that an unfinished change to the file is being checked and
// undone. A journal that does not leave the copy whole is kept as
// "NAME-journal.not-played" where the file as it stands is whole, the file
// as it was, byte for byte. Where it is not, the journal may be the file's
// own, of a change to a file that held a fault already: played into the
// file when the copy shows no fault the file as it stands does not have,
// else the file is refused as damaged (errDamaged), its journal beside it
// under its own name and nothing changed: never is a file read half
// written. A write-ahead log is judged the same way through the file, only
// read, never written into it, and kept as "NAME-wal.not-played" when it
// does not fit; so is one that is shown not to be the file's before
// (JournalBeside.h: of another page size, or leaving the file another count
// of pages than its first page gives, as another database's change to pages
// past this file's end does). A journal the engine plays nothing of (a
// writer stopped before it changed the file, or one shorter than its
// header) is removed while no one writes the file, and so is the file's
// journal of a change across several files that was made (JournalBeside.h:
// the super-journal it names is gone and the file is one change past the
// first page it kept), as the engine removes it. One naming a super-journal the engine
// does not find that cannot be shown to be so is not played either: it is
// kept as "NAME-journal.not-played" whatever the file holds, and never
// keeps the file from being opened. Where the file or its folder cannot be
// written here, none of those can be removed or set aside: such a journal
// is left beside the file out of the engine's sight (JournalOutOfSight.h),
// and the file read as it stands, for reading only; the first time, the
// user is told what the journal is and what to do with it
// (errJournalNotPlayed, after which the reading goes on), but for one the
// engine removes without a word.
//
// Nothing is ever put in the file's place, and nothing is deleted but the
// program's own files. A copy of the file an earlier build kept beside it
// while it played a journal (".NAME.kalto-undo" and its kin) cannot be shown
// to be what it was made for: it is moved aside to
// "NAME.kalto-undo.not-used", never over a file, and named; so is anything
// that lies under the trial's name and is not the program's own. A trial
// that a stopped program left goes at the next opening, unless a running
// copy of the program holds it.
//
// What was set aside is said at the end, in one DbError errJournalNotPlayed
// of a sentence each, naming the file and what each was kept as; the next
// reading goes on with the file. Throws DbError besides: errUnfinishedChange,
// saying what happened and what to do, when the file or its folder cannot be
// written here or the disk has no room for the trial; errLocked when another
// program holds the file, or another copy of the program judges its journal
// now; errDamaged when the file cannot be read as a database, or held a
// fault that keeps its journal from being judged; errCannotRead for a file,
// journal or log that is no ordinary file (RefuseNotOrdinaryFiles);
// errCancelled for a Cancel of the wait window (which shows while a large
// file is copied and checked), the file and its journal then as they were.
// `shownPath` names the file in messages; empty for `path` itself.
//
// A file only read (Reading::OnlyRead: an import's source, a file opened
// for reading only) is read as one that cannot be written here, whoever
// may write it: nothing is written into it or beside it, nothing is
// played, removed or set aside. A journal the engine would play is left
// for CopyForReading; read here, such a file is refused (errUnfinishedChange).
enum class Reading { ToChange, OnlyRead };
void UndoUnfinishedChange(const QString& path, const QString& shownPath = {}, Reading reading = Reading::ToChange);

// A file only read whose journal the engine would play, or beside which
// lies a write-ahead log that is not its own, read as UndoUnfinishedChange
// would leave it, without a byte written into it or beside it: the file is
// copied to `copy` (a new name in a folder of the program's own) with what
// the engine plays of its journal, which is played there and judged as a
// trial is; where it does not leave the copy whole, the copy holds the file
// as it stands if that is whole, or the journal played where it brings no
// fault the file does not have already, else the file is refused as
// damaged. Beside a log that is not the file's, the copy holds the file
// without it. The sentence that says what was read, naming the file and
// what lies beside it, left as it was; nullopt where nothing needs a copy,
// and the file itself is read. Throws as UndoUnfinishedChange does.
std::optional<QString> CopyForReading(const QString& path, const QString& copy, const QString& shownPath = {});

// The plain sentence for a file whose unfinished change cannot be undone here.
QString UnfinishedChangeMessage(const QString& shownPath);

// The points of the judging of a journal after which the files are in a new
// state: the trial made with its journal; the trial judged, the file and its
// journal untouched yet.
enum class JournalStep { TrialMade, TrialJudged };
// Told at each of them, on the thread that judges (tests stop the work there).
inline std::function<void(JournalStep)> gJournalStepHook;

}  // namespace kalto::db
