#include "reports/ReportTable.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"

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
    ReportTable table;
    std::vector<db::Row> rows = database.query(sql, params);
    if (rows.empty())
        return table;
    table.columns = rows.front().names();
    table.rows.reserve(rows.size());
    for (db::Row& row : rows) {
        const QVariantList& values = row.values();
        ReportRow text;
        text.reserve(values.size());
        for (const QVariant& value : values)
            text.append(ReportValue(value));
        table.rows.push_back(std::move(text));
        row = db::Row();  // its texts share the strings; the rest goes now
    }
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
