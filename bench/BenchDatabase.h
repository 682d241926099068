#pragma once
// The databases a benchmark builds and reads: the installation's system
// database linked as the program links it, a fresh project database copied
// from the template, and a plain SQLite connection to the same file that
// runs statements as the sqlite3 shell does, for the side-by-side figures.
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"

#include "BenchTiming.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <sqlite3.h>

namespace kalto::bench {

// Links a copy of the installation's system database, made in the
// benchmark's own folder, into every database opened from now on; its path.
// The build's installation files are only ever read: a benchmark that wrote
// into them (statistics, a lock held while writing) would disturb every
// other run beside it.
inline QString LinkSystemDatabase(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("system.mdb"));
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(KALTO5_SYSTEM_DIR "/system.mdb"), path))
        die(nullptr, "copy the system database");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Database::setSystemDatabasePath(path);
    return path;
}

// An installation of the benchmark's own in the folder, for the program
// started as a user starts it (the build's files are only ever read), and
// the settings file beside it naming it; the folder's path, with its slash.
inline QString OwnInstallation(const QTemporaryDir& dir)
{
    const QString folder = dir.path() + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("system"));
    const QDir source(QStringLiteral(KALTO5_SYSTEM_DIR));
    for (const QString& name : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(name), folder + QStringLiteral("system/") + name)) die(nullptr, "installation");
    qputenv("KALTO5_REGISTRY", (folder + QStringLiteral("registry.ini")).toUtf8());
    registry::RegistryCreateKey(registry::kKaltoKey);
    registry::RegistryCreateKey(registry::kValidationKey);
    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), folder, registry::kRegSz);
    return folder;
}

// A fresh project database in the folder, copied from the installation's
// template; its path.
inline QString NewUserDatabase(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(KALTO5_SYSTEM_DIR "/template.mdb"), path))
        die(nullptr, "copy the template");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Runs statements on a plain connection; ends the benchmark when they fail.
inline void Exec(sqlite3* db, const QString& sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) die(db, "statement");
}

// Fills a fresh project database with 20 projects of `plots` plots in all,
// with their trees, debris pieces and vegetation, set-based; a tenth of the
// plots deleted again, leaving free pages. 600000 plots make about 1 GB.
inline void FillFieldSeasons(const QString& path, int plots)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    Exec(db, QStringLiteral("PRAGMA foreign_keys = ON; BEGIN;"));
    Exec(db, n.arg(20) + QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) SELECT 'Project ' || i, 0 FROM n"));
    Exec(db, n.arg(plots) +
                 QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone, SiteSeries, "
                                "Elevation, SiteNotes) SELECT 1 + i % 20, 'P' || i, 0, 'IDF', 'dk', '01', i % 2000, "
                                "printf('Notes of plot %d %.150c', i, 'x') FROM n"));
    Exec(db, n.arg(10) + QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, TreeSpp, Height) "
                                        "SELECT PlotID, i, 20.5 + i, 'FD', 15 + i FROM tblPlotData, n"));
    Exec(db, n.arg(5) + QStringLiteral("INSERT INTO tblCWDList (PlotID, TreeSpp, Diameter, DecayClass, PieceNumber) "
                                       "SELECT PlotID, 'CW', 12.5 + i, 2, i FROM tblPlotData, n"));
    Exec(db, n.arg(2) + QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) SELECT PlotID, char(64 + i) FROM tblPlotData, n"));
    Exec(db, n.arg(2) + QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) "
                                       "SELECT VegLayerID, CASE i WHEN 1 THEN 'PLI' ELSE 'FDI' END, 10 + i FROM tblVegLayer, n"));
    Exec(db, QStringLiteral("DELETE FROM tblPlotData WHERE PlotID % 10 = 0; COMMIT;"));
    sqlite3_close_v2(db);
}

// A plain connection to the file, the linked system database attached
// under "sys" as the program attaches it.
inline sqlite3* OpenPlain(const QString& path, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3* plain = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &plain, flags, nullptr) != SQLITE_OK)
        die(plain, "open");
    const QString sys = db::Database::systemDatabasePath();
    if (!sys.isEmpty()) {
        sqlite3_stmt* attach = nullptr;
        if (sqlite3_prepare_v2(plain, "ATTACH DATABASE ?1 AS sys", -1, &attach, nullptr) != SQLITE_OK)
            die(plain, "attach");
        const QByteArray file = QFile::encodeName(sys);
        sqlite3_bind_text(attach, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(attach) != SQLITE_DONE)
            die(plain, "attach");
        sqlite3_finalize(attach);
    }
    return plain;
}

// Runs SQL on the plain connection; a failure ends the benchmark.
inline void Exec(sqlite3* plain, const char* sql)
{
    if (sqlite3_exec(plain, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        die(plain, sql);
}

// A prepared statement of the plain side, finalised when it goes.
struct PlainStatement {
    sqlite3_stmt* s = nullptr;
    PlainStatement(sqlite3* plain, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(plain, utf8.constData(), -1, &s, nullptr) != SQLITE_OK)
            die(plain, utf8.constData());
    }
    PlainStatement(const PlainStatement&) = delete;
    PlainStatement& operator=(const PlainStatement&) = delete;
    ~PlainStatement() { sqlite3_finalize(s); }
    // Runs a statement that returns no rows, ready to run again.
    void run()
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            die(sqlite3_db_handle(s), sqlite3_sql(s));
        sqlite3_reset(s);
    }
};

// Runs one statement as the sqlite3 shell runs it: prepared, its parameters
// bound, every row stepped and every column read as text. Its row count.
inline qint64 RunPlain(sqlite3* plain, const QString& sql, const QVariantList& params = {})
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(plain, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK)
        die(plain, utf8.constData());
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (v.isNull())
            sqlite3_bind_null(s, i + 1);
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(s, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
    }
    qint64 rows = 0;
    qint64 bytes = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            bytes += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) != nullptr);
    }
    if (rc != SQLITE_DONE || bytes < 0)
        die(plain, utf8.constData());
    sqlite3_finalize(s);
    return rows;
}

}  // namespace kalto::bench
