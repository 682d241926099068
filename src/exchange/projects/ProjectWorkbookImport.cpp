// Reading a project workbook back as a new project: each sheet staged in a
// TEMP table under its heading names with the values as read, then the
// project built from the staging tables in one transaction, children
// finding their plot by plot number.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/TypeGuards.h"
#include "platform/workbook/Workbook.h"
#include "shell/PlotKeys.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <optional>

namespace kalto::exchange {

using db::Database;

namespace {

const QStringList kValidationForms = {"CWD",  "Orlanti", "Mensuration", "Site", "Soil", "TreeAttributesForWildlife",
                                      "Vegetation", "Wildlife"};

// The eleven sheets in the order they are staged.
const QStringList kStagingOrder = {"tblPlotData", "tblOrganicHorizons", "tblMineralHorizons", "tblCWDList",
                                   "tblCWDPile", "tblMensuration", "LayerSpecies", "tblTreeAttributesWildlife",
                                   "tblWildlifeHabitatList", "tblWildlifeHabitatUse", "tblWildlifeManagement"};

// A failure with its words for the user, and the sheet to look at (none
// when the fault is the file's as a whole).
struct ImportStop {
    ImportStop(QString message, QString sheet = {}) : message(std::move(message)), sheet(std::move(sheet)) {}
    QString message;
    QString sheet;
};

// What staging kept of a sheet beyond its rows: where each column read
// stands in the sheet, by its name in lower case.
struct StagedSheet {
    QHash<QString, int> cells;
};
using StagedSheets = QHash<QString, StagedSheet>;

// Merged ranges that show one value over several rows of the sheets.
struct MergedNotes {
    qint64 count = 0;
    QStringList first;
};

constexpr int kNamed = 5;  // rows or ranges named in a message, the rest counted

QString stagingName(const QString& sheet) { return QStringLiteral("temp.") + Database::quoteName(WorkbookSheetNamed(sheet).staging); }

// Whether the column a heading names holds text in the database.
bool isTextColumn(Database& db, const QString& sheet, const QString& name)
{
    QString table = WorkbookSheetNamed(sheet).table;
    if (name.compare(u"ProjectName", Qt::CaseInsensitive) == 0) table = QStringLiteral("tblProjectManager");
    else if (name.compare(u"PlotNumber", Qt::CaseInsensitive) == 0) table = QStringLiteral("tblPlotData");
    else if (name.compare(u"Layer", Qt::CaseInsensitive) == 0) table = QStringLiteral("tblVegLayer");
    const std::optional<db::FieldInfo> field = db.field(table, name);
    return field && db::isTextType(field->type);
}

// A number typed into a text column as the text a user reads in the cell:
// 12 as "12", 12.5 as "12.5".
QString shortestText(double number)
{
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// A staged value as the crew reads it in its cell, a long text cut.
QString shownValue(const QVariant& value)
{
    constexpr int kLongestShown = 60;
    QString text = value.typeId() == QMetaType::Double ? shortestText(value.toDouble()) : value.toString();
    if (text.size() > kLongestShown) text = text.left(kLongestShown) + QStringLiteral("...");
    return text;
}

ImportStop noHeading(const QString& path, const QString& sheet)
{
    return {QStringLiteral("The sheet %1 of the workbook %2 has no heading row.").arg(sheet, path), sheet};
}

// The staging columns beside a plot number and a project name that hold
// their keys as two keys compare (FoldedKey), worked out once as the sheet
// is read for every statement that compares rows by them.
const QString kStagedPlotKey = QStringLiteral("kalto_PlotKey");
const QString kStagedProjectKey = QStringLiteral("kalto_ProjectKey");

// Whether a staged value holds anything: blanks alone are nothing.
bool holdsValue(const QVariant& value)
{
    return !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// One sheet into its staging table, each row under its row number in the
// sheet. Row 1 names the columns; those the import reads are staged (the
// first of a name), any others left in the sheet. Numbers bound for text
// columns are staged as their text, so that plot numbers typed as numbers
// match their child rows and are stored as typed; plot numbers and project
// names are stored as the forms store what is typed. A row holding nothing
// but a project name (one filled down past the data) is no row; a plot row
// holding data but no plot number is refused, as no row could find it.
StagedSheet stageSheet(Database& db, workbook::WorkbookReader& book, const QString& path, const QString& sheet,
                       MergedNotes& merged)
{
    const WorkbookSheet& layout = WorkbookSheetNamed(sheet);
    struct StagedColumn {
        int cell;       // where it stands in the sheet's rows
        QString name;   // as the layout spells it
        bool text;      // bound for a text column
        bool key;       // a plot number or project name
    };
    std::vector<StagedColumn> staged;
    QString insert;
    bool headed = false;
    book.readSheet(sheet, [&](int number, const workbook::CellRow& cells) {
        if (!headed) {
            headed = true;
            if (number != 1) throw noHeading(path, sheet);
            for (int i = 0; i < int(cells.size()); ++i) {
                const QString heading = cells[i].display().trimmed();
                for (const QString& name : layout.columns) {
                    if (name.compare(heading, Qt::CaseInsensitive) != 0) continue;
                    if (std::none_of(staged.begin(), staged.end(), [&](const StagedColumn& c) { return c.name == name; }))
                        staged.push_back({i, name, isTextColumn(db, sheet, name),
                                          name == u"PlotNumber" || name == u"ProjectName"});
                    break;
                }
            }
            if (staged.empty())
                throw ImportStop{QStringLiteral("The sheet %1 of the workbook %2 has none of the columns of a project "
                                                "workbook in its heading row.")
                                     .arg(sheet, path),
                                 sheet};
            QStringList columns, keys;
            for (const StagedColumn& c : staged) {
                columns << Database::quoteName(c.name);
                if (c.key) keys << (c.name == u"PlotNumber" ? kStagedPlotKey : kStagedProjectKey);
            }
            columns << keys;
            const QStringList marks(columns.size() + 1, QStringLiteral("?"));
            db.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(Database::quoteName(layout.staging), columns.join(u',')));
            insert = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                         .arg(stagingName(sheet), columns.join(u','), marks.join(u','));
            return;
        }
        QVariantList values{number}, keys;
        values.reserve(int(staged.size()) + 1);
        bool data = false;
        const StagedColumn* plotNumber = nullptr;
        for (const StagedColumn& c : staged) {
            QVariant value;
            if (c.cell < int(cells.size())) {
                const workbook::Cell& cell = cells[size_t(c.cell)];
                value = c.text && cell.kind == workbook::Cell::Number ? QVariant(shortestText(cell.number)) : cell.value();
            }
            if (c.key && value.typeId() == QMetaType::QString) {
                const QString trimmed = TypedKey(value.toString());
                value = trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
                keys << (trimmed.isEmpty() ? QVariant() : QVariant(FoldedKey(trimmed)));
            } else if (c.key) {
                keys << value;
            }
            if (c.name == u"PlotNumber") plotNumber = &c;
            if (c.name != u"ProjectName" && holdsValue(value)) data = true;
            values << value;
        }
        if (!data) return;
        if (sheet == u"tblPlotData" && plotNumber && !holdsValue(values[int(plotNumber - staged.data()) + 1]))
            throw ImportStop{QStringLiteral("The workbook %1 holds a plot without a plot number in the sheet %2, row %3, "
                                            "column %4 (PlotNumber). Give the plot its number, or remove the row, and "
                                            "try again.")
                                 .arg(path, sheet)
                                 .arg(number)
                                 .arg(workbook::ColumnLetters(plotNumber->cell)),
                             sheet};
        db.execute(insert, values << keys);
    });
    if (!headed) throw noHeading(path, sheet);

    StagedSheet kept;
    for (const StagedColumn& c : staged) kept.cells.insert(c.name.toLower(), c.cell);
    // The file holds a merged range's value in its first cell alone, and so
    // does every reader: a range over several rows shows the crew a value
    // that the rows below its first do not hold.
    for (const workbook::MergedRange& range : book.mergedRanges()) {
        if (range.lastRow == range.firstRow || range.firstRow < 2) continue;
        const auto column = std::find_if(staged.begin(), staged.end(),
                                         [&](const StagedColumn& c) { return c.cell == range.firstColumn; });
        if (column == staged.end()) continue;
        const QVariant value = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                             .arg(Database::quoteName(column->name), stagingName(sheet)),
                                         {range.firstRow});
        if (!holdsValue(value)) continue;
        // Over rows that hold nothing it leaves no row without its value.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid BETWEEN ? AND ?").arg(stagingName(sheet)),
                      {range.firstRow + 1, range.lastRow})
                .toLongLong() == 0)
            continue;
        if (++merged.count <= kNamed)
            merged.first << QStringLiteral("sheet %1, cells %2 (%3): \"%4\" is held in row %5 alone")
                                .arg(sheet, workbook::RangeText(range), column->name, shownValue(value))
                                .arg(range.firstRow);
    }
    return kept;
}

