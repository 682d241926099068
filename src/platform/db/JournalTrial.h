#pragma once
// The copy of a database file a journal left beside it is first played
// into, before it may touch the file (UnfinishedChange.h): the trial,
// ".NAME.kalto-trial", with the engine's journal of that copy beside it. It
// is made new under a name of the program's own and locked while it lives,
// so that another copy of the program at work on the same file sees it, and
// it goes with it. Nothing that lies under such a name and is not the
// program's own ever keeps a file from being opened: it is moved out of the
// way and named, or the next of the trial's names is taken.

#include "platform/db/DbError.h"
#include "platform/files/UserFiles.h"

#include <QString>
#include <QStringList>

namespace kalto::db {

// What the engine's whole check found in a database file: every page, and
// every index against its table.
struct Judgement {
    // False when the engine could not read it as a database at all.
    bool readable = false;
    // Its findings, the first of them; none for a whole file.
    QStringList findings;
    // False when it found more than it listed.
    bool whole = true;
    bool sound() const { return readable && findings.isEmpty(); }
};

// Opens the file of the program's own at `path` and takes its lock; invalid
// when no ordinary file lies there. Another copy of the program holding the
// lock is at work on the database (`shown`) now: throws FileInUse.
files::FileDescriptor TakeOwnFile(const QString& path, const QString& shown);

// The refusal of a database another program, or another copy of this one,
// is at work on now.
DbError FileInUse(const QString& shown);

// A hidden name of the program's own beside `file`: ".NAME" and `suffix`.
QString HiddenBeside(const QString& file, const QString& suffix);

// Renames `from` to `name`, or to "name-2", "name-3" ... when that is taken,
// never over a file; the name it got, empty when it could not be renamed.
QString RenameToFreeName(const QString& from, const QString& name);

// Moves what lies under a hidden name beside a database (".NAME...") aside
// to that name without its leading dot and ".not-used" after it
// (RenameToFreeName); the name it got, empty when it could not be moved.
QString KeepAsideAsNotUsed(const QString& hidden);

// Removes what a stopped program left under the trial's names beside
// `file`, unless a running copy of the program holds it: it judges the same
// journal now.
void RemoveTrialsLeftOver(const QString& file, const QString& shown);

// A trial of the database `file` with the journal beside it.
class Trial {
public:
    // Copies the file (read through `fileFd`) and what the engine plays of
    // its journal (CopyJournalAsPlayed): the extra disk it takes is at most
    // the file and those records. What lay in the way was moved aside, a
    // sentence each into `told`. Throws DbError: another copy of the
    // program judging the same journal now, no room on the disk for the
    // copy (errUnfinishedChange, saying why), a Cancel of the wait window.
    Trial(const QString& file, int fileFd, const QString& shown, QStringList& told);
    ~Trial();
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

    const QString& path() const { return m_path; }

private:
    [[noreturn]] static void notMade(int error, const QString& file, const QString& shown);
    void remove();

    QString m_path;
    files::FileDescriptor m_lock;
    bool m_made = false;
};

}  // namespace kalto::db
