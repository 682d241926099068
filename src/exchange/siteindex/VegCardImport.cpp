#include "exchange/siteindex/VegCardImport.h"

#include "exchange/siteindex/FixedColumns.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace kalto::exchange {

namespace {

std::optional<QByteArray> field(QByteArrayView line, int first, int last)
{
    const QByteArrayView text = TrimBlanks(Columns(line, first, last));
    if (text.isEmpty())
        return std::nullopt;
    return text.toByteArray();
}

int stage(db::Database& database, const QString& cardPath, CardProgress& progress)
{
    QFile file(cardPath);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(75, QStringLiteral("The file %1 could not be read: %2").arg(cardPath, file.errorString()));
    const auto insert = database.cached(QStringLiteral(
        "INSERT INTO TmpVegTable (Plotnumber, Layer, Species, Cover, Dist, Vig, Flag) VALUES (?, ?, ?, ?, ?, ?, 0)"));
    LineReader reader(file);
    QByteArray line;
    int lines = 0;
    int staged = 0;
    while (reader.next(line)) {
        progress.value(lines++);
        progress.yield();
        const QByteArray bytes = CardLineBytes(line);
        const VegLine read = ReadVegLine(QByteArrayView(bytes));
        for (const VegGroup& group : read.groups) {
            sqlite3_stmt* stmt = insert.get();
            sqlite3_reset(stmt);
            BindFileText(stmt, 1, read.plotNumber);
            BindFileText(stmt, 2, read.layer);
            BindFileText(stmt, 3, group.species);
            if (group.cover)
                sqlite3_bind_double(stmt, 4, double(*group.cover));
            else
                sqlite3_bind_null(stmt, 4);
            BindFileText(stmt, 5, group.dist);
            BindFileText(stmt, 6, group.vig);
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE)
                database.fail(rc, QStringLiteral("staged species group"));
            ++staged;
        }
    }
    if (reader.failed())
        throw db::DbError(75, QStringLiteral("The file %1 could not be read: %2").arg(cardPath, reader.errorString()));
    return staged;
}

const QString kColumns = QStringLiteral("Plotnumber, Layer, Species, Cover, Dist, Vig, Flag, Surveyor");

// Logs and deletes the staged rows a test rejects.
void reject(db::Database& database, const QString& where, const QString& order, const QVariantList& params,
            RejectLog& log, CardProgress& progress)
{
    RejectStagedRows(database, QStringLiteral("TmpVegTable"), QStringLiteral("RowKey"), kColumns, where, order, params,
                     log, progress);
}

// The project's species rows of a staged row's plot number and layer code.
QString existingSpecies(const QString& also)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM tblPlotData AS p INNER JOIN tblVegLayer AS l ON l.PlotID = p.PlotID "
                          "INNER JOIN tblVegSpecies AS s ON s.VegLayerID = l.VegLayerID WHERE p.ProjectID = ?1 "
                          "AND p.PlotNumber = t.Plotnumber AND l.Layer = t.Layer AND s.Species = t.Species%1)")
        .arg(also);
}

// The species check: the staged rows whose code the species list lacks, one
// block per layer group, appended to the log.
bool checkSpecies(db::Database& database, const QString& cardPath, const QString& logPath, CardProgress& progress)
{
    progress.caption(QStringLiteral("Testing Species against the Provincal Species List"));
    progress.text(QStringLiteral("Processing..."));
    progress.value(0);
    struct Group {
        const char* text;
        const char* where;
    };
    const Group groups[] = {
        {"Processing...Tree/Shrub Layers 1 through 5", "t.Layer IN ('1', '2', '3', '4', '5')"},
        {"Processing...Herb Layer 6", "t.Layer = '6'"},
        {"Processing...Moss Layer 7 and Other Layers", "t.Layer NOT IN ('1', '2', '3', '4', '5', '6')"},
    };
    std::vector<std::vector<db::Row>> found;
    std::size_t total = 0;
    for (const Group& g : groups) {
        progress.text(QLatin1String(g.text));
        progress.yield();
        found.push_back(database.query(
            QStringLiteral("SELECT Plotnumber, Layer, Species FROM TmpVegTable AS t WHERE %1 AND NOT EXISTS "
                           "(SELECT 1 FROM sys.USysAllSpecs AS a WHERE a.Code = t.Species COLLATE NOCASE) "
                           "ORDER BY t.RowKey")
                .arg(QLatin1String(g.where))));
        total += found.back().size();
    }
    QFile::remove(logPath);
    if (total == 0)
        return false;
    progress.range(int(std::min<std::size_t>(total, 32000)));
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw db::DbError(75, QStringLiteral("The file %1 could not be written: %2").arg(logPath, file.errorString()));
    int done = 0;
    for (const auto& rows : found) {
        if (rows.empty())
            continue;
        QByteArray block = ToFileBytes(cardPath) + kLineEnd + "PlotNumber,Layer,Species" + kLineEnd;
        for (const db::Row& row : rows) {
            block += ToFileBytes(row[0].toString() + u',' + row[1].toString() + u',' + row[2].toString()) + kLineEnd;
            progress.value(std::min(++done, 32000));
        }
        if (file.write(block) != block.size())
            throw db::DbError(75,
                              QStringLiteral("The file %1 could not be written: %2").arg(logPath, file.errorString()));
    }
    file.close();
    return true;
}

}  // namespace