// The staging columns as they are spelled, by lower-case name.
QHash<QString, QString> stagedColumns(Database& db, const QString& sheet)
{
    QHash<QString, QString> columns;
    for (const db::FieldInfo& f : db.fields(WorkbookSheetNamed(sheet).staging)) columns.insert(f.name.toLower(), f.name);
    return columns;
}

// A staged value as its target column takes it: Yes/No as -1/0 from
// "True"/"False" or a number, an empty Yes/No cell as the column's default
// (No for Orlanti: a plot whose Orlanti is Null shows in no plot list; Null
// where the column has none, as the workbook export writes Null); a date
// written as "mm/dd/yyyy" text (so are dates before 1900) as its ISO form;
// an empty text as Null in any other column that is not text.
QString converted(const QString& source, const db::FieldInfo& target)
{
    if (target.type == db::dbBoolean) {
        bool number = false;
        const qint64 byDefault = target.defaultValue.trimmed().toLongLong(&number);
        const QString empty = number ? QString::number(byDefault) : QStringLiteral("NULL");
        return QStringLiteral("CASE WHEN %1 IS NULL THEN %2 WHEN typeof(%1) = 'text' THEN CASE upper(trim(%1)) "
                              "WHEN 'TRUE' THEN -1 WHEN 'FALSE' THEN 0 WHEN '' THEN %2 ELSE %1 END "
                              "WHEN typeof(%1) IN ('integer', 'real') THEN CASE WHEN %1 <> 0 THEN -1 ELSE 0 END "
                              "ELSE %1 END")
            .arg(source, empty);
    }
    if (target.type == db::dbDate) {
        const QString iso = QStringLiteral("(substr(trim(%1), 7, 4) || '-' || substr(trim(%1), 1, 2) || '-' || "
                                           "substr(trim(%1), 4, 2) || CASE WHEN length(trim(%1)) > 10 THEN 'T' || "
                                           "trim(substr(trim(%1), 11)) ELSE '' END)")
                                .arg(source);
        return QStringLiteral("CASE WHEN typeof(%1) <> 'text' THEN %1 WHEN trim(%1) = '' THEN NULL "
                              "WHEN trim(%1) GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]*' AND "
                              "datetime(replace(%2, 'T', ' ')) IS NOT NULL THEN %2 ELSE %1 END")
            .arg(source, iso);
    }
    if (!db::isTextType(target.type))
        return QStringLiteral("CASE WHEN typeof(%1) = 'text' AND trim(%1) = '' THEN NULL ELSE %1 END").arg(source);
    return source;
}

