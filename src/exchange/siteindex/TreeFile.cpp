#include "exchange/siteindex/TreeFile.h"

#include "exchange/siteindex/FixedColumns.h"
#include "platform/files/WholeFile.h"
#include "projects/PlotChoices.h"
#include "projects/ProjectChoices.h"
#include "shell/Globals.h"
#include "shell/InstallationFiles.h"
#include "shell/NewDatabaseFile.h"
#include "shell/PlotKeys.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace kalto::exchange {

namespace {

// The list is the connection's own, in its temporary database: gathering
// writes nothing into the user database, so a file that cannot be written
// is listed and exported as any other. It has the columns of the user
// database's work table of that name (which it hides from the statements
// here), the types of the columns they are copied from.
const char* const kTreeListTable =
    "CREATE TEMP TABLE IF NOT EXISTS tmpBramtorExport (ProjectID LONG, ProjectName VARCHAR(20) COLLATE NOCASE, "
    "Zone VARCHAR(4) COLLATE NOCASE, PlotNumber VARCHAR(15) COLLATE NOCASE, MensurationID LONG, "
    "TreeSpp VARCHAR(8) COLLATE NOCASE, AgeBH SMALLINT, TotalHtCalc SINGLE)";

// Summary trees and stem-analysis projects are left out when their flag is
// set; a flag never set (Null) counts as not set.
const char* const kFillTrees =
    "INSERT INTO temp.tmpBramtorExport (ProjectID, ProjectName, Zone, PlotNumber, MensurationID, TreeSpp, AgeBH, TotalHtCalc) "
    "SELECT tblPlotData.ProjectID, tblProjectManager.ProjectName, tblPlotData.Zone, tblPlotData.PlotNumber, "
    "tblMensuration.MensurationID, tblMensuration.TreeSpp, tblMensuration.AgeBH, tblMensuration.TotalHtCalc "
    "FROM tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID "
    "INNER JOIN tblMensuration ON tblPlotData.PlotID = tblMensuration.PlotID "
    "WHERE COALESCE(tblMensuration.SummaryDataFlag, 0) = 0 AND COALESCE(tblProjectManager.StemAnalysis, 0) = 0 "
    "AND tblMensuration.TreeSpp IS NOT NULL %1"
    "ORDER BY tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblMensuration.MensurationID, "
    "tblMensuration.TreeSpp";

// The zone compares exactly; the species code without regard to case, as
// the list's codes are matched everywhere.
const char* const kConvertSpecies =
    "UPDATE temp.tmpBramtorExport SET TreeSpp = substr(TreeSpp, 1, 2) || "
    "CASE WHEN Zone COLLATE BINARY IN ('MH', 'CWH', 'CDF') THEN 'c' ELSE 'i' END "
    "WHERE TreeSpp IN (SELECT ConvertSpp4Bramtor FROM USysTableOfListsMen WHERE ConvertSpp4Bramtor IS NOT NULL)";

const char* const kSpruces = "UPDATE temp.tmpBramtorExport SET TreeSpp = 'Sw' WHERE TreeSpp = 'Sx' OR TreeSpp = 'Sxw'";

const char* const kTreeRows =
    "SELECT ProjectName, PlotNumber, MensurationID, TreeSpp, AgeBH, TotalHtCalc FROM temp.tmpBramtorExport ORDER BY rowid";

// A cell as the grid shows it, in file bytes: text of the code page as it
// stands, whole numbers in digits; anything else through its shown text.
QByteArray fileField(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QByteArray();
    case SQLITE_INTEGER:
        return QByteArray::number(sqlite3_column_int64(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const QByteArrayView bytes(text, sqlite3_column_bytes(stmt, column));
        for (const char c : bytes)
            if (uchar(c) >= 0x80)
                return ToFileBytes(QString::fromUtf8(bytes));
        return bytes.toByteArray();
    }
    default:
        return ToFileBytes(db::columnValue(stmt, column).toString());
    }
}

void appendField(QByteArray& line, const QByteArray& value, int width)
{
    if (value.size() >= width) {
        line.append(value.constData(), width);
    } else {
        line.append(width - value.size(), ' ');
        line.append(value);
    }
}

}  // namespace

