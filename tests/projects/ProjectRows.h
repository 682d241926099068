#pragma once
// Rows the project tests start from, written straight into a database.
#include "platform/db/Database.h"

#include <QString>

namespace kalto::test {

// A project, and a full or ground-inspection plot of it, in a database.
inline qint64 addProject(db::Database& db, const QString& name)
{
    db.execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)"), {name});
    return db.lastInsertId();
}
inline qint64 addPlot(db::Database& db, qint64 project, const QString& number, bool ground)
{
    db.execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, PSPRegion) VALUES (?, ?, ?, '01')"),
               {project, number, ground ? -1 : 0});
    return db.lastInsertId();
}

}  // namespace kalto::test
