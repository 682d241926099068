// Reading a project workbook back as a new project: each sheet staged in a
// TEMP table under its heading names with the values as read, then the
// project built from the staging tables in one transaction, children
// finding their plot by plot number.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"
#include "platform/workbook/Workbook.h"
#include "shell/PlotKeys.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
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

// A failure with its words for the user.
struct ImportStop {
    QString message;
};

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
// names are trimmed, as the forms trim what is typed. A row holding nothing
// but a project name (one filled down past the data) is no row; a plot row
// holding data but no plot number is refused, as no row could find it.
void stageSheet(Database& db, workbook::WorkbookReader& book, const QString& path, const QString& sheet)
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
            if (number != 1) throw ImportStop{QStringLiteral("The sheet %1 has no heading row.").arg(sheet)};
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
                throw ImportStop{QStringLiteral("The sheet %1 has none of the columns of a project workbook in its heading "
                                                "row.").arg(sheet)};
            QStringList columns, marks{QStringLiteral("?")};
            for (const StagedColumn& c : staged) {
                columns << Database::quoteName(c.name);
                marks << QStringLiteral("?");
            }
            db.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(Database::quoteName(layout.staging), columns.join(u',')));
            insert = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                         .arg(stagingName(sheet), columns.join(u','), marks.join(u','));
            return;
        }
        QVariantList values{number};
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
                                 .arg(workbook::ColumnLetters(plotNumber->cell))};
        db.execute(insert, values);
    });
    if (!headed) throw ImportStop{QStringLiteral("The sheet %1 has no heading row.").arg(sheet)};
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

// The INSERT ... SELECT of one copy, its one parameter the new project.
QString copyStatement(Database& db, const Copy& copy)
{
    const WorkbookSheet& sheet = WorkbookSheetNamed(copy.sheet);
    const QHash<QString, QString> staged = stagedColumns(db, copy.sheet);
    const auto source = [&](const QString& column) {
        const auto it = staged.find(column.toLower());
        if (it == staged.end())
            throw ImportStop{QStringLiteral("The sheet %1 has no column %2.").arg(copy.sheet, column)};
        return QStringLiteral("s.") + Database::quoteName(*it);
    };
    const QString from = QStringLiteral("%1 s").arg(stagingName(copy.sheet));
    const QString plotMatch =
        QStringLiteral("INNER JOIN tblPlotData p ON p.ProjectID = ?1 AND p.PlotNumber = %1 AND %1 <> ''").arg(source("PlotNumber"));

    QStringList columns;
    if (copy.target == u"tblVegLayer") {
        return QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) SELECT p.PlotID, min(%1) FROM %2 %3 WHERE %1 IS NOT NULL "
                              "GROUP BY p.PlotID, %1 COLLATE NOCASE ORDER BY min(s.rowid)")
            .arg(source("Layer"), from, plotMatch);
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
        return QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, %1) SELECT l.VegLayerID, %2 FROM %3 %4 "
                              "INNER JOIN tblVegLayer l ON l.PlotID = p.PlotID AND l.Layer = %5 ORDER BY s.rowid")
            .arg(targets.join(u','), values.join(u','), from, plotMatch, source("Layer"));
    }
    if (copy.target == u"tblPlotData") {
        for (const QString& c : sheet.columns.mid(1)) add(c);
        return QStringLiteral("INSERT INTO tblPlotData (ProjectID, %1) SELECT ?1, %2 FROM %3 ORDER BY s.rowid")
            .arg(targets.join(u','), values.join(u','), from);
    }
    for (const QString& c : sheet.columns.mid(1)) add(c);
    return QStringLiteral("INSERT INTO %1 (PlotID, %2) SELECT p.PlotID, %3 FROM %4 %5 ORDER BY s.rowid")
        .arg(Database::quoteName(copy.target), targets.join(u','), values.join(u','), from, plotMatch);
}

bool nameTaken(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager WHERE ") + SameKeySql(QStringLiteral("ProjectName")),
                     {name})
               .toLongLong() > 0;
}

// The name of the workbook's project, or a new one the user gives for it;
// nullopt when the user gives none. A name given is trimmed, as the forms
// trim what is typed, and asked for again when taken or too long.
std::optional<QString> projectName(Database& db, QString name, const WorkbookImportHooks& hooks)
{
    const int longest = [&] {
        const std::optional<db::FieldInfo> f = db.field(QStringLiteral("tblProjectManager"), QStringLiteral("ProjectName"));
        return f && f->size > 0 ? f->size : 20;
    }();
    bool asked = false;
    for (;;) {
        QString prompt;
        if (nameTaken(db, name))
            prompt = QStringLiteral("The Project Name: %1 already exists in the database. Please choose a different name.")
                         .arg(name);
        else if (asked && name.size() > longest)
            prompt = QStringLiteral("The Project Name: %1 is longer than %2 characters. Please choose a shorter name.")
                         .arg(name)
                         .arg(longest);
        else
            return name;
        const std::optional<QString> answer = hooks.askName(prompt);
        if (!answer || TypedKey(*answer).isEmpty()) return std::nullopt;
        name = TypedKey(*answer);
        asked = true;
    }
}

