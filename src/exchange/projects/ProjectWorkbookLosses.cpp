// What a project's workbook cannot hold, found before it is written: the
// columns and rows its layout leaves out, texts longer than a cell, the
// plots for which its import refuses it, and the rows it holds that its
// import cannot place as they stand.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/db/FieldTypes.h"
#include "platform/db/TypeGuards.h"
#include "platform/workbook/Workbook.h"
#include "projects/PlotChoices.h"
#include "shell/PlotKeys.h"

#include <QHash>
#include <QSet>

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

// A plot's number and kind as the import reads them back: the number as two
// typed keys compare (nothing left is no number); a kind not set is a
// long-form plot's.
QString importedNumber(Database& db, const QString& column)
{
    return QStringLiteral("coalesce(%1, '')").arg(FoldedKeySql(db, column));
}
QString importedKind(const QString& alias) { return QStringLiteral("coalesce(%1.Orlanti <> 0, 0)").arg(alias); }

// A count of the project's rows, ?1 the project, as a line of a list.
void countRows(Database& db, qint64 projectId, std::vector<UncarriedColumn>& lines, const QString& table,
               const QString& column, const QString& sql, const QString& note)
{
    if (const qint64 n = db.scalar(sql, {projectId}).toLongLong(); n > 0) lines.push_back({table, column, n, note});
}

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
        countRows(db, projectId, lost, table, column, sql, note);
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

    // The workbook holds a layer only through its species, and two species
    // rows alike in a layer as one row.
    count(QStringLiteral("tblVegLayer"), QStringLiteral("Layer"),
          QStringLiteral("SELECT count(*) FROM main.tblVegLayer AS l JOIN main.tblPlotData AS p ON p.PlotID = l.PlotID "
                         "WHERE p.ProjectID = ?1 AND NOT EXISTS (SELECT 1 FROM main.tblVegSpecies AS s "
                         "WHERE s.VegLayerID = l.VegLayerID)"),
          QStringLiteral("layers without species"));
    count(QStringLiteral("tblVegSpecies"), QStringLiteral("Species"),
          QStringLiteral("SELECT (SELECT count(*) FROM %1 AND NOT %2) - (SELECT count(*) FROM (SELECT 1 FROM %1 AND NOT %2 "
                         "GROUP BY p.PlotID, p.PlotNumber, l.Layer, s.Species, s.Cover))")
              .arg(kSpeciesRows, blank(QStringLiteral("l.Layer"))),
          QStringLiteral("species rows alike another of their layer in species and cover"));
    return lost;
}

std::vector<UncarriedColumn> RowsTheImportCannotPlace(Database& db, qint64 projectId)
{
    std::vector<UncarriedColumn> rows;
    const auto count = [&](const QString& table, const QString& column, const QString& sql, const QString& note) {
        countRows(db, projectId, rows, table, column, sql, note);
    };
    // A row below a plot belongs to the plot whose number it carries: one
    // that a long-form and a ground inspection plot share names neither.
    count(QStringLiteral("tblPlotData"), QStringLiteral("PlotNumber"),
          QStringLiteral("SELECT coalesce(sum(n), 0) FROM (SELECT count(*) AS n FROM main.tblPlotData AS p "
                         "WHERE p.ProjectID = ?1 AND %1 <> '' GROUP BY %1 HAVING min(%2) <> max(%2))")
              .arg(importedNumber(db, QStringLiteral("p.PlotNumber")), importedKind(QStringLiteral("p"))),
          QStringLiteral("a long-form plot and a ground inspection plot share each of these numbers: the rows below "
                         "them go to neither"));
    // A species belongs to its plot's layer by the layer's code.
    count(QStringLiteral("tblVegLayer"), QStringLiteral("Layer"),
          QStringLiteral("SELECT coalesce(sum(n - 1), 0) FROM (SELECT count(*) AS n FROM main.tblVegLayer AS l "
                         "JOIN main.tblPlotData AS p ON p.PlotID = l.PlotID WHERE p.ProjectID = ?1 AND NOT %1 "
                         "AND EXISTS (SELECT 1 FROM main.tblVegSpecies AS s WHERE s.VegLayerID = l.VegLayerID) "
                         "GROUP BY l.PlotID, trim(l.Layer) COLLATE NOCASE HAVING count(*) > 1)")
              .arg(blank(QStringLiteral("l.Layer"))),
          QStringLiteral("layers whose code another layer of their plot has too: they become one"));
    count(QStringLiteral("tblVegSpecies"), QStringLiteral("Species"),
          QStringLiteral("SELECT count(*) FROM %1 AND %2").arg(kSpeciesRows, blank(QStringLiteral("l.Layer"))),
          QStringLiteral("species of layers without a layer code: they are left out"));
    return rows;
}