// A row of a sheet naming a project (the staged row `alias`) belongs to
// the workbook's project (named by `name`) when it names that one or none.
QString ofTheProject(Database& db, const QString& alias, const QString& name)
{
    return QStringLiteral("(%1.ProjectName IS NULL OR %1.%2 = %3)").arg(alias, kStagedProjectKey, FoldedKeySql(db, name));
}

// The plot numbers of the new project, each as two numbers compare (its
// key), with the plot that holds it and how many do: a long-form plot and a
// ground inspection plot may share one, and the rows below the plots cannot
// tell those two apart.
const QString kPlotKeys = QStringLiteral("temp.tmpEx_PlotKeys");

void makePlotKeys(Database& db, qint64 project)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE tmpEx_PlotKeys (PlotKey TEXT PRIMARY KEY, PlotNumber TEXT, "
                              "PlotID INTEGER, Plots INTEGER)"));
    // The number as the first plot holding it spells it.
    db.execute(QStringLiteral("INSERT INTO %1 (PlotKey, PlotNumber, PlotID, Plots) SELECT %2, PlotNumber, min(PlotID), "
                              "count(*) FROM tblPlotData WHERE ProjectID = ? AND PlotNumber <> '' GROUP BY %2")
                   .arg(kPlotKeys, FoldedKeySql(db, QStringLiteral("PlotNumber"))),
               {project});
}

struct Copy {
    QString sheet;
    QString target;
    QString caption;  // empty: none
};

const std::vector<Copy> kCopies = {
    {"tblPlotData", "tblPlotData", "Importing: tblPlotData"},
    {"tblMensuration", "tblMensuration", "Importing: tblMensuration"},
    {"tblMineralHorizons", "tblMineralHorizons", "Importing: tblMineralHorizons"},
    {"tblOrganicHorizons", "tblOrganicHorizons", "Importing:  tblOrganicHorizons"},
    {"tblTreeAttributesWildlife", "tblTreeAttributesWildlife", "Importing: tblTreeAttributesWildlife"},
    {"tblWildlifeHabitatList", "tblWildlifeHabitatList", "Importing:  tblWildlifeHabitatList"},
    {"tblWildlifeHabitatUse", "tblWildlifeHabitatUse", "Importing: tblWildlifeHabitatUse"},
    {"tblWildlifeManagement", "tblWildlifeManagement", "Importing:  tblWildlifeManagement"},
    {"LayerSpecies", "tblVegLayer", ""},
    {"LayerSpecies", "tblVegSpecies", "Importing: Species"},
    {"tblCWDList", "tblCWDList", "Importing: tblCWDList"},
    {"tblCWDPile", "tblCWDPile", "Importing:  tblCWDPile"},
};

// The INSERT ... SELECT of one copy. Its parameters: ?1 the new project,
// ?2 and ?3 the first and last sheet row it takes, and, where the sheet
// names a project in its rows, ?4 the workbook's project: rows naming
// another are left out.
struct CopySql {
    QString sql;
    bool namesProject = false;
};

CopySql copyStatement(Database& db, const QString& path, const Copy& copy)
{
    const WorkbookSheet& sheet = WorkbookSheetNamed(copy.sheet);
    const QHash<QString, QString> staged = stagedColumns(db, copy.sheet);
    const auto source = [&](const QString& column) {
        const auto it = staged.find(column.toLower());
        if (it == staged.end())
            throw ImportStop{QStringLiteral("The sheet %1 of the workbook %2 has no column %3.").arg(copy.sheet, path, column),
                             copy.sheet};
        return QStringLiteral("s.") + Database::quoteName(*it);
    };
    const QString from = QStringLiteral("%1 s").arg(stagingName(copy.sheet));
    // A row goes to the one plot of the new project that holds its number,
    // never to two.
    // (Each staged row looks its plot up, never the other way round.)
    const QString plotMatch = QStringLiteral("CROSS JOIN %1 p ON p.PlotKey = s.%2 AND p.Plots = 1")
                                  .arg(kPlotKeys, kStagedPlotKey);
    CopySql out;
    QString rows = QStringLiteral("s.rowid BETWEEN ?2 AND ?3");
    if (staged.contains(QStringLiteral("projectname"))) {
        out.namesProject = true;
        rows += QStringLiteral(" AND ") + ofTheProject(db, QStringLiteral("s"), QStringLiteral("?4"));
    }

    if (copy.target == u"tblVegLayer") {
        out.sql = QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) SELECT p.PlotID, min(%1) FROM %2 %3 WHERE %1 IS NOT "
                                 "NULL AND %4 GROUP BY p.PlotID, %1 COLLATE NOCASE ORDER BY min(s.rowid)")
                      .arg(source("Layer"), from, plotMatch, rows);
        return out;
    }
    QStringList targets, values;
    const auto add = [&](const QString& column) {
        const std::optional<db::FieldInfo> field = db.field(copy.target, column);
        if (!field) throw ImportStop{QStringLiteral("The table %1 has no column %2.").arg(copy.target, column)};
        targets << Database::quoteName(field->name);
        values << converted(source(column), *field);
    };
    if (copy.target == u"tblVegSpecies") {
        add(QStringLiteral("Species"));
        add(QStringLiteral("Cover"));
        out.sql = QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, %1) SELECT l.VegLayerID, %2 FROM %3 %4 "
                                 "INNER JOIN tblVegLayer l ON l.PlotID = p.PlotID AND l.Layer = %5 WHERE %6 ORDER BY s.rowid")
                      .arg(targets.join(u','), values.join(u','), from, plotMatch, source("Layer"), rows);
        return out;
    }
    for (const QString& c : sheet.columns.mid(1)) add(c);
    if (copy.target == u"tblPlotData") {
        out.sql = QStringLiteral("INSERT INTO tblPlotData (ProjectID, %1) SELECT ?1, %2 FROM %3 WHERE %4 ORDER BY s.rowid")
                      .arg(targets.join(u','), values.join(u','), from, rows);
        return out;
    }
    out.sql = QStringLiteral("INSERT INTO %1 (PlotID, %2) SELECT p.PlotID, %3 FROM %4 %5 WHERE %6 ORDER BY s.rowid")
                  .arg(Database::quoteName(copy.target), targets.join(u','), values.join(u','), from, plotMatch, rows);
    return out;
}

