// What a project's workbook cannot hold, found before it is written: the
// columns its layout leaves out, the rows it cannot tell apart, and texts
// longer than a cell.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/workbook/Workbook.h"
#include "shell/PlotKeys.h"

#include <QLocale>

namespace kalto::exchange {

using db::Database;

namespace {

// The rows of a table below the project's plots, the table as `t`.
const QString kBelowPlots = QStringLiteral("JOIN main.tblPlotData AS p ON p.PlotID = t.PlotID WHERE p.ProjectID = ?");
// Species rows of the project, as s, with their layer l and plot p.
const QString kSpeciesRows = QStringLiteral(
    "main.tblVegSpecies AS s JOIN main.tblVegLayer AS l ON l.VegLayerID = s.VegLayerID "
    "JOIN main.tblPlotData AS p ON p.PlotID = l.PlotID WHERE p.ProjectID = ?1");
// A text with nothing in it.
QString blank(const QString& column) { return QStringLiteral("trim(coalesce(%1, '')) = ''").arg(column); }

QString thousands(qint64 n) { return QLocale(QLocale::English).toString(n); }

}  // namespace

std::vector<UncarriedColumn> ValuesTheWorkbookCannotHold(Database& db, qint64 projectId)
{
    std::vector<UncarriedColumn> lost;
    const auto add = [&](const QString& table, const QStringList& carried, const QStringList& keys, const QString& rows,
                         const QVariantMap& givenBack = {}) {
        if (!db.tableExists(table)) return;
        for (UncarriedColumn& c : ColumnsLeftOut(db, table, carried, keys, rows, {projectId},
                                                 LostValues::UnlikeWhatComesBack, givenBack))
            lost.push_back(std::move(c));
    };
    const auto rowsOf = [&](const QString& table, const QString& where) {
        return QStringLiteral("main.%1 AS t %2").arg(Database::quoteName(table), where);
    };
    const auto count = [&](const QString& table, const QString& column, const QString& sql, const QString& note) {
        if (const qint64 n = db.scalar(sql, {projectId}).toLongLong(); n > 0) lost.push_back({table, column, n, note});
    };

    add(QStringLiteral("tblProjectManager"), {QStringLiteral("ProjectName")}, {QStringLiteral("ProjectID"), QStringLiteral("TMP")},
        rowsOf(QStringLiteral("tblProjectManager"), QStringLiteral("WHERE t.ProjectID = ?")));
    // The reading side makes each form's switch anew, off.
    add(QStringLiteral("tblValidation"), {QStringLiteral("Form")}, {QStringLiteral("ProjectID")},
        rowsOf(QStringLiteral("tblValidation"), QStringLiteral("WHERE t.ProjectID = ?")), {{QStringLiteral("Status"), 0}});
    for (const WorkbookSheet& sheet : ProjectWorkbookSheets()) {
        if (sheet.name == u"LayerSpecies") continue;
        const bool plots = sheet.table == u"tblPlotData";
        add(sheet.table, sheet.columns, {QStringLiteral("PlotID"), QStringLiteral("ProjectID")},
            rowsOf(sheet.table, plots ? QStringLiteral("WHERE t.ProjectID = ?") : kBelowPlots));
    }
    add(QStringLiteral("tblVegLayer"), {QStringLiteral("Layer")}, {QStringLiteral("PlotID"), QStringLiteral("TMP")},
        rowsOf(QStringLiteral("tblVegLayer"), kBelowPlots));
    add(QStringLiteral("tblVegSpecies"), {QStringLiteral("Species"), QStringLiteral("Cover")},
        {QStringLiteral("VegLayerID"), QStringLiteral("TMP")},
        rowsOf(QStringLiteral("tblVegSpecies"),
               QStringLiteral("JOIN main.tblVegLayer AS l ON l.VegLayerID = t.VegLayerID JOIN main.tblPlotData AS p "
                              "ON p.PlotID = l.PlotID WHERE p.ProjectID = ?")));
    add(QStringLiteral("tblVegExtraInfo"), {}, {QStringLiteral("VegSpeciesID")},
        rowsOf(QStringLiteral("tblVegExtraInfo"),
               QStringLiteral("JOIN main.tblVegSpecies AS s ON s.VegSpeciesID = t.VegSpeciesID JOIN main.tblVegLayer AS l "
                              "ON l.VegLayerID = s.VegLayerID JOIN main.tblPlotData AS p ON p.PlotID = l.PlotID "
                              "WHERE p.ProjectID = ?")));
    add(QStringLiteral("tblGrowthClassSI"), {}, {QStringLiteral("PlotID")}, rowsOf(QStringLiteral("tblGrowthClassSI"), kBelowPlots));

    // A row below a plot belongs to the plot whose number it carries.
    count(QStringLiteral("tblPlotData"), QStringLiteral("PlotNumber"),
          QStringLiteral("SELECT count(*) FROM main.tblPlotData WHERE ProjectID = ?1 AND %1").arg(blank(QStringLiteral("PlotNumber"))),
          QStringLiteral("plots without a plot number"));
    count(QStringLiteral("tblPlotData"), QStringLiteral("PlotNumber"),
          QStringLiteral("SELECT coalesce(sum(n), 0) FROM (SELECT count(*) AS n FROM main.tblPlotData WHERE ProjectID = ?1 "
                         "AND NOT %1 GROUP BY %2 HAVING count(*) > 1)")
              .arg(blank(QStringLiteral("PlotNumber")), FoldedKeySql(db, QStringLiteral("PlotNumber"))),
          QStringLiteral("plots whose number another plot has too: the rows below them cannot be told apart"));
    // A species belongs to its plot's layer by the layer's code.
    count(QStringLiteral("tblVegLayer"), QStringLiteral("Layer"),
          QStringLiteral("SELECT count(*) FROM main.tblVegLayer AS l JOIN main.tblPlotData AS p ON p.PlotID = l.PlotID "
                         "WHERE p.ProjectID = ?1 AND NOT EXISTS (SELECT 1 FROM main.tblVegSpecies AS s "
                         "WHERE s.VegLayerID = l.VegLayerID)"),
          QStringLiteral("layers without species"));
    count(QStringLiteral("tblVegLayer"), QStringLiteral("Layer"),
          QStringLiteral("SELECT coalesce(sum(n - 1), 0) FROM (SELECT count(*) AS n FROM main.tblVegLayer AS l "
                         "JOIN main.tblPlotData AS p ON p.PlotID = l.PlotID WHERE p.ProjectID = ?1 AND NOT %1 "
                         "AND EXISTS (SELECT 1 FROM main.tblVegSpecies AS s WHERE s.VegLayerID = l.VegLayerID) "
                         "GROUP BY l.PlotID, trim(l.Layer) COLLATE NOCASE HAVING count(*) > 1)")
              .arg(blank(QStringLiteral("l.Layer"))),
          QStringLiteral("layers whose code another layer of their plot has too: they become one"));
    count(QStringLiteral("tblVegSpecies"), QStringLiteral("Species"),
          QStringLiteral("SELECT count(*) FROM %1 AND %2").arg(kSpeciesRows, blank(QStringLiteral("l.Layer"))),
          QStringLiteral("species of layers without a layer code"));
    count(QStringLiteral("tblVegSpecies"), QStringLiteral("Species"),
          QStringLiteral("SELECT (SELECT count(*) FROM %1 AND NOT %2) - (SELECT count(*) FROM (SELECT 1 FROM %1 AND NOT %2 "
                         "GROUP BY p.PlotNumber, l.Layer, s.Species, s.Cover))")
              .arg(kSpeciesRows, blank(QStringLiteral("l.Layer"))),
          QStringLiteral("species rows alike another of their layer in species and cover"));
    return lost;
}

std::vector<OverlongText> TextsLongerThanACell(Database& db, qint64 projectId)
{
    std::vector<OverlongText> found;
    for (const WorkbookSheet& sheet : ProjectWorkbookSheets()) {
        // Fewer characters than this cannot fill a cell, however written.
        QStringList tests;
        for (const QString& c : sheet.columns)
            tests << QStringLiteral("length(%1) > %2").arg(Database::quoteName(c)).arg(kLongestCellText / 2);
        const int plotColumn = int(sheet.columns.indexOf(QStringLiteral("PlotNumber")));
        db.forEachRow(QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(WorkbookSheetSelect(sheet), tests.join(QStringLiteral(" OR "))),
                      {projectId}, [&](const db::Row& row) {
                          for (int i = 0; i < sheet.columns.size(); ++i) {
                              if (row[i].typeId() != QMetaType::QString) continue;
                              const QString text = row[i].toString();
                              // As the writer measures it: with the escapes it adds.
                              if (workbook::EncodeEscapes(text).size() <= kLongestCellText) continue;
                              found.push_back({row[plotColumn].toString(), WorkbookColumnTable(sheet, i), sheet.columns[i],
                                               text.size()});
                          }
                      });
    }
    return found;
}

QString OverlongList(const std::vector<OverlongText>& texts, int shown)
{
    QStringList lines;
    for (const OverlongText& t : texts) {
        if (lines.size() == shown) {
            lines << QStringLiteral("... and %1 more").arg(texts.size() - size_t(shown));
            break;
        }
        lines << QStringLiteral("%1.%2 of plot %3 (%4 characters)").arg(t.table, t.column, t.plotNumber, thousands(t.length));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kalto::exchange