// How many of a sheet's rows no copy took, and the first few of them: rows
// whose plot number names no plot of the new project (and, in LayerSpecies,
// rows without a layer).
void noteLeftOut(Database& db, qint64 project, const QString& sheet, WorkbookImportNotes& notes)
{
    constexpr int kNamed = 5;
    const QHash<QString, QString> columns = stagedColumns(db, sheet);
    const QString number = QStringLiteral("s.") + Database::quoteName(columns.value(QStringLiteral("plotnumber")));
    QString condition = QStringLiteral("NOT EXISTS (SELECT 1 FROM tblPlotData p WHERE p.ProjectID = ?1 AND "
                                       "p.PlotNumber = %1 AND %1 <> '')")
                            .arg(number);
    QString layer = QStringLiteral("NULL");
    if (sheet == u"LayerSpecies") {
        layer = QStringLiteral("s.") + Database::quoteName(columns.value(QStringLiteral("layer")));
        condition += QStringLiteral(" OR %1 IS NULL").arg(layer);
    }
    const QString from = QStringLiteral("FROM %1 s WHERE %2").arg(stagingName(sheet), condition);
    const qint64 count = db.scalar(QStringLiteral("SELECT count(*) ") + from, {project}).toLongLong();
    if (count == 0) return;
    notes.rowsLeftOut += count;
    const qsizetype room = kNamed - notes.firstLeftOut.size();
    if (room <= 0) return;
    for (const db::Row& row : db.query(QStringLiteral("SELECT s.rowid, %1, %2 %3 ORDER BY s.rowid LIMIT %4")
                                           .arg(number, layer, from)
                                           .arg(room),
                                       {project})) {
        QString line = QStringLiteral("sheet %1, row %2, ").arg(sheet, row[0].toString());
        line += row[1].isNull() ? QStringLiteral("no plot number")
                                : QStringLiteral("plot number \"%1\"").arg(row[1].toString());
        if (sheet == u"LayerSpecies" && row[2].isNull()) line += QStringLiteral(", no layer");
        notes.firstLeftOut << line;
    }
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
    for (const QString& sheet : kStagingOrder) {
        try {
            db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(stagingName(sheet)));
        } catch (const db::DbError&) {
            // A table in use is dropped by the next import.
        }
    }
}

bool ReadInExcel(Database& db, const QString& path, const WorkbookImportHooks& hooks, WorkbookImportNotes* notes)
{
    const auto fail = [&](const QString& message) {
        if (hooks.fail) hooks.fail(message);
        return false;
    };
    ClearExcelTables(db, hooks);
    if (hooks.caption) hooks.caption(QStringLiteral("Connecting to Excel file: ") + path);
    try {
        // Staging: nothing of the user's file is touched.
        {
            const std::unique_ptr<workbook::WorkbookReader> book = workbook::OpenWorkbook(path);
            db::Transaction tx(db);
            for (const QString& sheet : kStagingOrder) stageSheet(db, *book, path, sheet);
            tx.commit();
        }
        const QHash<QString, QString> plotColumns = stagedColumns(db, QStringLiteral("tblPlotData"));
        QString name;
        if (plotColumns.contains(QStringLiteral("projectname")))
            name = db.scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                                 .arg(Database::quoteName(plotColumns.value(QStringLiteral("projectname"))),
                                      stagingName(QStringLiteral("tblPlotData"))))
                       .toString()
                       .trimmed();
        if (name.isEmpty()) return fail(QStringLiteral("The tblPlotData sheet names no project."));
        const std::optional<QString> chosen = projectName(db, name, hooks);
        if (!chosen) return false;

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
            try {
                db.execute(copyStatement(db, copy), {project});
            } catch (const db::DbError& e) {
                throw ImportStop{QStringLiteral("The rows of the sheet %1 could not be stored in %2: %3")
                                     .arg(copy.sheet, copy.target, e.plainText())};
            }
            if (!copy.caption.isEmpty() && hooks.caption) hooks.caption(copy.caption);
        }
        WorkbookImportNotes noted;
        for (const QString& sheet : kStagingOrder)
            if (sheet != u"tblPlotData") noteLeftOut(db, project, sheet, noted);
        noteFlagsSetOff(db, project, noted);
        tx.commit();
        if (notes) *notes = noted;
    } catch (const workbook::WorkbookError& e) {
        return fail(e.reason());
    } catch (const ImportStop& stop) {
        return fail(stop.message);
    } catch (const db::DbError& e) {
        if (e.number() == db::errCancelled && notes) notes->cancelled = true;
        return fail(e.plainText());
    }
    ClearExcelTables(db, hooks);
    return true;
}

QString WorkbookImportClosing(const WorkbookImportNotes& notes)
{
    QString message;
    if (notes.rowsLeftOut == 0) {
        message = QStringLiteral("Excel import successful.");
    } else {
        message = notes.rowsLeftOut == 1
                      ? QStringLiteral("Excel import finished, but 1 row of the workbook was left out, as it names no "
                                       "plot of its sheet tblPlotData:")
                      : QStringLiteral("Excel import finished, but %1 rows of the workbook were left out, as they name no "
                                       "plot of its sheet tblPlotData:")
                            .arg(notes.rowsLeftOut);
        for (const QString& line : notes.firstLeftOut) message += QStringLiteral("\r\n") + line;
        if (notes.rowsLeftOut > notes.firstLeftOut.size())
            message += QStringLiteral("\r\n... and %1 more").arg(notes.rowsLeftOut - notes.firstLeftOut.size());
    }
    if (!notes.flagsSetOff.isEmpty())
        message += QStringLiteral("\r\n\r\nThe workbook does not carry these flags; they were set off on the plots that "
                                  "hold the values behind them:\r\n") +
                   notes.flagsSetOff.join(QStringLiteral("\r\n"));
    return message;
}

}  // namespace kalto::exchange
