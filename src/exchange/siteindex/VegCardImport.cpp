#include "exchange/siteindex/VegCardImport.h"

#include "exchange/siteindex/FixedColumns.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"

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

const QString kColumns = QStringLiteral("Plotnumber, Layer, Species, Cover, Dist, Vig, Flag, Surveyor");

// Reads the card file into TmpVegTable in one pass, each species group
// checked as it is staged: one with a missing plot number, layer, species
// or cover is logged and goes; an exact copy of a row staged before (the
// same plot number, layer, species and cover) takes that row's place
// without a word, as of exact copies the one read last stays. So the table
// holds a row per plot, layer, species and cover, however long the file.
int stage(db::Database& database, const QString& cardPath, CardProgress& progress, const StagedColumns& logged,
          RejectLog& log, int& rejected)
{
    QFile file;
    QString refusal;  // why it cannot be read
    if (!files::OpenOrdinaryFile(file, cardPath, &refusal))
        throw db::DbError(75, refusal);
    const auto insert = database.cached(QStringLiteral(
        "INSERT INTO TmpVegTable (Plotnumber, Layer, Species, Cover, Dist, Vig, Flag) VALUES (?, ?, ?, ?, ?, ?, 0)"));
    const QString rowSql = logged.select(QStringLiteral("t.RowKey = ?1"), QStringLiteral("t.RowKey"));
    // Found through the table's index on plot number, layer and species.
    const QString copiesSql = QStringLiteral(
        "DELETE FROM TmpVegTable WHERE RowKey IN (SELECT u.RowKey FROM TmpVegTable AS t, TmpVegTable AS u "
        "WHERE t.RowKey = ?1 AND u.Plotnumber = t.Plotnumber AND u.Layer = t.Layer AND u.Species = t.Species "
        "AND u.Cover = t.Cover AND u.RowKey <> ?1)");
    LineReader reader(file);
    QByteArray line;
    int lines = 0;
    int staged = 0;
    while (reader.next(line)) {
        progress.value(lines++);
        progress.yield();
        const QByteArray bytes = CardLineBytes(line);
        VegLine read = ReadVegLine(QByteArrayView(bytes));
        if (!read.groups.empty())
            read.plotNumber = StagedSpelling(database, QStringLiteral("TmpVegTable"), QStringLiteral("Plotnumber"),
                                             read.plotNumber);
        for (const VegGroup& group : read.groups) {
            {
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
                sqlite3_reset(stmt);
            }
            ++staged;
            const qint64 row = database.lastInsertId();
            if (!read.plotNumber || !read.layer || !group.species || !group.cover) {
                logged.forEachLine(database, rowSql, {row}, [&](const QString& text) { log.writeLine(text); });
                database.execute(QStringLiteral("DELETE FROM TmpVegTable WHERE RowKey = ?1"), {row});
                ++rejected;
                continue;
            }
            database.execute(copiesSql, {row});
        }
    }
    if (reader.failed())
        throw db::DbError(75, QStringLiteral("The file %1 could not be read: %2").arg(cardPath, reader.errorString()));
    return staged;
}

// The project's species rows of a staged row's plot and layer code.
QString existingSpecies(const QString& also)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM temp.CardPlots AS m CROSS JOIN tblPlotData AS p ON p.PlotID = m.PlotID "
                          "CROSS JOIN tblVegLayer AS l ON l.PlotID = p.PlotID CROSS JOIN tblVegSpecies AS s "
                          "ON s.VegLayerID = l.VegLayerID WHERE m.Number = t.Plotnumber AND p.ProjectID = ?1 "
                          "AND l.Layer = t.Layer AND s.Species = t.Species%1)")
        .arg(also);
}

// The species check: the staged rows whose code the species list lacks, one
// block per layer group, appended to the log as they are read.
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
    const auto unknown = [](const Group& g) {
        return QStringLiteral("FROM TmpVegTable AS t WHERE %1 AND NOT EXISTS (SELECT 1 FROM sys.USysAllSpecs AS a "
                              "WHERE a.Code = t.Species COLLATE NOCASE)")
            .arg(QLatin1String(g.where));
    };
    std::vector<int> found;
    int total = 0;
    for (const Group& g : groups) {
        progress.text(QLatin1String(g.text));
        progress.yield();
        found.push_back(database.scalar(QStringLiteral("SELECT count(*) ") + unknown(g)).toInt());
        total += found.back();
    }
    RemoveLog(logPath);
    if (total == 0)
        return false;
    progress.range(std::min(total, 32000));
    files::WholeFile file(logPath);
    if (!file.open())
        throw db::DbError(75, file.failure());
    const auto write = [&](const QByteArray& bytes) {
        if (file.write(bytes) != bytes.size())
            throw db::DbError(75, file.failure());
    };
    int done = 0;
    for (std::size_t i = 0; i < std::size(groups); ++i) {
        if (found[i] == 0)
            continue;
        write(ToFileBytes(cardPath) + kLineEnd + "PlotNumber,Layer,Species" + kLineEnd);
        database.forEachRow(QStringLiteral("SELECT Plotnumber, Layer, Species ") + unknown(groups[i]) +
                                QStringLiteral(" ORDER BY t.RowKey"),
                            {}, [&](const db::Row& row) {
                                write(ToFileBytes(row[0].toString() + u',' + row[1].toString() + u',' +
                                                  row[2].toString()) +
                                      kLineEnd);
                                progress.value(std::min(++done, 32000));
                                progress.yield();
                            });
    }
    if (!file.commit())
        throw db::DbError(75, file.failure());
    return true;
}

}  // namespace