QVariantList copyParameters(const CopySql& copy, qint64 project, qint64 firstRow, qint64 lastRow, const QString& name)
{
    QVariantList parameters{project, firstRow, lastRow};
    if (copy.namesProject) parameters << name;
    return parameters;
}

// Why the database refused a value, in the crew's words: a guard names the
// column it stands for, and its number says which kind of refusal it made.
QString refusalReason(const db::DbError& error, const db::FieldInfo& target, const QVariant& value)
{
    switch (error.number()) {
    case db::errTypeConversion:
        if (target.type == db::dbDate) return QStringLiteral("which is not a date");
        if (target.type == db::dbBoolean) return QStringLiteral("which is not a Yes/No value (TRUE, FALSE, 1 or 0)");
        if (db::guards::wholeNumberRange(target.type) && value.typeId() == QMetaType::Double)
            return QStringLiteral("which is not a whole number");
        return QStringLiteral("which is not a number");
    case db::errNumericOverflow:
        if (const auto range = db::guards::wholeNumberRange(target.type))
            return QStringLiteral("which is out of range: the column holds whole numbers from %1 to %2")
                .arg(range->first)
                .arg(range->second);
        return QStringLiteral("which is out of range for the column");
    case db::errFieldTooSmall:
        return QStringLiteral("which is %1 characters long: the column holds at most %2")
            .arg(value.toString().size())
            .arg(target.size);
    default: return QStringLiteral("which the table %1 refuses: %2").arg(target.table, error.plainText());
    }
}

// The words for a copy the database refused: the sheet row and cell it
// refused, found by running the copy itself on halves of the sheet's rows
// (each run undone), so that the table's own guards decide; the sheet alone
// when no single row is refused.
QString refusedCopy(Database& db, const QString& path, const Copy& copy, const CopySql& sql,
                    const StagedSheet& staged, qint64 project, const QString& name, const db::DbError& error)
{
    const QString staging = stagingName(copy.sheet);
    const auto refuses = [&](qint64 first, qint64 last) -> std::optional<db::DbError> {
        db::Transaction undone(db);
        try {
            db.execute(sql.sql, copyParameters(sql, project, first, last, name));
        } catch (const db::DbError& e) {
            if (e.number() == db::errCancelled) throw;
            return e;
        }
        return std::nullopt;
    };
    qint64 first = db.scalar(QStringLiteral("SELECT min(rowid) FROM %1").arg(staging)).toLongLong();
    qint64 last = db.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(staging)).toLongLong();
    while (first < last) {
        const qint64 middle = first + (last - first) / 2;
        if (refuses(first, middle)) last = middle;
        else first = middle + 1;
    }
    const std::optional<db::DbError> refused = refuses(first, first);
    const auto whole = [&] {
        return QStringLiteral("The rows of the sheet %1 of the workbook %2 could not be stored in %3: %4")
            .arg(copy.sheet, path, copy.target, error.plainText());
    };
    if (!refused) return whole();

    static const QRegularExpression named(QStringLiteral("\\(field '([^']+)'\\)$"));
    const QRegularExpressionMatch match = named.match(refused->description());
    const std::optional<db::FieldInfo> target =
        match.hasMatch() ? db.field(copy.target, match.captured(1)) : std::nullopt;
    QString heading;  // as the workbook's layout spells it
    if (target)
        for (const QString& column : WorkbookSheetNamed(copy.sheet).columns)
            if (column.compare(target->name, Qt::CaseInsensitive) == 0) heading = column;
    if (!target || heading.isEmpty() || !staged.cells.contains(heading.toLower()))
        return QStringLiteral("The workbook %1 holds a row the table %2 refuses in the sheet %3, row %4: %5")
            .arg(path, copy.target, copy.sheet)
            .arg(first)
            .arg(refused->plainText());
    const QVariant value = db.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(Database::quoteName(heading), staging), {first});
    return QStringLiteral("The workbook %1 holds \"%2\" in the sheet %3, row %4, column %5 (%6), %7.")
        .arg(path, shownValue(value), copy.sheet)
        .arg(first)
        .arg(workbook::ColumnLetters(staged.cells.value(heading.toLower())), heading, refusalReason(*refused, *target, value));
}

