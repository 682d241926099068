#pragma once
// A plain connection to a database file, as another program (or the sqlite3
// shell) has it: none of the program's settings, so that it may also
// rewrite the catalogue as damage does.

#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace kalto::test {

class PlainConnection {
public:
    explicit PlainConnection(const QString& path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        sqlite3_extended_result_codes(m_db, 1);
    }
    ~PlainConnection() { sqlite3_close(m_db); }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    // Runs the statements; the engine's extended result code.
    int run(const QString& sql) { return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
    // The first value the statement gives, as text; empty when it gives none.
    QString answer(const QString& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        QString value;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db = nullptr;
};

// What another program reading the file finds: the engine's whole check,
// then the first value the statement gives ("ok|…" for a sound file).
inline QString seenByAnotherProgram(const QString& file, const QString& sql)
{
    PlainConnection reader(file);
    return reader.answer(QStringLiteral("PRAGMA integrity_check")) + u'|' + reader.answer(sql);
}

}  // namespace kalto::test
