#include "exchange/projects/WorkingCopy.h"

#include "platform/db/FileWork.h"
#include "platform/db/SchemaCheck.h"

namespace kalto::exchange {

using db::Database;
using db::DbError;

WorkingCopy::WorkingCopy(const QString& chosenFile)
{
    if (const auto refusal = files::NotOrdinaryFile(chosenFile)) throw DbError(db::errCannotRead, *refusal);
    if (!m_folder.isValid())
        throw DbError(db::errGeneric, QStringLiteral("No temporary folder could be made: %1").arg(m_folder.errorString()));
    m_path = m_folder.filePath(QStringLiteral("import.mdb"));
    if (db::IsJetFile(chosenFile)) {
        m_emptied = db::IsolatedJetFile(chosenFile).copyTo(m_path);
        return;
    }
    // A file this program has open (the user database itself) is copied
    // through its own connection, which stays open.
    const bool openHere = Database::isOpenInProcess(chosenFile);
    const db::DatabasePtr source = Database::openReadOnly(chosenFile);
    try {
        source->copyInto(m_path);
    } catch (const DbError&) {
        if (!openHere) source->close();
        throw;
    }
    if (!openHere) source->close();
    // The copy is what the import runs its statements on: it must hold
    // nothing of another's making, whatever the file held when its kind was told.
    db::CheckSchemaMadeHere(m_path, chosenFile);
    // It holds the file's pages as they are: an index at odds with its
    // table would have the statements read part of a table as the whole
    // of it. It is read whole, as a compaction reads its copy, or refused.
    try {
        db::CheckFileWhole(m_path);
    } catch (const DbError& e) {
        if (e.number() != db::errDamaged) throw;
        throw DbError(db::errDamaged, DamagedSourceMessage(chosenFile), e.engineCode());
    }
}

db::DatabasePtr WorkingCopy::openToChange() const
{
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