// "2 and 3", "2, 4 and 7".
QString rowList(const QStringList& rows)
{
    return rows.size() < 2 ? rows.join(QString())
                           : rows.mid(0, rows.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + rows.back();
}

// Two plots of one kind may not share a number, in a workbook as in every
// window (blanks around a number, characters that cannot be seen in it and
// its letter case do not tell numbers apart): the rows below the plots could
// not be told apart. The plot rows the workbook's project takes that do are
// named, by their rows of the sheet, and stop the import. The staged
// numbers are already stored as typed keys are, so letter case is all that
// is left to fold; their kind is read as the plots were just stored from
// them.
void refuseSharedNumbers(Database& db, const QString& path, const QString& name)
{
    const QString sheet = QStringLiteral("tblPlotData");
    const QHash<QString, QString> staged = stagedColumns(db, sheet);
    const std::optional<db::FieldInfo> orlanti = db.field(sheet, QStringLiteral("Orlanti"));
    if (!orlanti || !staged.contains(QStringLiteral("orlanti"))) return;
    const QString kind = QStringLiteral("coalesce((%1) <> 0, 0)")
                             .arg(converted(QStringLiteral("s.") + Database::quoteName(staged.value(QStringLiteral("orlanti"))),
                                            *orlanti));
    const QString project = staged.contains(QStringLiteral("projectname"))
                                ? ofTheProject(db, QStringLiteral("s"), QStringLiteral("?1"))
                                : QStringLiteral("1");
    struct Shared {
        QStringList rows;
        QString number;
        bool groundInspection = false;
    };
    std::vector<Shared> shared;
    qint64 first = -1;
    db.forEachRow(QStringLiteral("SELECT rowid, PlotNumber, kind, head FROM (SELECT s.rowid AS rowid, s.PlotNumber AS "
                                 "PlotNumber, %1 AS kind, count(*) OVER w AS n, min(s.rowid) OVER w AS head FROM %2 s "
                                 "WHERE s.PlotNumber IS NOT NULL AND %3 WINDOW w AS (PARTITION BY %4, %1)) WHERE n > 1 "
                                 "ORDER BY head, rowid")
                      .arg(kind, stagingName(sheet), project, QStringLiteral("s.") + kStagedPlotKey),
                  {name}, [&](const db::Row& row) {
                      if (row[3].toLongLong() != first) {
                          first = row[3].toLongLong();
                          shared.push_back({{}, row[1].toString(), row[2].toLongLong() != 0});
                      }
                      shared.back().rows << row[0].toString();
                  });
    if (shared.empty()) return;
    QStringList lines;
    for (const Shared& s : shared) {
        if (lines.size() == kNamed) {
            lines << QStringLiteral("... and %1 more").arg(shared.size() - kNamed);
            break;
        }
        lines << QStringLiteral("rows %1: plot number \"%2\" (%3)")
                     .arg(rowList(s.rows), s.number,
                          s.groundInspection ? QStringLiteral("ground inspection plots") : QStringLiteral("long-form plots"));
    }
    throw ImportStop{QStringLiteral("The workbook %1 gives one plot number to more than one plot of a kind in the sheet "
                                    "%2, which no window allows (%3):\r\n%4\r\nGive each of these plots a number of its "
                                    "own.")
                         .arg(path, sheet, PlotNumberRuleWords(), lines.join(QStringLiteral("\r\n"))),
                     sheet};
}

bool nameTaken(Database& db, const QString& name)
{
    const KeyCondition same = SameKeyCondition(db, QStringLiteral("ProjectName"), name);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager WHERE ") + same.sql, same.params).toLongLong() > 0;
}

// The name of the workbook's project, or a new one the user gives for it.
// A name given is trimmed, as the forms trim what is typed, and asked for
// again when it shows nothing, is taken, too long or the lists' words for a
// project without a name. When the user gives none (Cancel), nullopt, with
// `cause` saying why the workbook's own name would not do.
std::optional<QString> projectName(Database& db, const QString& path, QString name, const WorkbookImportHooks& hooks,
                                   QString& cause)
{
    const int longest = [&] {
        const std::optional<db::FieldInfo> f = db.field(QStringLiteral("tblProjectManager"), QStringLiteral("ProjectName"));
        return f && f->size > 0 ? f->size : 20;
    }();
    const QString workbooks = QStringLiteral("The project \"%1\" of the workbook %2").arg(name, path);
    bool asked = false;
    QString prompt;
    for (bool empty = false;;) {
        // An empty answer is no answer: the same question again. A name the
        // lists show a project without a name by could not be told from one.
        if (empty) {
        } else if (ShowsAsNoName(name)) {
            prompt = QStringLiteral("The Project Name: %1 is what the lists show for a project without a name, so it "
                                    "cannot be a project's name. Please choose a different name.")
                         .arg(name);
            cause = asked ? QStringLiteral("The name \"%1\" given for the project of the workbook %2 is what the lists "
                                           "show for a project without a name, and no other name was given.")
                                .arg(name, path)
                          : workbooks + QStringLiteral(" is named as the lists show a project without a name, and no "
                                                       "other name was given.");
        } else if (nameTaken(db, name)) {
            prompt = QStringLiteral("The Project Name: %1 already exists in the database. Please choose a different name.")
                         .arg(name);
            cause = asked ? QStringLiteral("The name \"%1\" given for the project of the workbook %2 is the name of a "
                                           "project already in this database, and no other name was given.")
                                .arg(name, path)
                          : workbooks + QStringLiteral(" has the name of a project already in this database, and no "
                                                       "other name was given.");
        } else if (asked && name.size() > longest) {
            prompt = QStringLiteral("The Project Name: %1 is longer than %2 characters. Please choose a shorter name.")
                         .arg(name)
                         .arg(longest);
            cause = QStringLiteral("The name \"%1\" given for the project of the workbook %2 is longer than %3 "
                                   "characters, and no other name was given.")
                        .arg(name, path)
                        .arg(longest);
        } else {
            return name;
        }
        const std::optional<QString> answer =
            hooks.askName(empty ? QStringLiteral("The name given shows nothing, and a project needs a name that shows. ") + prompt
                                : prompt);
        if (!answer) return std::nullopt;
        empty = TypedKey(*answer).isEmpty();
        if (!empty) {
            name = TypedKey(*answer);
            asked = true;
        }
    }
}

// What the rows of every sheet may meet, looked at once: plot rows of
// another project, and numbers a long-form and a ground inspection plot
// share. Where there are none, no sheet's rows are compared with them.
struct LeftOutScope {
    bool otherProjectPlots = true;
    bool sharedNumbers = true;
};

LeftOutScope leftOutScope(Database& db, const QString& name)
{
    LeftOutScope scope;
    const QString plots = stagingName(QStringLiteral("tblPlotData"));
    if (stagedColumns(db, QStringLiteral("tblPlotData")).contains(QStringLiteral("projectname")))
        scope.otherProjectPlots =
            db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE ProjectName IS NOT NULL AND %2 <> %3)")
                          .arg(plots, kStagedProjectKey, FoldedKeySql(db, QStringLiteral("?1"))),
                      {name})
                .toBool();
    else
        scope.otherProjectPlots = false;
    scope.sharedNumbers = db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE Plots > 1)").arg(kPlotKeys)).toBool();
    return scope;
}

