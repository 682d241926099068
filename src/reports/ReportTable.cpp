#include "reports/ReportTable.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace kalto::reports {

QString SqlLiteral(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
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
        return QString::number(value.toDouble(), 'g', 17);
    default:
        break;
    }
    QString text = value.toString();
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
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'?' && !quoted) {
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
    // Stepped here rather than through Database::query, so that the result
    // is held once, as the report's texts. A column's value equal to the one
    // above it shares that row's string (report columns repeat much).
    ReportTable table;
    const db::Database::CachedStatement lease = database.cached(sql);
    sqlite3_stmt* const stmt = lease.get();
    database.bindAll(stmt, params);
    const int n = sqlite3_column_count(stmt);
    std::vector<std::string> lastBytes;
    std::vector<QString> lastText;
    lastBytes.resize(size_t(n));
    lastText.resize(size_t(n));
    std::vector<int> lastKind(size_t(n), SQLITE_NULL);
    std::vector<qlonglong> lastNumber(size_t(n), 0);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ReportRow row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: {
                const qlonglong number = sqlite3_column_int64(stmt, i);
                if (lastKind[size_t(i)] != SQLITE_INTEGER || lastNumber[size_t(i)] != number) {
                    lastKind[size_t(i)] = SQLITE_INTEGER;
                    lastNumber[size_t(i)] = number;
                    lastText[size_t(i)] = QString::number(number);
                }
                row.append(lastText[size_t(i)]);
                break;
            }
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                const size_t bytes = size_t(sqlite3_column_bytes(stmt, i));
                std::string& last = lastBytes[size_t(i)];
                if (lastKind[size_t(i)] != SQLITE_TEXT || last.size() != bytes ||
                    std::memcmp(last.data(), text, bytes) != 0) {
                    lastKind[size_t(i)] = SQLITE_TEXT;
                    last.assign(text, bytes);
                    lastText[size_t(i)] = QString::fromUtf8(text, qsizetype(bytes));
                }
                row.append(lastText[size_t(i)]);
                break;
            }
            default:
                row.append(ReportValue(db::columnValue(stmt, i)));
                break;
            }
        }
        table.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        database.fail(rc, sql);
    if (table.rows.empty())
        return ReportTable();
    for (int i = 0; i < n; ++i)
        table.columns.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    return table;
}

void AddReportRows(ui::DataGrid& grid, std::vector<ReportRow>& rows, const std::function<void(int row)>& progress)
{
    const int count = int(rows.size());
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress(i);
        grid.addRow(std::move(rows[size_t(i)]));
    }
    rows.clear();
    rows.shrink_to_fit();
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
    AddReportRows(grid, table.rows, progress);
    grid.setRedraw(redraw);
}

}  // namespace kalto::reports
