/*
 * Turns query results into grid contents, and bound values into SQL text. ReadReport steps a
 * statement and writes each value as text into a cell store, which ShowReportTable then moves into
 * the grid, so a table's rows can be shown once. For views, InlineParams walks a clause and has
 * SqlLiteral write each value in its place.
 */
#include "reports/ReportTable.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"

#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <string>

namespace kalto::reports {

QString SqlLiteral(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True is written as -1, so comparing it with a stored 1 finds no match.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits let a double read back as the same value: 0.1 becomes
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        break;
    }
    QString text = value.toString();
    // An undoubled quote would end the literal early: O'Brien becomes 'O''Brien'.
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

QString InlineParams(const BoundClause& clause)
{
    QString out;
    out.reserve(clause.text.size() + 16 * clause.params.size());
    qsizetype next = 0;
    bool quoted = false;
    for (const QChar c : clause.text) {
        // A doubled quote within a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'?' && !quoted) {
            // Values are taken in order, and a mark beyond the last one becomes NULL. With the
            // value 5, "a = ? AND b = '?'" becomes "a = 5 AND b = '?'". Inserted text is not
            // scanned again.
            out += SqlLiteral(next < clause.params.size() ? clause.params[next] : QVariant());
            ++next;
        } else {
            out += c;
        }
    }
    return out;
}

void RecreateTempQuery(db::Database& database, const QString& name, const QString& selectSql)
{
    database.dropQuery(name);
    // One arg() call fills both places in a single pass, so a %2 within the name is not taken for
    // the place of the SELECT.
    database.execute(QStringLiteral("CREATE TEMP VIEW %1 AS %2").arg(db::Database::quoteName(name), selectSql));
}

QString ReportValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

ReportTable ReadReport(db::Database& database, const QString& sql, const QVariantList& params)
{
    // Stepped here rather than through Database::query: each value goes from
    // SQLite's own text or number into the cells, and is held once.
    const db::Database::CachedStatement lease = database.cached(sql);
    sqlite3_stmt* const stmt = lease.get();
    database.bindAll(stmt, params);
    const int n = sqlite3_column_count(stmt);
    ReportTable table;
    table.cells = ui::CellStore(n);
    // A float's text is made once for a run of equal values.
    std::vector<double> lastFloat(size_t(n), 0);
    std::vector<QByteArray> lastFloatText(static_cast<size_t>(n));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: {
                // The longest 64-bit integer, -9223372036854775808, takes 20 characters. No
                // terminator is written, so the length goes along.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt, i)).ptr;
                table.cells.appendUtf8(i, digits, size_t(end - digits));
                break;
            }
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                // Asked for after the text, so that it counts the bytes of the UTF-8 form just
                // fetched.
                table.cells.appendUtf8(i, text, size_t(sqlite3_column_bytes(stmt, i)));
                break;
            }
            case SQLITE_FLOAT: {
                const double x = sqlite3_column_double(stmt, i);
                QByteArray& text = lastFloatText[size_t(i)];
                // The null text marks a column with no float yet; without that test a first value
                // of 0 would match the initial 0 and give an empty cell. Comparing bytes keeps 0.0
                // and -0.0 apart.
                if (text.isNull() || std::memcmp(&lastFloat[size_t(i)], &x, sizeof x) != 0) {
                    lastFloat[size_t(i)] = x;
                    text = ReportValue(QVariant(x)).toUtf8();
                }
                table.cells.appendUtf8(i, text.constData(), size_t(text.size()));
                break;
            }
            case SQLITE_NULL:
                table.cells.appendNull(i);
                break;
            default:
                table.cells.appendText(i, ReportValue(db::columnValue(stmt, i)));
                break;
            }
        }
        table.cells.endRow();
    }
    // The loop ends on errors too, so rows read before a failure must not pass for a whole result.
    if (rc != SQLITE_DONE)
        database.fail(rc, sql);
    // With no rows the column names are left out as well.
    if (table.cells.isEmpty())
        return ReportTable();
    table.cells.finish();
    for (int i = 0; i < n; ++i)
        table.columns.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    return table;
}

void ShowReportTable(ui::DataGrid& grid, ReportTable& table, int twipsPerCharacter, int minimumWidth,
                     const std::function<void(int row)>& progress)
{
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    std::vector<ui::DataGrid::ColumnSpec> columns;
    columns.reserve(size_t(table.columns.size()));
    for (const QString& name : table.columns)
        columns.push_back({name, std::max(minimumWidth, twipsPerCharacter * int(name.size())), {}});
    grid.replaceColumns(columns);
    const int rows = table.rowCount();
    grid.setCells(std::move(table.cells));
    // Leaves the caller's table with a fresh, empty store after the move; its column names remain.
    table.cells = ui::CellStore();
    if (progress && rows > 0)
        progress(rows - 1);
    // Puts back the earlier state, so a caller that had already turned redrawing off keeps it off.
    grid.setRedraw(redraw);
}

}  // namespace kalto::reports
