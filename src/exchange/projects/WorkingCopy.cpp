#include "exchange/projects/WorkingCopy.h"

#include "platform/db/FileWork.h"
#include "platform/db/SchemaCheck.h"
#include "platform/db/UnfinishedChange.h"

namespace kalto::exchange {

using db::Database;
using db::DbError;

WorkingCopy::WorkingCopy(const QString& chosenFile) : m_chosenFile(chosenFile)
{
    if (const auto refusal = files::NotOrdinaryFile(chosenFile)) throw DbError(db::errCannotRead, *refusal);
    if (!m_folder.isValid())
        throw DbError(db::errGeneric, QStringLiteral("No temporary folder could be made: %1").arg(m_folder.errorString()));
    m_path = m_folder.filePath(QStringLiteral("import.mdb"));
    if (db::IsJetFile(chosenFile)) {
        m_emptied = db::IsolatedJetFile(chosenFile).copyTo(m_path);
        // Written anew here, row by row: nothing of the chosen file's pages.
        m_checkedWhole = true;
        return;
    }
    // A file this program has open (the user database itself) is copied
    // through its own connection, which stays open.
    const bool openHere = Database::isOpenInProcess(chosenFile);
    // A journal the engine would play, or a log that is not the file's, is
    // played or left out in the copy: the chosen file and what lies beside
    // it stay as they are (the classification said what was read).
    if (openHere || !db::CopyForReading(chosenFile, m_path, chosenFile)) {
        const db::DatabasePtr source = Database::openReadOnly(chosenFile);
        try {
            source->copyInto(m_path);
        } catch (const DbError&) {
            if (!openHere) source->close();
            throw;
        }
        if (!openHere) source->close();
    }
    // The copy is what the import runs its statements on: it must hold
    // nothing of another's making, whatever the file held when its kind was told.
    db::CheckSchemaMadeHere(m_path, chosenFile);
    // It holds the file's pages as they are: an index at odds with its
    // table would have the statements read part of a table as the whole
    // of it. What the statements read is checked, or the file refused.
    checked([&] { db::CheckFileForReading(m_path); });
}

void WorkingCopy::checked(const std::function<void()>& check) const
{
    try {
        check();
    } catch (const DbError& e) {
        if (e.number() != db::errDamaged) throw;
        throw DbError(db::errDamaged, DamagedSourceMessage(m_chosenFile), e.engineCode());
    }
}

db::DatabasePtr WorkingCopy::openToRead() const { return Database::openReadOnly(m_path); }

db::DatabasePtr WorkingCopy::openToChange()
{
    // A write takes free pages, which the reading's check did not look at:
    // the copy is checked whole, as a compaction checks its copy, first.
    if (!m_checkedWhole) {
        checked([&] { db::CheckFileWhole(m_path); });
        m_checkedWhole = true;
    }
    const db::DatabasePtr copy = Database::open(m_path);
    copy->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    return copy;
}

QString DamagedSourceMessage(const QString& chosenFile)
{
    return QStringLiteral("The database %1 is damaged: its tables and their indexes do not agree, so it cannot be "
                          "read whole. Nothing was imported from it.")
        .arg(chosenFile);
}

}  // namespace kalto::exchange
