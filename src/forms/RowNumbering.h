#pragma once
// The numbers a data form gives the child rows it adds (trees, woody debris
// pieces, piles). When a plot's rows are loaded the counter takes the number
// of the last row in number order (the highest; 0 when there is none or it
// has no number); a row whose number is empty or 0 gets the next number when
// one of its cells is first accepted, and the counter moves on. A number the
// column cannot hold is never given: the row is refused with a message, so
// numbers neither wrap round nor repeat.

#include <QString>
#include <QVariant>

#include <optional>

namespace kalto {

namespace db {
struct FieldInfo;
}
namespace ui {
class DataGrid;
}

// The largest number a whole-number field holds (a byte 255, an integer
// 32767, a long 2147483647); 0 for a field of another type.
qint64 LargestWholeNumber(const db::FieldInfo& field);

class RowNumbering {
public:
    // `column` names the grid column of the numbers; `rowKind` names a row
    // in the message ("piece", "pile", "tree").
    RowNumbering(QString column, QString rowKind);

    // The number of a grid's last row, its rows ordered by number: the
    // highest of them (0 when it has no row or the row no number).
    qint64 lastNumberIn(const ui::DataGrid& grid) const;
    // After the grid was bound to a plot's rows: the counter takes
    // lastNumberIn(grid).
    void load(const ui::DataGrid& grid) { reset(lastNumberIn(grid)); }
    // Starts at a given number (0: none yet).
    void reset(qint64 last = 0) { m_last = last; }
    qint64 last() const { return m_last; }

    // In the grid's before-column-update: numbers the current row when its
    // number is empty or 0. False, after telling the user, when the column
    // holds no further number; the update is then to be cancelled.
    bool numberCurrentRow(ui::DataGrid& grid);

private:
    QString m_column;
    QString m_rowKind;
    qint64 m_last = 0;
};

}  // namespace kalto
