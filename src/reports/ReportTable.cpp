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
    const std::vector<db::Row> rows = database.query(sql, params);
    if (rows.empty())
        return table;
    table.columns = rows.front().names();
    table.rows.reserve(qsizetype(rows.size()));
    for (const db::Row& row : rows) {
        QString text;
        for (const QVariant& value : row.values()) {
            text += ReportValue(value);
            text += u'\t';
        }
        table.rows << text;
    }
    return table;
}

void ShowReportTable(ui::DataGrid& grid, const ReportTable& table, int twipsPerCharacter, int minimumWidth,
                     const std::function<void(int row)>& progress)
{
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    std::vector<ui::DataGrid::ColumnSpec> columns;
    columns.reserve(size_t(table.columns.size()));
    for (const QString& name : table.columns)
        columns.push_back({name, std::max(minimumWidth, twipsPerCharacter * int(name.size())), {}});
    grid.replaceColumns(columns);
    const int count = int(table.rows.size());
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress(i);
        grid.addItem(table.rows[i]);
    }
    grid.setRedraw(redraw);
}

}  // namespace kalto::reports
