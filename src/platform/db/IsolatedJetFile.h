#pragma once
// A file of the older releases' engine read by the reader program
// (platform/reader): the library that reads those files loops and grows
// without bound on some damaged files, and only a process of its own can be
// stopped safely. The reader copies the whole file into a SQLite file in a
// temporary folder held by this object (JetFile::copyTo, JetFile.h); what
// JetFile answers is then answered from that copy.

#include "platform/db/JetFile.h"
#include "platform/files/UserFiles.h"

namespace kalto::db {

class IsolatedJetFile {
public:
    // Reads the file. Throws DbError as JetFile does: errFileNotFound,
    // errCannotRead, errNotADatabase, errDamaged, this last also when the
    // reader died, broke a limit or answered nonsense ("the file is damaged").
    explicit IsolatedJetFile(const QString& path);
    ~IsolatedJetFile();
    IsolatedJetFile(const IsolatedJetFile&) = delete;
    IsolatedJetFile& operator=(const IsolatedJetFile&) = delete;

    // As JetFile's.
    const QStringList& tableNames() const;
    std::optional<Row> firstRow(const QString& table);
    // A copy of the reader's SQLite file at `targetPath`; the values it
    // stored as Null.
    JetValuesEmptied copyTo(const QString& targetPath);

private:
    QString m_path;
    files::TemporaryFolder m_folder;
    QString m_copy;
    QStringList m_names;
    JetValuesEmptied m_emptied;
    DatabasePtr m_db;
};

}  // namespace kalto::db