int FillTreeList(db::Database& database, std::optional<qint64> projectId, QStringList* refusedPlots)
{
    db::Transaction transaction(database);
    database.execute(QString::fromLatin1(kTreeListTable));
    database.execute(QStringLiteral("DELETE FROM temp.tmpBramtorExport"));
    QVariantList params;
    QString scope;
    if (projectId) {
        scope = QStringLiteral("AND tblPlotData.ProjectID = ? ");
        params << *projectId;
    }
    int trees = database.execute(QString::fromLatin1(kFillTrees).arg(scope), params);
    // An empty conversion list converts nothing; the trees are still listed.
    database.execute(QString::fromLatin1(kConvertSpecies));
    database.execute(QString::fromLatin1(kSpruces));
    // The file is one byte a character, one line a tree in fixed columns. A
    // plot whose number or project name, or a tree's species or age, holds
    // a character ISO-8859-1 lacks would be written with "?" and its site
    // index could never come back to it; one holding a control character
    // (a line feed, a tab, U+0001, ...; an older file's kept twin may)
    // would break its line or its columns. Its trees stay out, named. Only
    // the plots with such a character are read, not every plot of the list.
    const QString unfit = QStringLiteral("*[^ -~") + QChar(0xA0) + QLatin1Char('-') + QChar(0xFF) + QStringLiteral("]*");
    QStringList holdsUnfit;
    for (const char* column : {"ProjectName", "PlotNumber", "TreeSpp", "AgeBH"})
        holdsUnfit << QStringLiteral("%1 GLOB ?1 OR instr(%1, char(0)) > 0").arg(QLatin1String(column));
    // A plot or project named alike another (a letter written as its
    // parts beside the letter composed) is named with its place.
    std::optional<std::vector<ProjectChoice>> projects;
    const auto projectShown = [&](qint64 projectId, const QString& name) {
        if (!projects) projects = ProjectChoices(database);
        for (const ProjectChoice& p : *projects)
            if (p.projectId == projectId && p.twin)
                return QStringLiteral("\"%1\" (%2)").arg(CharactersShown(name), ProjectPlace(p));
        return QStringLiteral("\"%1\"").arg(CharactersShown(name));
    };
    const auto plotShown = [&](qint64 plotId, const QString& number) {
        const std::optional<PlotChoice> plot = PlotChoiceOf(database, plotId);
        if (plot && plot->twin)
            return QStringLiteral("\"%1\" (%2, %3)")
                .arg(CharactersShown(number), PlotKindName(plot->groundInspection), PlotPlace(*plot));
        return QStringLiteral("\"%1\"").arg(CharactersShown(number));
    };
    for (const db::Row& row : database.query(
             QStringLiteral("SELECT f.ProjectName, f.PlotNumber, f.ProjectID, m.PlotID FROM (SELECT ProjectName, "
                            "PlotNumber, ProjectID, min(MensurationID) AS Tree FROM temp.tmpBramtorExport WHERE %1 "
                            "GROUP BY ProjectName COLLATE BINARY, PlotNumber COLLATE BINARY, ProjectID) AS f LEFT JOIN "
                            "tblMensuration AS m ON m.MensurationID = f.Tree ORDER BY f.ProjectName, f.PlotNumber")
                 .arg(holdsUnfit.join(QStringLiteral(" OR "))),
             {unfit})) {
        // This plot's spelling alone: a twin spelled otherwise may be sound.
        trees -= database.execute(QStringLiteral("DELETE FROM temp.tmpBramtorExport WHERE ProjectID IS ? AND ProjectName "
                                                 "IS ? COLLATE BINARY AND PlotNumber IS ? COLLATE BINARY"),
                                  {row[2], row[0], row[1]});
        if (refusedPlots)
            *refusedPlots << QStringLiteral("plot %1 of project %2")
                                 .arg(plotShown(row[3].toLongLong(), row[1].toString()),
                                      projectShown(row[2].toLongLong(), row[0].toString()));
    }
    transaction.commit();
    return trees;
}

QString TreeListGridSql()
{
    // The tree rows come first in the statement so that the grid knows its
    // columns as the work table's; the widths row sorts in front by its key.
    return QStringLiteral(
        "SELECT rowid AS RowKey, ProjectName AS Project, PlotNumber AS \"Plot Number\", MensurationID, "
        "TreeSpp AS \"Tree Spp\", AgeBH, TotalHtCalc AS Height FROM temp.tmpBramtorExport "
        "UNION ALL SELECT 0, '20 char', '15 char', '10 char', '4 char', '6 char', '8 char' "
        "ORDER BY RowKey");
}

QString RefusedTreeFileTarget(const QString& path)
{
    if (const std::optional<QString> refusal = RefusedTarget(path))
        return *refusal;
    // Nor any other file of the installation's system folder.
    const QString systemFolder = QFileInfo(InstallationFile(QStringLiteral("system.mdb"))).absolutePath();
    const QString targetFolder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (!targetFolder.isEmpty() && targetFolder == QFileInfo(systemFolder).canonicalFilePath())
        return QStringLiteral("The file %1 is in Kalto's installation folder. Please choose another folder.")
            .arg(QDir::toNativeSeparators(path));
    return QString();
}

bool WriteTreeFile(db::Database& database, const QString& path, QString* error, qint64* lines)
{
    qint64 trees = 0;
    files::WholeFile file(path);
    const auto notWritten = [&] {
        if (error)
            *error = file.failure();
        file.cancel();
        return false;
    };
    if (!file.open())
        return notWritten();
    QByteArray block;
    constexpr qsizetype kBlock = 1 << 16;
    {
        auto stmt = database.prepare(QString::fromLatin1(kTreeRows));
        int rc = SQLITE_DONE;
        // A disk that took no more ends the writing: the commit says why.
        while (!file.failed() && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            for (int c = 0; c < 5; ++c)
                appendField(block, fileField(stmt.get(), c), kTreeFieldWidths[c]);
            const QByteArray height = sqlite3_column_type(stmt.get(), 5) == SQLITE_NULL
                ? QByteArray()
                : Pattern00_00(sqlite3_column_double(stmt.get(), 5)).toLatin1();
            appendField(block, height, kTreeFieldWidths[5]);
            block += kLineEnd;
            ++trees;
            if (block.size() >= kBlock) {
                file.write(block);
                block.clear();
            }
        }
        if (!file.failed() && rc != SQLITE_DONE)
            database.fail(rc, QString::fromLatin1(kTreeRows));
    }
    file.write(block);
    if (!file.commit())
        return notWritten();
    if (lines)
        *lines = trees;
    return true;
}

}  // namespace kalto::exchange
