#include "forms/RowNumbering.h"

#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"

#include <limits>

namespace kalto {

qint64 LargestWholeNumber(const db::FieldInfo& field)
{
    switch (field.type) {
    case db::dbByte:
        return std::numeric_limits<quint8>::max();
    case db::dbInteger:
        return std::numeric_limits<qint16>::max();
    case db::dbLong:
        return std::numeric_limits<qint32>::max();
    default:
        return 0;
    }
}

QString NoFurtherNumberMessage(const QString& rowKind, qint64 largest)
{
    return QStringLiteral("No further %1 can be numbered on this plot: the numbers go up to %2.").arg(rowKind).arg(largest);
}

std::optional<qint64> RowHoldingNumber(db::Database& database, const PlotRowNumbers& rows, qint64 plotId,
                                       const QVariant& number, qint64 exceptKey)
{
    const QVariant key = database.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE PlotID = ? AND %3 = ? AND %1 <> ? LIMIT 1")
            .arg(db::Database::quoteName(rows.keyColumn), db::Database::quoteName(rows.table),
                 db::Database::quoteName(rows.numberColumn)),
        {plotId, number, exceptKey});
    if (key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

qint64 NextRowNumber(db::Database& database, const PlotRowNumbers& rows, qint64 plotId)
{
    const QVariant highest =
        database.scalar(QStringLiteral("SELECT max(%1) FROM %2 WHERE PlotID = ?")
                            .arg(db::Database::quoteName(rows.numberColumn), db::Database::quoteName(rows.table)),
                        {plotId});
    // As RowNumbering::lastNumberIn reads the highest row's number.
    bool ok = false;
    const qint64 last = highest.toLongLong(&ok);
    return (ok && last > 0 ? last : 0) + 1;
}

QString NumberTakenMessage(const QString& rowKind, const QString& plotNumber, const QString& number)
{
    return QStringLiteral("Plot %1 already has a %2 numbered %3: each %2 of a plot has a number of its own. "
                          "Please give this %2 another number, or leave the number empty to have the next one given.")
        .arg(plotNumber, rowKind, number);
}

RowNumbering::RowNumbering(QString column, QString rowKind) : m_column(std::move(column)), m_rowKind(std::move(rowKind)) {}

qint64 RowNumbering::lastNumberIn(const ui::DataGrid& grid) const
{
    const ui::GridColumn* column = grid.column(m_column);
    if (!column || grid.rows() == 0)
        return 0;
    // Rows without a number sort first, so the last row has the highest.
    bool ok = false;
    const qint64 number = column->cellValue(grid.rows() - 1).toLongLong(&ok);
    return ok && number > 0 ? number : 0;
}

bool RowNumbering::numberCurrentRow(ui::DataGrid& grid)
{
    ui::GridColumn* column = grid.column(m_column);
    if (!column)
        return true;
    bool ok = false;
    const qint64 current = column->value().toLongLong(&ok);
    if (ok && current != 0)
        return true;  // a numbered row keeps its number
    const std::optional<db::FieldInfo> field = column->fieldInfo();
    const qint64 largest = field ? LargestWholeNumber(*field) : 0;
    if (largest > 0 && m_last >= largest) {
        ui::MsgBox(NoFurtherNumberMessage(m_rowKind, largest), ui::vbCritical, QStringLiteral("Invalid Data Entry"));
        return false;
    }
    ++m_last;
    column->setValue(m_last);
    return true;
}

}  // namespace kalto