PlotsImportRefuses PlotsTheImportRefuses(Database& db, qint64 projectId)
{
    PlotsImportRefuses refused;
    const QString number = importedNumber(db, QStringLiteral("p.PlotNumber"));
    const QString kind = importedKind(QStringLiteral("p"));
    QSet<qint64> numberless;
    for (const db::Row& row : db.query(
             QStringLiteral("SELECT p.PlotID FROM main.tblPlotData AS p WHERE p.ProjectID = ? AND %1 = ''").arg(number),
             {projectId}))
        numberless.insert(row[0].toLongLong());
    refused.numberless = numberless.size();
    qint64 group = -1;
    std::vector<std::vector<qint64>> plotsOfGroups;
    db.forEachRow(QStringLiteral("SELECT PlotNumber, kind, head, PlotID FROM (SELECT p.PlotID, p.PlotNumber, %2 AS kind, "
                                 "count(*) OVER w AS n, min(p.PlotID) OVER w AS head FROM main.tblPlotData AS p "
                                 "WHERE p.ProjectID = ? AND %1 <> '' WINDOW w AS (PARTITION BY %1, %2)) "
                                 "WHERE n > 1 ORDER BY head, PlotID")
                      .arg(number, kind),
                  {projectId}, [&](const db::Row& row) {
                      if (row[2].toLongLong() != group) {
                          group = row[2].toLongLong();
                          refused.shared.push_back({{}, row[1].toLongLong() != 0});
                          plotsOfGroups.emplace_back();
                      }
                      refused.shared.back().numbers << row[0].toString();
                      plotsOfGroups.back().push_back(row[3].toLongLong());
                  });
    if (refused.empty()) return refused;
    // Twins that read alike ("\u00C41" composed and written as A and its
    // mark) are told apart by their places on the forms, and so is each
    // plot without a number, as the lists name it.
    QHash<qint64, QString> places;
    for (const PlotChoice& plot : ProjectPlotChoices(db, projectId)) {
        places.insert(plot.plotId, PlotPlace(plot));
        if (numberless.contains(plot.plotId)) refused.numberlessPlaces << PlotKindAndPlace(plot);
    }
    for (size_t g = 0; g < refused.shared.size(); ++g) {
        SharedPlotNumber& s = refused.shared[g];
        for (qsizetype i = 0; i < s.numbers.size(); ++i) {
            const QString key = TypedKey(s.numbers[i]);
            const bool alike = std::any_of(s.numbers.begin(), s.numbers.end(), [&](const QString& other) {
                return &other != &s.numbers[i] && TypedKey(other) == key;
            });
            if (alike && places.contains(plotsOfGroups[g][size_t(i)]))
                s.places.insert(int(i), places.value(plotsOfGroups[g][size_t(i)]));
        }
    }
    return refused;
}

QString RefusedPlotList(const PlotsImportRefuses& plots, int shown)
{
    QStringList lines;
    for (const SharedPlotNumber& s : plots.shared) {
        QStringList quoted;
        for (qsizetype i = 0; i < s.numbers.size(); ++i) {
            quoted << QStringLiteral("\"%1\"").arg(CharactersShown(s.numbers[i]));
            if (s.places.contains(int(i))) quoted.back() += QStringLiteral(" (%1)").arg(s.places.value(int(i)));
        }
        lines << QStringLiteral("%1 and %2 (%3)")
                     .arg(quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", ")), quoted.back(),
                          s.groundInspection ? QStringLiteral("ground inspection plots") : QStringLiteral("long-form plots"));
    }
    for (const QString& place : plots.numberlessPlaces)
        lines << QStringLiteral("a plot without a plot number (%1)").arg(place);
    // Those no form shows have no place to name: counted on one line.
    const qint64 unplaced = plots.numberless - plots.numberlessPlaces.size();
    if (unplaced > 0)
        lines << (unplaced == 1 ? QStringLiteral("1 plot without a plot number and of no kind")
                                : QStringLiteral("%1 plots without a plot number and of no kind").arg(unplaced));
    if (lines.size() <= shown) return lines.join(QLatin1Char('\n'));
    const qint64 more = qint64(lines.size()) - shown + (unplaced > 1 ? unplaced - 1 : 0);
    return (lines.mid(0, shown) << QStringLiteral("... and %1 more").arg(more)).join(QLatin1Char('\n'));
}