// How many of a sheet's rows no copy took, and the first few of them: rows
// naming another project than the workbook's `name`, rows of a plot of
// another project, and rows whose plot number names no plot of the new
// project (and, in LayerSpecies, rows without a layer).
void noteLeftOut(Database& db, qint64 project, const QString& name, const QString& sheet, const LeftOutScope& scope,
                 WorkbookImportNotes& notes)
{
    const QHash<QString, QString> columns = stagedColumns(db, sheet);
    const QString otherProject = columns.contains(QStringLiteral("projectname"))
                                     ? QStringLiteral("(s.ProjectName IS NOT NULL AND s.%1 <> %2)")
                                           .arg(kStagedProjectKey, FoldedKeySql(db, QStringLiteral("?2")))
                                     : QStringLiteral("0");
    QString condition = otherProject, layer = QStringLiteral("NULL"), number = QStringLiteral("NULL"),
            plotsProject = QStringLiteral("NULL");
    if (sheet != u"tblPlotData") {
        number = QStringLiteral("s.PlotNumber");
        // Every key of the new project's plots is in the plot keys.
        condition += QStringLiteral(" OR NOT EXISTS (SELECT 1 FROM %1 k WHERE k.PlotKey = s.%2 AND s.PlotNumber <> '')")
                         .arg(kPlotKeys, kStagedPlotKey);
        if (sheet == u"LayerSpecies") {
            layer = QStringLiteral("s.Layer");
            condition += QStringLiteral(" OR s.Layer IS NULL");
        }
        if (scope.otherProjectPlots)
            plotsProject = QStringLiteral("(SELECT o.ProjectName FROM %1 o WHERE o.%2 = s.%2 AND o.%3 <> %4 LIMIT 1)")
                               .arg(stagingName(QStringLiteral("tblPlotData")), kStagedPlotKey, kStagedProjectKey,
                                    FoldedKeySql(db, QStringLiteral("?2")));
    }
    const QString projectName = columns.contains(QStringLiteral("projectname")) ? QStringLiteral("s.ProjectName")
                                                                                 : QStringLiteral("NULL");
    // ?2 the workbook's project, where a statement names it.
    const auto parameters = [&](const QString& sql) { return sql.contains(u'?') ? QVariantList{project, name} : QVariantList{}; };
    const QString rowsLeftOut = QStringLiteral("SELECT s.rowid, %1, %2, %3, %4, %5 FROM %6 s WHERE %7 ORDER BY s.rowid")
                                    .arg(number, layer, projectName, otherProject, plotsProject, stagingName(sheet), condition);
    db.forEachRow(rowsLeftOut, parameters(rowsLeftOut), [&](const db::Row& row) {
        const QString at = QStringLiteral("sheet %1, row %2, ").arg(sheet, row[0].toString());
        if (row[4].toLongLong() != 0 || !row[5].isNull()) {
            if (++notes.otherProjectRows > kNamed) return;
            notes.firstOtherProject << at + (row[4].toLongLong() != 0
                                                 ? QStringLiteral("project \"%1\"").arg(row[3].toString())
                                                 : QStringLiteral("plot number \"%1\" of the project \"%2\"")
                                                       .arg(row[1].toString(), row[5].toString()));
            return;
        }
        if (++notes.rowsLeftOut > kNamed) return;
        QString line = at + (row[1].isNull() ? QStringLiteral("no plot number")
                                             : QStringLiteral("plot number \"%1\"").arg(row[1].toString()));
        if (sheet == u"LayerSpecies" && row[2].isNull()) line += QStringLiteral(", no layer");
        notes.firstLeftOut << line;
    });
    if (sheet == u"tblPlotData") return;
    // Rows of a number that a long-form plot and a ground inspection plot
    // share went to neither: counted by number.
    if (scope.sharedNumbers) {
        db.forEachRow(QStringLiteral("SELECT k.PlotNumber, count(*) FROM %1 s CROSS JOIN %2 k ON k.PlotKey = %5 AND "
                                     "k.Plots > 1 WHERE NOT %3 %4 GROUP BY k.PlotKey ORDER BY min(s.rowid)")
                          .arg(stagingName(sheet), kPlotKeys, otherProject,
                               sheet == u"LayerSpecies" ? QStringLiteral("AND s.Layer IS NOT NULL") : QString(),
                               QStringLiteral("s.") + kStagedPlotKey),
                      parameters(otherProject), [&](const db::Row& row) {
                          const qint64 rows = row[1].toLongLong();
                          notes.twoKindRows += rows;
                          if (++notes.twoKindNumbers > kNamed) return;
                          notes.firstTwoKind << QStringLiteral("sheet %1, plot number \"%2\": %3 %4")
                                                    .arg(sheet, row[0].toString())
                                                    .arg(rows)
                                                    .arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
                      });
    }
    // A row that names no project but a plot number both projects hold
    // goes to the workbook's project's plot, which may not be the one meant.
    if (!scope.otherProjectPlots)
        return;
    db.forEachRow(QStringLiteral("SELECT s.rowid, s.PlotNumber, %1 FROM %2 s WHERE %3 IS NULL AND EXISTS (SELECT 1 FROM "
                                 "%4 k WHERE k.PlotKey = %5 AND k.Plots = 1) AND %1 IS NOT NULL ORDER BY s.rowid")
                      .arg(plotsProject, stagingName(sheet), projectName, kPlotKeys,
                           QStringLiteral("s.") + kStagedPlotKey),
                  {project, name}, [&](const db::Row& row) {
                      if (++notes.sharedPlotRows > kNamed) return;
                      notes.firstSharedPlot << QStringLiteral("sheet %1, row %2, plot number \"%3\" (a plot of the "
                                                              "project \"%4\" too)")
                                                   .arg(sheet, row[0].toString(), row[1].toString(), row[2].toString());
                  });
}

