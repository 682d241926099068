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

#include "platform/files/UserFiles.h"

#include <QString>

#include <optional>

namespace kalto {

// Why a database file may not be written over, in a sentence for the user;
// nullopt when it may. Refused: the file of a database this program has
// open (the user's database, the system database) and the installation's
// templates ("template.mdb", "Template3.mdb", "Template4.mdb"), however the
// path spells them (links followed, letter case of the install folder).
std::optional<QString> RefusedTarget(const QString& target);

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
    // db::DbError with the reason when it cannot; the target is then as it
    // was.
    void putInPlace();

private:
    QString m_target;
    QString m_temporary;
    bool m_placed = false;
    files::FileDescriptor m_lock;  // holds the temporary file while it is written
};

}  // namespace kalto
