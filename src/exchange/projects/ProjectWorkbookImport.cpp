// Reading a project workbook back as a new project: each sheet staged in a
// TEMP table under its heading names with the values as read, then the
// project built from the staging tables in one transaction, children
// finding their plot by plot number.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"
#include "platform/workbook/Workbook.h"

#include <QHash>
#include <QLocale>
#include <QSet>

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

// One sheet into its staging table: row 1 names the columns. Numbers bound
// for text columns are staged as their text, so that plot numbers typed as
// numbers match their child rows and are stored as typed.
void stageSheet(Database& db, workbook::WorkbookReader& book, const QString& sheet)
{
    QStringList header;
    std::vector<bool> textual;
    QString insert;
    bool headed = false;
    book.readSheet(sheet, [&](int number, const workbook::CellRow& cells) {
        if (!headed) {
            headed = true;
            if (number == 1) {
                QSet<QString> seen;
                for (int i = 0; i < int(cells.size()); ++i) {
                    QString name = cells[i].display().trimmed();
                    if (name.isEmpty()) name = QStringLiteral("F%1").arg(i + 1);
                    while (seen.contains(name.toLower())) name += u'_';
                    seen.insert(name.toLower());
                    header << name;
                }
            }
            if (header.isEmpty()) throw ImportStop{QStringLiteral("The sheet %1 has no heading row.").arg(sheet)};
            for (const QString& name : header) textual.push_back(isTextColumn(db, sheet, name));
            QStringList columns, marks;
            for (const QString& name : header) {
                columns << Database::quoteName(name);
                marks << QStringLiteral("?");
            }
            db.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(Database::quoteName(WorkbookSheetNamed(sheet).staging), columns.join(u',')));
            insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(stagingName(sheet), marks.join(u','));
            if (number == 1) return;
        }
        QVariantList values;
        values.reserve(header.size());
        for (int i = 0; i < header.size(); ++i) {
            if (i >= int(cells.size())) values << QVariant();
            else if (textual[i] && cells[i].kind == workbook::Cell::Number) values << shortestText(cells[i].number);
            else values << cells[i].value();
        }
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
// "True"/"False" or a number, an empty Yes/No cell as No (the template's
// default: a plot whose Orlanti is Null shows in no plot list); a date
// written as "mm/dd/yyyy" text (so are dates before 1900) as its ISO form;
// an empty text as Null in any other column that is not text.
QString converted(const QString& source, const db::FieldInfo& target)
{
    if (target.type == db::dbBoolean)
        return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 WHEN typeof(%1) = 'text' THEN CASE upper(trim(%1)) "
                              "WHEN 'TRUE' THEN -1 WHEN 'FALSE' THEN 0 WHEN '' THEN 0 ELSE %1 END "
                              "WHEN typeof(%1) IN ('integer', 'real') THEN CASE WHEN %1 <> 0 THEN -1 ELSE 0 END "
                              "ELSE %1 END")
            .arg(source);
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
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager WHERE ProjectName = ?"), {name}).toLongLong() > 0;
}

// The name of the workbook's project, or a new one the user gives for it;
// nullopt when the user gives none.
std::optional<QString> projectName(Database& db, QString name, const WorkbookImportHooks& hooks)
{
    const int longest = [&] {
        const std::optional<db::FieldInfo> f = db.field(QStringLiteral("tblProjectManager"), QStringLiteral("ProjectName"));
        return f && f->size > 0 ? f->size : 20;
    }();
    bool asked = false;
    while (nameTaken(db, name) || (asked && name.size() > longest)) {
        const std::optional<QString> answer = hooks.askName(
            QStringLiteral("The Project Name: %1 already exists in the database. Please choose a different name.").arg(name));
        if (!answer || answer->isEmpty()) return std::nullopt;
        name = *answer;
        asked = true;
    }
    return name;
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

bool ReadInExcel(Database& db, const QString& path, const WorkbookImportHooks& hooks)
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
            for (const QString& sheet : kStagingOrder) stageSheet(db, *book, sheet);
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
        tx.commit();
    } catch (const workbook::WorkbookError& e) {
        return fail(e.reason());
    } catch (const ImportStop& stop) {
        return fail(stop.message);
    } catch (const db::DbError& e) {
        return fail(e.plainText());
    }
    ClearExcelTables(db, hooks);
    return true;
}

}  // namespace kalto::exchange