// Flags the workbook does not carry, and the columns whose values they
// open: a plot holding such values has its flag set off by the import.
struct FlagNotCarried {
    const char* flag;
    const char* what;
    QStringList behind;
};

void noteFlagsSetOff(Database& db, qint64 project, WorkbookImportNotes& notes)
{
    static const FlagNotCarried flags[] = {
        {"SiteSeriesFlag", "multiple site series",
         {"SiteSeries2", "SiteSeries2Prcnt", "SiteSeries3", "SiteSeries3Prcnt", "SiteSeriesRange"}},
        {"MoistureRegimeFlag", "subdominant moisture regime", {"MoistureRegimeSub", "MoistureRegimeRange"}},
    };
    for (const FlagNotCarried& f : flags) {
        QStringList held;
        for (const QString& column : f.behind)
            held << QStringLiteral("trim(coalesce(%1, '')) <> ''").arg(Database::quoteName(column));
        const qint64 plots = db.scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ? AND (%1)")
                                           .arg(held.join(QStringLiteral(" OR "))),
                                       {project})
                                 .toLongLong();
        if (plots > 0)
            notes.flagsSetOff << QStringLiteral("%1 (%2): %3 %4")
                                     .arg(QLatin1String(f.flag), QLatin1String(f.what))
                                     .arg(plots)
                                     .arg(plots == 1 ? QStringLiteral("plot") : QStringLiteral("plots"));
    }
}

}  // namespace

void ClearExcelTables(Database& db, const WorkbookImportHooks& hooks)
{
    if (hooks.caption) hooks.caption(QStringLiteral("Deleting tmp tables"));
    QStringList tables{kPlotKeys};
    for (const QString& sheet : kStagingOrder) tables << stagingName(sheet);
    for (const QString& table : tables) {
        try {
            db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        } catch (const db::DbError&) {
            // A table in use is dropped by the next import.
        }
    }
}

bool ReadInExcel(Database& db, const QString& path, const WorkbookImportHooks& hooks, WorkbookImportNotes* notes)
{
    // One message says what stopped the import and that nothing of it was
    // kept: the transaction below is all or nothing.
    const auto fail = [&](const QString& message, const QString& sheet = {}, bool cancelled = false) {
        if (hooks.fail)
            hooks.fail(message + (cancelled       ? QString()
                                  : sheet.isEmpty() ? QStringLiteral("\r\nNothing was imported.")
                                                  : QStringLiteral("\r\nNothing was imported: please check the sheet %1 "
                                                                   "for any data errors and try again.")
                                                        .arg(sheet)));
        return false;
    };
    ClearExcelTables(db, hooks);
    if (hooks.caption) hooks.caption(QStringLiteral("Connecting to Excel file: ") + path);
    try {
        // Staging: nothing of the user's file is touched.
        StagedSheets staged;
        MergedNotes merged;
        {
            const std::unique_ptr<workbook::WorkbookReader> book = workbook::OpenWorkbook(path);
            const QStringList present = book->sheetNames();
            const auto lacks = [&](const QString& sheet) {
                return std::none_of(present.begin(), present.end(),
                                    [&](const QString& p) { return p.compare(sheet, Qt::CaseInsensitive) == 0; });
            };
            db::Transaction tx(db);
            for (const QString& sheet : kStagingOrder) {
                // Every sheet missing is named at once, so that one edit
                // of the workbook mends them all.
                if (lacks(sheet)) {
                    QStringList missing;
                    std::copy_if(kStagingOrder.begin(), kStagingOrder.end(), std::back_inserter(missing), lacks);
                    throw ImportStop{missing.size() == 1
                                         ? QStringLiteral("The workbook %1 has no sheet %2.").arg(path, missing.front())
                                         : QStringLiteral("The workbook %1 lacks the sheets %2 and %3.")
                                               .arg(path, missing.mid(0, missing.size() - 1).join(QStringLiteral(", ")),
                                                    missing.back())};
                }
                staged.insert(sheet, stageSheet(db, *book, path, sheet, merged));
            }
            // Rows below a plot of another project are told by its number's key.
            if (staged.value(QStringLiteral("tblPlotData")).cells.contains(QStringLiteral("plotnumber")))
                db.execute(QStringLiteral("CREATE INDEX temp.tmpEx_tblPlotData_PlotNumber ON %1 (%2)")
                               .arg(Database::quoteName(WorkbookSheetNamed(QStringLiteral("tblPlotData")).staging),
                                    kStagedPlotKey));
            tx.commit();
        }
        QString name;
        if (staged.value(QStringLiteral("tblPlotData")).cells.contains(QStringLiteral("projectname")))
            name = db.scalar(QStringLiteral("SELECT ProjectName FROM %1 ORDER BY rowid LIMIT 1")
                                 .arg(stagingName(QStringLiteral("tblPlotData"))))
                       .toString();
        name = TypedKey(name);
        if (name.isEmpty())
            return fail(QStringLiteral("The sheet tblPlotData of the workbook %1 names no project in its first plot row.")
                            .arg(path),
                        QStringLiteral("tblPlotData"));
        QString cause;
        const std::optional<QString> chosen = projectName(db, path, name, hooks, cause);
        if (!chosen) return fail(cause);

        db::Transaction tx(db);
        try {
            db.execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName) VALUES (?)"), {*chosen});
        } catch (const db::DbError& e) {
            throw ImportStop{QStringLiteral("The project %1 could not be added: %2").arg(*chosen, e.plainText())};
        }
        const qint64 project = db.lastInsertId();
        for (const QString& form : kValidationForms)
            db.execute(QStringLiteral("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, 0)"), {project, form});
        for (const Copy& copy : kCopies) {
            const CopySql sql = copyStatement(db, path, copy);
            try {
                db.execute(sql.sql, copyParameters(sql, project, std::numeric_limits<qint64>::min(),
                                                   std::numeric_limits<qint64>::max(), name));
            } catch (const db::DbError& e) {
                if (e.number() == db::errCancelled) throw;
                throw ImportStop{refusedCopy(db, path, copy, sql, staged.value(copy.sheet), project, name, e), copy.sheet};
            }
            if (copy.target == u"tblPlotData") {
                refuseSharedNumbers(db, path, name);
                makePlotKeys(db, project);
            }
            if (!copy.caption.isEmpty() && hooks.caption) hooks.caption(copy.caption);
        }
        WorkbookImportNotes noted;
        noted.project = name;
        const LeftOutScope scope = leftOutScope(db, name);
        for (const QString& sheet : kStagingOrder) noteLeftOut(db, project, name, sheet, scope, noted);
        noted.mergedRanges = merged.count;
        noted.firstMerged = merged.first;
        noteFlagsSetOff(db, project, noted);
        tx.commit();
        if (notes) *notes = noted;
    } catch (const workbook::WorkbookError& e) {
        return fail(e.reason());
    } catch (const ImportStop& stop) {
        return fail(stop.message, stop.sheet);
    } catch (const db::DbError& e) {
        // A cancelled import says itself that nothing of it was kept.
        const bool cancelled = e.number() == db::errCancelled;
        if (cancelled && notes) notes->cancelled = true;
        return fail(e.plainText(), {}, cancelled);
    }
    ClearExcelTables(db, hooks);
    return true;
}

