/*
 * Runs the reader once, in the constructor, and turns its outcome into either a checked copy or a
 * thrown DbError. The lines of the answer give the table names and the counts of emptied values,
 * while the copy gives the rows; the two are compared before the object counts as built. Later
 * calls use only these, so neither firstRow nor copyTo opens the original file again.
 */
#include "platform/db/IsolatedJetFile.h"

#include "platform/reader/ReaderProcess.h"

#include <QFile>
#include <QFileInfo>

namespace kalto::db {

namespace {

DbError damaged(const QString& path)
{
    return DbError(errDamaged, QStringLiteral("The file '%1' cannot be read: the file is damaged.").arg(path));
}

}  // namespace

IsolatedJetFile::IsolatedJetFile(const QString& path) : m_path(path)
{
    // What needs no reading of the file is told here, as JetFile tells it.
    if (const auto refusal = files::NotOrdinaryFile(path)) throw DbError(errCannotRead, *refusal);
    const QFileInfo info(path);
    if (!info.isFile()) throw DbError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    if (!info.isReadable())
        throw DbError(errCannotRead, QStringLiteral("The file '%1' cannot be read: permission denied.").arg(path));
    if (!IsJetFile(path)) throw DbError(errNotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    if (!m_folder.isValid())
        throw DbError(errGeneric, QStringLiteral("No temporary folder could be made: %1").arg(m_folder.errorString()));
    m_copy = m_folder.filePath(QStringLiteral("copy.sqlite"));

    const reader::ReaderAnswer answer =
        reader::RunReader({QStringLiteral("jet"), info.absoluteFilePath(), m_copy}, m_folder.path());
    switch (answer.outcome) {
    case reader::ReaderAnswer::Done: break;
    case reader::ReaderAnswer::Refused:
        // The reader was given the absolute path, so a refusal that quotes it is reworded to the
        // path the caller passed.
        throw DbError(answer.refusedNumber, QString(answer.refusedDescription).replace(info.absoluteFilePath(), path));
    case reader::ReaderAnswer::Missing:
        // Told as a file that cannot be read, so that the reason is shown.
        throw DbError(errDamaged, QStringLiteral("The file '%1' cannot be read: the reader program %2 could not be "
                                                 "started.").arg(path, reader::ReaderProgram()));
    case reader::ReaderAnswer::Damaged: throw damaged(path);
    }
    for (const reader::AnswerLine& line : answer.lines) {
        bool ok = true;
        // The fields "emptied", "Orders", "3" set the count for Orders to 3; a count that is no
        // number, an unknown word or a wrong number of fields condemns the whole answer.
        if (line.size() == 2 && line[0] == u"table") m_names << line[1];
        else if (line.size() == 3 && line[0] == u"emptied") m_emptied[line[1]] = line[2].toInt(&ok);
        else ok = false;
        if (!ok) throw damaged(path);
    }
    try {
        m_db = Database::openReadOnly(m_copy);
        // Every table the copy holds is one the reader named.
        for (const QString& table : m_db->tableNames())
            if (!m_names.contains(table, Qt::CaseInsensitive)) throw damaged(path);
    } catch (const DbError&) {
        // Replaces an error about the temporary copy with one that names the caller's file.
        throw damaged(path);
    }
}

IsolatedJetFile::~IsolatedJetFile()
{
    if (m_db) m_db->close();
}

const QStringList& IsolatedJetFile::tableNames() const { return m_names; }

std::optional<Row> IsolatedJetFile::firstRow(const QString& table)
{
    // A table of binary columns alone was not copied: it has no row to give.
    if (!m_names.contains(table, Qt::CaseInsensitive) || !m_db->tableNames().contains(table, Qt::CaseInsensitive))
        return std::nullopt;
    // CopyJetRows inserts in reading order and declares no key, so the lowest rowid is the row
    // read first, the one JetFile::firstRow gives.
    const std::vector<Row> rows =
        m_db->query(QStringLiteral("SELECT * FROM main.%1 ORDER BY rowid LIMIT 1").arg(Database::quoteName(table)));
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

JetValuesEmptied IsolatedJetFile::copyTo(const QString& targetPath)
{
    // An existing target is refused even when empty, and is left as it was.
    if (QFileInfo::exists(targetPath) || !QFile::copy(m_copy, targetPath))
        throw DbError(errGeneric, QStringLiteral("The copy of '%1' could not be written to '%2'.").arg(m_path, targetPath));
    return m_emptied;
}

}  // namespace kalto::db
