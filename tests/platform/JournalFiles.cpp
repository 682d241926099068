#include "JournalFiles.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace kalto::test::journals {

using db::Database;
using db::DatabasePtr;
using db::Row;

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A database of one project's plots, each with notes `notes` characters long,
// after `commits` further committed changes.
QString makePlots(const QString& path, const QString& project, int plots, int notes, int commits)
{
    const DatabasePtr db = Database::open(path, true);
    db->execute(QStringLiteral("CREATE TABLE projects (id INTEGER PRIMARY KEY, name TEXT)"));
    db->execute(QStringLiteral("CREATE TABLE plots (id INTEGER PRIMARY KEY, project INTEGER, number TEXT, notes TEXT)"));
    db->execute(QStringLiteral("CREATE INDEX plots_number ON plots (number)"));
    db->execute(QStringLiteral("INSERT INTO projects (name) VALUES (?)"), {project});
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO plots (project, number, notes) SELECT 1, ? || i, printf('%.*c', ?, 'n') FROM n"),
                {plots, project, notes});
    for (int i = 1; i <= commits; ++i) db->execute(QStringLiteral("PRAGMA user_version = %1").arg(i));
    db->close();
    return path;
}

// The rows that matter, as text.
QStringList rowsOf(const QString& path)
{
    const DatabasePtr db = Database::open(path);
    QStringList rows;
    for (const Row& r : db->query(QStringLiteral("SELECT p.name, count(*), sum(length(notes)), min(number) FROM plots "
                                                 "JOIN projects p ON p.id = plots.project GROUP BY p.id")))
        rows << r[0].toString() + u'|' + r[1].toString() + u'|' + r[2].toString() + u'|' + r[3].toString();
    db->close();
    return rows;
}

// The engine's whole check of the file, read by a connection of its own.
QString checkOf(const QString& path)
{
    sqlite3* db = nullptr;
    QString answer = QStringLiteral("<not opened>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return answer;
}

// The program's own files left beside the databases of `dir`, and what
// it moved aside there.
QStringList programFilesIn(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*kalto-undo*"), QStringLiteral("*kalto-trial*")}, QDir::Files | QDir::Hidden);
}
QStringList programFilesIn(const QTemporaryDir& dir) { return programFilesIn(dir.path()); }

// Takes the journal a killed writer left beside `from` and puts it beside `to`.
bool moveJournal(const QString& from, const QString& to)
{
    QFile::remove(to + kJournal);
    return QFile::rename(from + kJournal, to + kJournal);
}

QString trialOf(const QString& file)
{
    return QFileInfo(file).absolutePath() + QStringLiteral("/.") + QFileInfo(file).fileName() + QStringLiteral(".kalto-trial");
}

QString keptAsideMessage(const QString& file)
{
    return QStringLiteral("The journal beside the database %1 does not fit it: %1 was left as it was, and the journal is "
                          "kept as %1-journal.not-played.")
        .arg(file);
}

}  // namespace kalto::test::journals