QString WorkbookImportClosing(const WorkbookImportNotes& notes)
{
    const auto listed = [](qint64 count, const QStringList& first) {
        QString lines;
        for (const QString& line : first) lines += QStringLiteral("\r\n") + line;
        if (count > first.size()) lines += QStringLiteral("\r\n... and %1 more").arg(count - first.size());
        return lines;
    };
    QStringList leftOut;
    if (notes.otherProjectRows > 0)
        leftOut << (notes.otherProjectRows == 1
                        ? QStringLiteral("1 row of the workbook was left out, as it belongs to another project than "
                                         "\"%1\", the one its first plot row names (a workbook holds one project):")
                              .arg(notes.project)
                        : QStringLiteral("%1 rows of the workbook were left out, as they belong to another project than "
                                         "\"%2\", the one its first plot row names (a workbook holds one project):")
                              .arg(notes.otherProjectRows)
                              .arg(notes.project)) +
                       listed(notes.otherProjectRows, notes.firstOtherProject);
    if (notes.rowsLeftOut > 0)
        leftOut << (notes.rowsLeftOut == 1 ? QStringLiteral("1 row of the workbook was left out, as it names no plot of its "
                                                            "sheet tblPlotData:")
                                           : QStringLiteral("%1 rows of the workbook were left out, as they name no plot "
                                                            "of its sheet tblPlotData:")
                                                 .arg(notes.rowsLeftOut)) +
                       listed(notes.rowsLeftOut, notes.firstLeftOut);
    if (notes.twoKindRows > 0)
        leftOut << (notes.twoKindRows == 1
                        ? QStringLiteral("1 row of the workbook was left out, as a long-form plot and a ground "
                                         "inspection plot share the plot number it names, and rows below the plots "
                                         "cannot tell those two apart:")
                        : QStringLiteral("%1 rows of the workbook were left out, as a long-form plot and a ground "
                                         "inspection plot share the plot number they name, and rows below the plots "
                                         "cannot tell those two apart:")
                              .arg(notes.twoKindRows)) +
                       listed(notes.twoKindNumbers, notes.firstTwoKind);
    QString message = leftOut.isEmpty() ? QStringLiteral("Excel import successful.")
                                        : QStringLiteral("Excel import finished, but ") +
                                              leftOut.join(QStringLiteral("\r\n\r\n"));
    if (notes.sharedPlotRows > 0)
        message += (notes.sharedPlotRows == 1
                        ? QStringLiteral("\r\n\r\n1 row names a plot number that a plot of another project holds too; "
                                         "it was taken for the plot of \"%1\":")
                              .arg(notes.project)
                        : QStringLiteral("\r\n\r\n%1 rows name a plot number that a plot of another project holds too; "
                                         "they were taken for the plot of \"%2\":")
                              .arg(notes.sharedPlotRows)
                              .arg(notes.project)) +
                   listed(notes.sharedPlotRows, notes.firstSharedPlot);
    if (notes.mergedRanges > 0)
        message += QStringLiteral("\r\n\r\nThese merged cells show one value over several rows, but the workbook holds "
                                  "it in their first row alone, and so does the imported project; the rows below it were "
                                  "imported without that value:") +
                   listed(notes.mergedRanges, notes.firstMerged);
    if (!notes.flagsSetOff.isEmpty())
        message += QStringLiteral("\r\n\r\nThe workbook does not carry these flags; they were set off on the plots that "
                                  "hold the values behind them:\r\n") +
                   notes.flagsSetOff.join(QStringLiteral("\r\n"));
    return message;
}

}  // namespace kalto::exchange
