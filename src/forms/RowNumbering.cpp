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
        ui::MsgBox(QStringLiteral("No further %1 can be numbered on this plot: the numbers go up to %2.")
                       .arg(m_rowKind)
                       .arg(largest),
                   ui::vbCritical, QStringLiteral("Invalid Data Entry"));
        return false;
    }
    ++m_last;
    column->setValue(m_last);
    return true;
}

}  // namespace kalto