const QStringList& VegLoadStatements()
{
    static const QStringList steps = {
        // New plots for the plot numbers no plot of the project has, as
        // card plots; the staged rows of one number spell it alike.
        "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, ImportFlag) SELECT ?1, t.Plotnumber, 0, -1 "
        "FROM TmpVegTable AS t WHERE t.RowKey = (SELECT min(u.RowKey) FROM TmpVegTable AS u "
        "WHERE u.Plotnumber = t.Plotnumber) AND NOT EXISTS (SELECT 1 FROM temp.CardPlots AS m "
        "WHERE m.Number = t.Plotnumber) ORDER BY t.RowKey",
        CardPlotsByNumberStatement(QStringLiteral("TmpVegTable")),
        "UPDATE tblPlotData SET VegSurveyor = (SELECT t.Surveyor FROM TmpVegTable AS t WHERE t.Plotnumber = m.Number "
        "AND t.Surveyor IS NOT NULL ORDER BY t.RowKey LIMIT 1) FROM temp.CardPlots AS m "
        "WHERE tblPlotData.PlotID = m.PlotID AND tblPlotData.ProjectID = ?1 AND ifnull(tblPlotData.VegSurveyor, '') = '' "
        "AND EXISTS (SELECT 1 FROM TmpVegTable AS t WHERE t.Plotnumber = m.Number AND t.Surveyor IS NOT NULL)",
        // Layers only where the plot lacks them.
        "INSERT INTO tblVegLayer (PlotID, Layer) SELECT p.PlotID, t.Layer FROM TmpVegTable AS t "
        "CROSS JOIN temp.CardPlots AS m ON m.Number = t.Plotnumber "
        "CROSS JOIN tblPlotData AS p ON p.PlotID = m.PlotID AND p.ProjectID = ?1 "
        "WHERE t.RowKey = (SELECT min(u.RowKey) FROM TmpVegTable AS u WHERE u.Plotnumber = t.Plotnumber "
        "AND u.Layer = t.Layer) AND NOT EXISTS (SELECT 1 FROM tblVegLayer AS l WHERE l.PlotID = p.PlotID "
        "AND l.Layer = t.Layer) ORDER BY t.RowKey",
        "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) SELECT l.VegLayerID, t.Species, t.Cover "
        "FROM TmpVegTable AS t CROSS JOIN temp.CardPlots AS m ON m.Number = t.Plotnumber "
        "CROSS JOIN tblPlotData AS p ON p.PlotID = m.PlotID AND p.ProjectID = ?1 "
        "CROSS JOIN tblVegLayer AS l ON l.PlotID = p.PlotID AND l.Layer = t.Layer ORDER BY t.RowKey",
        "UPDATE tblValidation SET Status = 0 WHERE ProjectID = ?1",
    };
    return steps;
}

VegLine ReadVegLine(QByteArrayView line)
{
    VegLine read;
    if (line.size() <= 8)
        return read;
    read.plotNumber = CardPlotNumber(field(line, 1, 7));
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
    const StagedColumns logged(database, QStringLiteral("TmpVegTable"), kColumns.split(QStringLiteral(", ")));

    // Rows with a missing value are logged as the file is read.
    StartCardCheck(progress, QStringLiteral("Testing for NULLs in the primary key."));
    outcome.staged = stage(database, cardPath, progress, logged, log, outcome.rejected);

    // The rows of a plot number reach the plots of its number by the key
    // rule; those of a number that fits more than one go to none of them.
    StartCardCheck(progress, kTwinCheckCaption);
    CardPlots plots(database, QStringLiteral("TmpVegTable"), projectId);
    outcome.twins = plots.rejectTwins(logged, QStringLiteral("RowKey"), QStringLiteral("t.RowKey"), log, progress,
                                      outcome.rejected);

    // Exact copies of the project's species rows go silently.
    StartCardCheck(progress, QStringLiteral("Testing for exact record duplicates."));
    database.execute(QStringLiteral("DELETE FROM TmpVegTable WHERE RowKey IN (SELECT t.RowKey FROM TmpVegTable AS t "
                                    "WHERE %1)")
                         .arg(existingSpecies(QStringLiteral(" AND s.Cover = t.Cover"))),
                     {projectId});
    progress.yield();

    // A species a plot's layer holds once: the others are logged.
    StartCardCheck(progress, QStringLiteral("Testing for duplicates in the primary key."));
    outcome.rejected +=
        RejectStagedRows(database, logged, QStringLiteral("RowKey"),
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
    log.commit();
    transaction.commit();
    return outcome;
}

}  // namespace kalto::exchange
