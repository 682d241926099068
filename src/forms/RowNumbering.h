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
class Database;
struct FieldInfo;
}
namespace ui {
class DataGrid;
}

// The largest number a whole-number field holds (a byte 255, an integer
// 32767, a long 2147483647); 0 for a field of another type.
qint64 LargestWholeNumber(const db::FieldInfo& field);

// The refusal when a plot holds no further number of its kind of row.
QString NoFurtherNumberMessage(const QString& rowKind, qint64 largest);

// The numbered rows of one child table, for a row written elsewhere than
// its form (the Table Entry Tool): the form never gives a number twice on a
// plot, nor leaves a row of its without one.
struct PlotRowNumbers {
    QString table;         // "tblMensuration"
    QString keyColumn;     // "MensurationID"
    QString numberColumn;  // "TreeNUM"
    QString rowKind;       // "tree", as the messages name a row
};
// The key of a row of the plot, other than exceptKey, that holds the
// number; nothing when none does. Throws db::DbError.
std::optional<qint64> RowHoldingNumber(db::Database& database, const PlotRowNumbers& rows, qint64 plotId,
                                       const QVariant& number, qint64 exceptKey);
// The number the form gives the plot's next row: one above its highest,
// taken as a whole number as the form takes it (1 when it has none). Throws
// db::DbError.
qint64 NextRowNumber(db::Database& database, const PlotRowNumbers& rows, qint64 plotId);
// The refusal of a number another row of the plot holds.
QString NumberTakenMessage(const QString& rowKind, const QString& plotNumber, const QString& number);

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
