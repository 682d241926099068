#pragma once
// Databases for the tests of compaction: a file with free pages to compact
// away, what it holds, and the words that end a compaction.

#include "support/OnTheDisk.h"
#include "support/TestInstall.h"

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kalto::test::compacted {

// What Compact a Database says once the file is compacted and on the disk.
inline QString compactedWords(const QString& file)
{
    return SaidOnTheDisk(QStringLiteral("Database was successfully compacted."), file);
}
inline const QString kNotCompacted = QStringLiteral("An error has occured and the database was not successfully compacted.");

// A user database with one project of `plots` plots, of which all but
// `kept` are deleted again (leaving free pages to compact away).
inline QString makeFilledDatabase(const TestInstall& install, const QString& name, int plots, int kept)
{
    using db::Database;
    const QString path = install.newUserDatabase(name);
    auto db = Database::open(path);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Fill', 0)"));
    const qint64 project = db->lastInsertId();
    db::Transaction tx(*db);
    for (int i = 0; i < plots; ++i)
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, SiteNotes) VALUES (?, ?, ?)"),
                    {project, QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QString(400, QLatin1Char('n'))});
    db->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotID NOT IN (SELECT PlotID FROM tblPlotData ORDER BY PlotID LIMIT ?)"),
                {kept});
    tx.commit();
    db->close();
    return path;
}

// The rows that matter, as text; empty when the file does not open.
inline QString contents(const QString& path)
{
    try {
        auto db = db::Database::open(path);
        db->integrityCheck();
        QStringList lines;
        for (const db::Row& r : db->query(QStringLiteral("SELECT p.ProjectName, d.PlotID, d.PlotNumber, length(d.SiteNotes) "
                                                         "FROM tblPlotData d JOIN tblProjectManager p USING (ProjectID) ORDER BY d.PlotID")))
            lines << QStringLiteral("%1|%2|%3|%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return lines.join(u'\n');
    } catch (const db::DbError&) {
        return {};
    }
}

// A kill, as a test stands one in: the work stops dead, no clean-up of its own runs.
struct SimulatedKill {};

}  // namespace kalto::test::compacted
