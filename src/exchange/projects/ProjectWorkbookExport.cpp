// Writing the project workbook with libxlsxwriter in its constant-memory
// mode: each sheet's rows go out as the statement yields them.
#include "exchange/projects/ProjectWorkbook.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"
#include "platform/workbook/Workbook.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstring>
#include <stdexcept>

namespace kalto::exchange {

namespace {

enum class CellKind { Text, Number, YesNo, Date };

}  // namespace

QString WorkbookSheetSelect(const WorkbookSheet& sheet)
{
    QStringList columns;
    if (sheet.name == u"tblPlotData") {
        columns << QStringLiteral("tblProjectManager.ProjectName");
        for (const QString& c : sheet.columns.mid(1)) columns << QStringLiteral("tblPlotData.") + db::Database::quoteName(c);
        return QStringLiteral("SELECT %1 FROM tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = "
                              "tblPlotData.ProjectID WHERE tblPlotData.ProjectID = ? ORDER BY tblPlotData.PlotID")
            .arg(columns.join(u','));
    }
    if (sheet.name == u"LayerSpecies")
        return QStringLiteral(
            "SELECT tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblVegLayer.Layer, tblVegSpecies.Species, "
            "tblVegSpecies.Cover FROM ((tblProjectManager INNER JOIN tblPlotData ON tblProjectManager.ProjectID = "
            "tblPlotData.ProjectID) INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) INNER JOIN "
            "tblVegSpecies ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID WHERE tblProjectManager.ProjectID = ? GROUP BY tblProjectManager.ProjectID, "
            "tblProjectManager.ProjectName, tblPlotData.PlotNumber, tblVegLayer.Layer, tblVegSpecies.Species, "
            "tblVegSpecies.Cover");
    columns << QStringLiteral("tblPlotData.PlotNumber");
    const QString table = db::Database::quoteName(sheet.table);
    for (const QString& c : sheet.columns.mid(1)) columns << table + u'.' + db::Database::quoteName(c);
    // Rows of one plot keep the order they were entered in.
    QString order = sheet.name == u"tblCWDList" ? QStringLiteral("tblPlotData.PlotID") : QStringLiteral("tblPlotData.PlotNumber");
    if (sheet.name == u"tblMensuration") order += QStringLiteral(", tblMensuration.TreeNUM");
    if (sheet.name == u"tblTreeAttributesWildlife") order += QStringLiteral(", tblTreeAttributesWildlife.TreeNum");
    order += QStringLiteral(", tblPlotData.PlotID, %1.rowid").arg(table);
    return QStringLiteral("SELECT %1 FROM tblPlotData INNER JOIN %2 ON tblPlotData.PlotID = %2.PlotID "
                          "WHERE tblPlotData.ProjectID = ? ORDER BY %3")
        .arg(columns.join(u','), table, order);
}

namespace {

CellKind kindOf(db::Database& db, const QString& table, const QString& column)
{
    const std::optional<db::FieldInfo> field = db.field(table, column);
    if (!field) return CellKind::Text;
    if (field->type == db::dbBoolean) return CellKind::YesNo;
    if (field->type == db::dbDate) return CellKind::Date;
    return db::isNumericType(field->type) ? CellKind::Number : CellKind::Text;
}

std::vector<CellKind> sheetKinds(db::Database& db, const WorkbookSheet& sheet)
{
    std::vector<CellKind> kinds;
    for (int i = 0; i < sheet.columns.size(); ++i) {
        const QString& c = sheet.columns[i];
        QString table = sheet.table;
        if (c == u"ProjectName" && i == 0) table = QStringLiteral("tblProjectManager");
        else if (c == u"PlotNumber") table = QStringLiteral("tblPlotData");
        else if (c == u"Layer") table = QStringLiteral("tblVegLayer");
        kinds.push_back(kindOf(db, table, c));
    }
    return kinds;
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(error));
}

}  // namespace

void WriteProjectWorkbook(db::Database& db, qint64 projectId, const QString& path,
                          const std::function<void(const QString&)>& onSheet)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) throw std::runtime_error("The workbook could not be made.");
    bool closed = false;
    try {
        lxw_format* dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "mm/dd/yyyy");
        for (const WorkbookSheet& sheet : ProjectWorkbookSheets()) {
            if (onSheet) onSheet(sheet.name);
            lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
            if (!ws) throw std::runtime_error("A sheet could not be added to the workbook.");
            for (int c = 0; c < sheet.columns.size(); ++c)
                check(worksheet_write_string(ws, 0, lxw_col_t(c), sheet.columns[c].toUtf8().constData(), nullptr));
            const std::vector<CellKind> kinds = sheetKinds(db, sheet);
            const db::Database::Stmt stmt = db.prepare(WorkbookSheetSelect(sheet));
            db.bindAll(stmt.get(), {projectId});
            lxw_row_t row = 0;
            for (;;) {
                const int rc = sqlite3_step(stmt.get());
                if (rc == SQLITE_DONE) break;
                if (rc != SQLITE_ROW) db.fail(rc);
                ++row;
                for (int c = 0; c < int(kinds.size()); ++c) {
                    const int type = sqlite3_column_type(stmt.get(), c);
                    if (type == SQLITE_NULL) continue;
                    const lxw_col_t col = lxw_col_t(c);
                    const auto text = [&] { return reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c)); };
                    switch (kinds[c]) {
                    case CellKind::YesNo:
                        check(worksheet_write_number(ws, row, col, sqlite3_column_int64(stmt.get(), c) ? -1 : 0, nullptr));
                        continue;
                    case CellKind::Number:
                        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                            check(worksheet_write_number(ws, row, col, sqlite3_column_double(stmt.get(), c), nullptr));
                            continue;
                        }
                        break;
                    case CellKind::Date: {
                        const QString iso = QString::fromUtf8(text());
                        QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
                        if (!at.isValid()) at = QDateTime(QDate::fromString(iso.left(10), Qt::ISODate), QTime(0, 0));
                        // Day numbers before 1 March 1900 are read differently
                        // by different spreadsheet programs (the 1900 leap
                        // day that never was); such dates go out as the text
                        // the import reads back.
                        if (at.isValid() && at.date() < QDate(1900, 3, 1)) {
                            const QString shown = at.time() == QTime(0, 0)
                                                      ? at.toString(QStringLiteral("MM/dd/yyyy"))
                                                      : at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
                            check(worksheet_write_string(ws, row, col, shown.toUtf8().constData(), nullptr));
                            continue;
                        }
                        if (at.isValid()) {
                            lxw_datetime dt{at.date().year(), at.date().month(), at.date().day(), at.time().hour(),
                                            at.time().minute(), double(at.time().second())};
                            check(worksheet_write_datetime(ws, row, col, &dt, dateFormat));
                            continue;
                        }
                        break;
                    }
                    case CellKind::Text: break;
                    }
                    const char* raw = text();
                    // A "_x" the user typed would read back as an escape.
                    if (std::strstr(raw, "_x")) {
                        const QByteArray escaped = workbook::EncodeEscapes(QString::fromUtf8(raw)).toUtf8();
                        check(worksheet_write_string(ws, row, col, escaped.constData(), nullptr));
                    } else {
                        check(worksheet_write_string(ws, row, col, raw, nullptr));
                    }
                }
            }
        }
        closed = true;
        check(workbook_close(book));
    } catch (...) {
        if (!closed) workbook_close(book);
        throw;
    }
}

}  // namespace kalto::exchange
