#include "projects/ProjectPlots.h"

#include "projects/Linking.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"

namespace kalto {

namespace {

const char* const kPlotColumns =
    "SELECT tblProjectManager.*, tblPlotData.* FROM tblProjectManager "
    "INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID ";

db::RecordsetPtr openPlots(const db::DatabasePtr& database, qint64 projectId, bool groundInspection)
{
    // The plot's columns come last so that a name both tables hold reads the
    // same value either way (ProjectID), while edits go to tblPlotData. The
    // kind as the index of that kind's plots is made on it, so that the keys
    // come from that index alone, in their order.
    return db::Recordset::open(database,
                               QString::fromLatin1(kPlotColumns) + "WHERE tblProjectManager.ProjectID = ? AND " +
                                   (groundInspection ? "tblPlotData.Orlanti <> 0 " : "tblPlotData.Orlanti = 0 ") +
                                   "ORDER BY tblPlotData.PlotID",
                               {projectId}, {"tblPlotData", "PlotID", false});
}

// The project ?1's plots without a number (none, or one that cleans to
// nothing): searches of the index on (ProjectID, PlotNumber), whatever the
// project holds. The parameters after ?1 are the condition's.
KeyCondition numberlessPlots(db::Database& database)
{
    const KeyCondition empty = SameKeyCondition(database, QStringLiteral("PlotNumber"), QString());
    return {QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber IS NULL "
                           "UNION ALL SELECT PlotID FROM tblPlotData WHERE ProjectID = ?1 AND ") +
                empty.sql,
            empty.params};
}

// The tables whose rows hang off a plot, each with the column holding its
// PlotID: those the schema ties to tblPlotData, and the plot level of the
// tables a copy carries (a file may lack the schema's ties).
std::vector<std::pair<QString, QString>> plotChildTables(db::Database& database)
{
    std::vector<std::pair<QString, QString>> children;
    const auto add = [&](const QString& table, const QString& column) {
        for (const auto& [t, c] : children)
            if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
                return;
        children.emplace_back(table, column);
    };
    for (const db::Row& tie : database.query(
             "SELECT m.name, f.\"from\" FROM main.sqlite_master AS m, pragma_foreign_key_list(m.name, 'main') AS f "
             "WHERE m.type = 'table' AND f.\"table\" = 'tblPlotData' COLLATE NOCASE"))
        add(tie[0].toString(), tie[1].toString());
    for (const KeyTreeLevel& level : kPlotDescendants) {
        if (qstrcmp(level.parent, "tblPlotData") != 0)
            continue;
        const QString table = QLatin1String(level.table);
        const QString column = QLatin1String(level.key);
        if (database.scalar("SELECT count(*) FROM pragma_table_info(?, 'main') WHERE name = ? COLLATE NOCASE",
                            {table, column})
                .toInt() > 0)
            add(table, column);
    }
    return children;
}

}  // namespace

namespace {

// The removal for one project; `failed` set where it could not be done.
int removeLeftByBuilder(db::Database& database, qint64 projectId, bool& failed)
{
    try {
        if (database.isReadOnly())
            return 0;
        // Nearly every opening ends here.
        const KeyCondition numberless = numberlessPlots(database);
        if (database.query(numberless.sql + " LIMIT 1", QVariantList{projectId} + numberless.params).empty())
            return 0;
        db::Transaction tx(database);
        // What a new plot holds: a row made as the builder makes it, read,
        // and undone again.
        db::Row fresh;
        {
            db::Transaction probe(database);
            database.execute("INSERT INTO tblPlotData (ProjectID, Orlanti) VALUES (?, 0)", {projectId});
            const std::vector<db::Row> made =
                database.query("SELECT * FROM tblPlotData WHERE PlotID = ?", {database.lastInsertId()});
            if (made.empty())
                return 0;
            fresh = made.front();
        }
        QStringList conditions;
        QVariantList params = QVariantList{projectId} + numberless.params;
        for (int i = 0; i < fresh.size(); ++i) {
            const QString column = fresh.names().at(i);
            if (QStringList{"PlotID", "ProjectID", "Orlanti", "PlotNumber"}.contains(column, Qt::CaseInsensitive))
                continue;
            conditions << db::Database::quoteName(column) + " IS ?";
            params << fresh[i];
        }
        for (const auto& [table, column] : plotChildTables(database))
            conditions << QStringLiteral("NOT EXISTS (SELECT 1 FROM main.%1 AS c WHERE c.%2 = tblPlotData.PlotID)")
                              .arg(db::Database::quoteName(table), db::Database::quoteName(column));
        QString sql = "DELETE FROM tblPlotData WHERE PlotID IN (" + numberless.sql + ")";
        for (const QString& condition : conditions)
            sql += " AND " + condition;
        const int removed = database.execute(sql, params);
        // Nothing removed: rolled back, which leaves the file as it was.
        if (removed > 0)
            tx.commit();
        return removed;
    } catch (const db::DbError& e) {
        if (e.number() == db::errCancelled)
            throw;
        failed = true;
        return 0;
    }
}

}  // namespace

int RemovePlotsLeftByBuilder(db::Database& database, qint64 projectId)
{
    bool failed = false;
    return removeLeftByBuilder(database, projectId, failed);
}

int RemovePlotsLeftByBuilder(db::Database& database, bool* swept)
{
    if (swept)
        *swept = false;
    std::vector<qint64> projects;
    try {
        if (database.isReadOnly())
            return 0;
        KeyCondition numberless = numberlessPlots(database);
        for (const db::Row& row : database.query(
                 "SELECT ProjectID FROM tblProjectManager AS p WHERE EXISTS (" +
                     numberless.sql.replace("?1", "p.ProjectID") + ")",
                 numberless.params))
            projects.push_back(row[0].toLongLong());
    } catch (const db::DbError& e) {
        if (e.number() == db::errCancelled)
            throw;
        return 0;
    }
    int removed = 0;
    bool failed = false;
    for (const qint64 project : projects)
        removed += removeLeftByBuilder(database, project, failed);
    if (swept)
        *swept = !failed;
    return removed;
}

db::RecordsetPtr OpenFullPlots(const db::DatabasePtr& database, qint64 projectId)
{
    return openPlots(database, projectId, false);
}

db::RecordsetPtr OpenGroundInspectionPlots(const db::DatabasePtr& database, qint64 projectId)
{
    return openPlots(database, projectId, true);
}

db::RecordsetPtr OpenPlotRow(const db::DatabasePtr& database, qint64 plotId)
{
    db::RecordsetPtr row = db::Recordset::open(database, QString::fromLatin1(kPlotColumns) + "WHERE tblPlotData.PlotID = ?",
                                               {plotId}, {"tblPlotData", "PlotID", false});
    if (row->recordCount() > 0)
        row->moveFirst();
    return row;
}

void ReloadFullPlots()
{
    if (gFullPlots)
        gFullPlots->requery();
    else
        gFullPlots = OpenFullPlots(gUserDatabase, gCurrentProjectID);
    const int count = gFullPlots->recordCount();
    if (count > 0)
        gFullPlots->moveFirst();
    gFullPlotCount = count;
    gNoPlotsYet = count == 0;
}

}  // namespace kalto