namespace {

// Whether a column's own guard, stored with its table, keeps its values
// short of what could fill a cell: a number, a date, a text of a size
// below half a cell (a file another program wrote may hold no guards).
bool heldShort(const db::FieldInfo& field, const QString& tableSql)
{
    if (field.type == db::dbMemo || field.type == db::dbLongBinary) return false;
    if (field.type == db::dbText && field.size > kLongestCellText / 2) return false;
    const QString guard = db::guards::columnConstraints(field);
    return !guard.isEmpty() && tableSql.contains(guard);
}

}  // namespace

std::vector<OverlongText> TextsLongerThanACell(Database& db, qint64 projectId)
{
    std::vector<OverlongText> found;
    for (const WorkbookSheet& sheet : ProjectWorkbookSheets()) {
        // Fewer bytes than half a cell cannot fill a cell, however written:
        // a character is at least a byte, and its escape at most doubles it.
        // Told by the stored size, without reading the text through.
        QStringList tests;
        QHash<QString, QString> sqlOf;
        for (int i = 0; i < sheet.columns.size(); ++i) {
            const QString table = WorkbookColumnTable(sheet, i);
            if (!sqlOf.contains(table))
                sqlOf.insert(table, db.scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND "
                                                             "name = ? COLLATE NOCASE"),
                                              {table})
                                        .toString());
            const std::optional<db::FieldInfo> field = db.field(table, sheet.columns[i]);
            if (field && heldShort(*field, sqlOf.value(table))) continue;
            tests << QStringLiteral("length(CAST(%1 AS BLOB)) > %2").arg(Database::quoteName(sheet.columns[i])).arg(kLongestCellText / 2);
        }
        if (tests.isEmpty()) continue;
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

WorkbookExportQuestion AskBeforeWorkbookExport(Database& db, qint64 projectId, const QString& target)
{
    const QString name =
        db.scalar(QStringLiteral("SELECT ProjectName FROM tblProjectManager WHERE ProjectID = ?"), {projectId}).toString();
    const QString uncarried = UncarriedList(ValuesTheWorkbookCannotHold(db, projectId));
    const QString overlong = OverlongList(TextsLongerThanACell(db, projectId));
    const QString refused = RefusedPlotList(PlotsTheImportRefuses(db, projectId));
    const QString unplaced = UncarriedList(RowsTheImportCannotPlace(db, projectId));
    // A name the lists show as the words for a project without one, however
    // spelt, is asked about as no name is: the import takes neither.
    const bool nameless = TypedKey(name).isEmpty();
    const bool namedAsNoName = !nameless && ShowsAsNoName(name);

    WorkbookExportQuestion asked;
    asked.cutsTexts = !overlong.isEmpty();
    QString& question = asked.text;
    if (!uncarried.isEmpty())
        question += QStringLiteral("The workbook layout has no place for these columns; their values will not be in "
                                   "%1:\n\n%2\n\n")
                        .arg(target, uncarried);
    if (!overlong.isEmpty())
        question += QStringLiteral("These texts are longer than a cell holds; they will be cut at %1 "
                                   "characters:\n\n%2\n\n")
                        .arg(thousands(kLongestCellText), overlong);
    // Written all the same: the words say what the import then does.
    if (!refused.isEmpty())
        question += QStringLiteral("These plots will be in %1, but Import From Excel refuses the whole workbook "
                                   "until each of them has a plot number of its own (%2; Utilities > Rename Plot "
                                   "renumbers one plot):\n\n%3\n\n")
                        .arg(target, PlotNumberRuleWords(), refused);
    if (nameless)
        question += QStringLiteral("The project has no name that shows (the lists show it as %1): Import From Excel "
                                   "refuses %2 until its plots name a project (Rename a Project names it).\n\n")
                        .arg(NoNameWords(), target);
    if (namedAsNoName)
        question += QStringLiteral("The project's name \"%1\" reads as %2, what the lists show for a project without "
                                   "a name: Import From Excel takes %3 only under another name it asks for (Rename "
                                   "a Project renames it here).\n\n")
                        .arg(CharactersShown(name), NoNameWords(), target);
    if (!unplaced.isEmpty())
        question += QStringLiteral("These rows will be in %1, but Import From Excel cannot place them as they are "
                                   "here:\n\n%2\n\n")
                        .arg(target, unplaced);
    if (question.isEmpty()) return asked;
    const bool leftOut = !uncarried.isEmpty() || !overlong.isEmpty();
    question += leftOut ? QStringLiteral("Export the rest?") : QStringLiteral("Export it all the same?");
    return asked;
}

}  // namespace kalto::exchange
