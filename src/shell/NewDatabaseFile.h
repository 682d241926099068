#pragma once
// Writing a database file the user named: what may not be overwritten, and
// a new file that takes the name only once it is complete.
//
// A new file is made beside its target under a temporary name, filled
// there, and put in the target's place with one rename. Until that rename a
// file the user chose to replace stays as it was; a run that fails or is
// given up removes the temporary file, so nothing is left at the target.
//
//   if (const auto refusal = RefusedTarget(chosen)) { ui::MsgBox(*refusal); return; }
//   NewDatabaseFile file(InstallationFile("template.mdb"), chosen);  // throws db::DbError
//   ... fill file.path() ...
//   file.putInPlace();                                               // throws db::DbError
//
// WriteNewDatabaseFile does all of it on a thread of its own (DiskWork.h).

#include "platform/db/Database.h"
#include "platform/files/UserFiles.h"

#include <QString>

#include <functional>
#include <optional>

namespace kalto {

class DiskWork;

// Why a database file may not be written over, in a sentence for the user;
// nullopt when it may. Refused: the file of a database this program has
// open (the user's database, the system database), the installation's
// templates ("template.mdb", "Template3.mdb", "Template4.mdb"), however the
// path spells them (links followed, letter case of the install folder), and
// a file another program has open (HeldTargetRefusal).
std::optional<QString> RefusedTarget(const QString& target);
// A file another program has open now (db::HeldByAnotherProgram; a link
// followed) is not written over: that program's data would go with it.
// Refused in the words File > Open Database refuses it with ("The database
// X is in use by another program. ..."); nullopt when no program holds it.
std::optional<QString> HeldTargetRefusal(const QString& target);

// Renames `from` over `to` in one step; the reason in `error` when it fails.
bool RenameOver(const QString& from, const QString& to, QString* error);
// The real file behind a path (a link is followed), or the absolute path.
QString RealPath(const QString& path);
// Removes the journal and write-ahead log (and its index) the engine kept
// beside a database file that a new one has just replaced at `target`:
// they were the replaced file's.
void RemoveEngineFilesOfReplaced(const QString& target);
// Where a new file for `target` is written before it takes its place:
// ".<name>.kalto-new" beside it.
QString NewFileBeside(const QString& target);

class NewDatabaseFile {
public:
    // Copies `source` (an installation template) to a temporary name in the
    // folder of `target`. Throws db::DbError with the reason when it cannot
    // (a target or a folder marked read-only, a target that is no ordinary
    // file, something not the program's own under the temporary's name or
    // its journals', refused before anything is copied; a folder that
    // cannot be written, a full disk, a missing template).
    NewDatabaseFile(const QString& source, const QString& target);
    // Removes the temporary file, and a journal left beside it, unless the
    // file has been put in place.
    ~NewDatabaseFile();
    NewDatabaseFile(const NewDatabaseFile&) = delete;
    NewDatabaseFile& operator=(const NewDatabaseFile&) = delete;

    // Where the file is filled until it is put in place.
    const QString& path() const { return m_temporary; }
    const QString& target() const { return m_target; }

    // Puts the complete file at the target with one rename. Nothing may
    // hold it open. A journal or write-ahead log (and its index) the engine
    // kept beside the file it replaced goes with that file. Throws
    // db::DbError with the reason when it cannot (errLocked, in the words of
    // HeldTargetRefusal, where another program has the target open by now);
    // the target is then as it was.
    void putInPlace();

private:
    QString m_target;
    QString m_temporary;
    bool m_placed = false;
    files::FileDescriptor m_lock;  // holds the temporary file while it is written
};

// Makes the database file `target` from the installation's template
// `source` on a thread of its own (RunDiskWork): the copy is filled by
// `fill` there, through a connection of its own to it (db::Database::openOwn)
// in one transaction of fill's, and takes the target's place once whole.
// The engine neither journals nor syncs the copy as it fills it: it is
// synced once, before it takes its place, and a run cut off leaves only the
// copy, which the next run sweeps. The wait window says `writing` ("The
// project P is being written to F"), then that the file is being saved to
// the disk. `look` is RunDiskWork's. Throws db::DbError (the refusals of
// NewDatabaseFile, what `fill` throws, errCancelled after a Cancel), the
// target left as it was.
void WriteNewDatabaseFile(const QString& source, const QString& target, const QString& writing,
                          const std::function<void(db::Database& file, DiskWork& work)>& fill,
                          const std::function<void(const DiskWork&)>& look = {});

// "The file X is on the disk.": said with the success of a writer of a
// database file, once its file is synced and in its place, so that the
// user knows the disk may go.
QString OnTheDisk(const QString& target);

}  // namespace kalto