const QStringList& VegLoadStatements()
{
    static const QStringList steps = {
        // New plots for the plot numbers the project lacks, as card plots.
        "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, ImportFlag) SELECT ?1, t.Plotnumber, 0, -1 "
        "FROM TmpVegTable AS t WHERE t.RowKey = (SELECT min(u.RowKey) FROM TmpVegTable AS u "
        "WHERE u.Plotnumber = t.Plotnumber) AND NOT EXISTS (SELECT 1 FROM tblPlotData AS p "
        "WHERE p.ProjectID = ?1 AND p.PlotNumber = t.Plotnumber) ORDER BY t.RowKey",
        "UPDATE tblPlotData SET VegSurveyor = (SELECT t.Surveyor FROM TmpVegTable AS t "
        "WHERE t.Plotnumber = tblPlotData.PlotNumber AND t.Surveyor IS NOT NULL ORDER BY t.RowKey LIMIT 1) "
        "WHERE ProjectID = ?1 AND ifnull(VegSurveyor, '') = '' AND EXISTS (SELECT 1 FROM TmpVegTable AS t "
        "WHERE t.Plotnumber = tblPlotData.PlotNumber AND t.Surveyor IS NOT NULL)",
        // Layers only where the plot lacks them.
        "INSERT INTO tblVegLayer (PlotID, Layer) SELECT p.PlotID, t.Layer FROM TmpVegTable AS t "
        "INNER JOIN tblPlotData AS p ON p.PlotNumber = t.Plotnumber AND p.ProjectID = ?1 "
        "WHERE t.RowKey = (SELECT min(u.RowKey) FROM TmpVegTable AS u WHERE u.Plotnumber = t.Plotnumber "
        "AND u.Layer = t.Layer) AND NOT EXISTS (SELECT 1 FROM tblVegLayer AS l WHERE l.PlotID = p.PlotID "
        "AND l.Layer = t.Layer) ORDER BY t.RowKey",
        "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) SELECT l.VegLayerID, t.Species, t.Cover "
        "FROM TmpVegTable AS t INNER JOIN tblPlotData AS p ON p.PlotNumber = t.Plotnumber AND p.ProjectID = ?1 "
        "INNER JOIN tblVegLayer AS l ON l.PlotID = p.PlotID AND l.Layer = t.Layer ORDER BY t.RowKey",
        "UPDATE tblValidation SET Status = 0 WHERE ProjectID = ?1",
    };
    return steps;
}

VegLine ReadVegLine(QByteArrayView line)
{
    VegLine read;
    if (line.size() <= 8)
        return read;
    read.plotNumber = field(line, 1, 7);
    read.layer = field(line, 8, 8);
    for (int s = 9; s <= line.size(); s += 12) {
        VegGroup group;
        group.species = field(line, s, s + 7);
        const QByteArrayView cover = TrimBlanks(Columns(line, s + 8, s + 9));
        if (!cover.isEmpty())
            group.cover = ToSingle(cover);
        group.dist = field(line, s + 10, s + 10);
        group.vig = field(line, s + 11, s + 11);
        // A group of blanks only pads the line.
        if (!group.species && cover.isEmpty() && !group.dist && !group.vig)
            continue;
        read.groups.push_back(group);
    }
    return read;
}

VegImportOutcome RunVegetationImport(db::Database& database, const QString& cardPath, qint64 projectId,
                                     RejectLog& log, const QString* speciesLogPath, CardProgress& progress)
{
    VegImportOutcome outcome;
    database.execute(QStringLiteral("DELETE FROM TmpVegTable"));
    progress.yield();
    db::Transaction transaction(database);
    outcome.staged = stage(database, cardPath, progress);

    StartCardCheck(progress, QStringLiteral("Testing for NULLs in the primary key."));
    reject(database,
           QStringLiteral("t.Plotnumber IS NULL OR t.Layer IS NULL OR t.Species IS NULL OR t.Cover IS NULL"),
           QStringLiteral("t.RowKey"), {}, log, progress);

    // Exact copies go silently: all of them when the project holds the
    // species row already, else all but the one read last.
    StartCardCheck(progress, QStringLiteral("Testing for exact record duplicates."));
    database.execute(
        QStringLiteral("DELETE FROM TmpVegTable WHERE RowKey IN (SELECT t.RowKey FROM TmpVegTable AS t WHERE "
                       "EXISTS (SELECT 1 FROM TmpVegTable AS u WHERE u.Plotnumber = t.Plotnumber AND u.Layer = t.Layer "
                       "AND u.Species = t.Species AND u.Cover = t.Cover AND u.RowKey > t.RowKey) OR %1)")
            .arg(existingSpecies(QStringLiteral(" AND s.Cover = t.Cover"))),
        {projectId});
    progress.yield();

    // A species a plot's layer holds once: the others are logged.
    StartCardCheck(progress, QStringLiteral("Testing for duplicates in the primary key."));
    reject(database,
           QStringLiteral("EXISTS (SELECT 1 FROM TmpVegTable AS u WHERE u.Plotnumber = t.Plotnumber AND "
                          "u.Layer = t.Layer AND u.Species = t.Species AND u.RowKey > t.RowKey) OR %1")
               .arg(existingSpecies(QString())),
           QStringLiteral("t.Plotnumber, t.Layer, t.Species, t.RowKey"), {projectId}, log, progress);

    if (speciesLogPath)
        outcome.speciesLogWritten = checkSpecies(database, cardPath, *speciesLogPath, progress);

    progress.caption(QStringLiteral("Updating Vegetation Tables..."));
    progress.text(QString());
    progress.range(10);
    progress.value(0);
    progress.yield();
    int done = 0;
    for (const QString& step : VegLoadStatements()) {
        database.execute(step, {projectId});
        progress.value(std::min(done += 2, 10));
        progress.yield();
    }
    transaction.commit();
    return outcome;
}

}  // namespace kalto::exchange
