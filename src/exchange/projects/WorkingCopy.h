#pragma once
// The copy an import works on. Every import reads the file the user chose
// through a temporary SQLite copy of it, made in a temporary folder and
// removed with this object, however the import ends: a file of the older
// releases' engine through the reader program (db::IsolatedJetFile), one of
// ours through a read-only connection, under its read lock
// (Database::copyInto: byte for byte, or page by page through the log of a
// file in write-ahead mode). The chosen file is never opened for writing and
// is let go once the copy is made; whatever an import must change in its
// source it changes in the copy. A journal a stopped program left beside
// the file is played into the copy, never into the file, and a log that is
// not the file's is left out of it (db::CopyForReading): the file and what
// lies beside it stay byte for byte as they were.

#include "platform/db/Database.h"
#include "platform/db/IsolatedJetFile.h"
#include "platform/files/UserFiles.h"

#include <QString>

#include <functional>

namespace kalto::exchange {

class WorkingCopy {
public:
    // Copies the file. Throws db::DbError when it cannot be read (in use,
    // no permission, damaged) or the copy cannot be written. A copy of a
    // file of ours is checked for what reading it relies on
    // (db::CheckFileForReading) before anything reads it: a file whose
    // tables and indexes do not agree would be read in part, so it is
    // refused as damaged (DamagedSourceMessage).
    explicit WorkingCopy(const QString& chosenFile);
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    const QString& path() const { return m_path; }
    // A connection to the copy that only reads it.
    db::DatabasePtr openToRead() const;
    // A connection to the copy for the import's own changes to it, which
    // are not synced: the copy is a temporary. The first one checks the
    // copy whole (db::CheckFileWhole), for a write takes pages the reading's
    // check leaves unread; throws as the constructor does.
    db::DatabasePtr openToChange();
    // Values the reader of an older engine's file stored as Null, per table.
    const db::JetValuesEmptied& valuesEmptied() const { return m_emptied; }

private:
    // Runs a check of the copy; a copy that does not hold together is
    // refused naming the chosen file.
    void checked(const std::function<void()>& check) const;

    QString m_chosenFile;
    bool m_checkedWhole = false;
    files::TemporaryFolder m_folder;
    QString m_path;
    db::JetValuesEmptied m_emptied;
};

// The refusal of a file, chosen for an import, whose copy does not hold
// together, naming it.
QString DamagedSourceMessage(const QString& chosenFile);

}  // namespace kalto::exchange
