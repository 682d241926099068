#pragma once
// A crosstab built in memory, since SQLite has no pivot: source rows go in
// with their row key, their pivot key and a value; out come one row per
// row key, in the order of first appearance, and one column per pivot key,
// ascending without regard to case, each cell the aggregate of the values
// of its row and pivot key, or nothing where there is none. Keys compare
// without regard to case, as the database compares them; a key keeps the
// spelling it first came with.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace kalto::reports {

class Crosstab {
public:
    enum class Aggregate { Sum, Avg };
    explicit Crosstab(Aggregate cell) : m_aggregate(cell) {}

    // A Null value counts as an entry of its row but adds to no aggregate.
    void add(const QStringList& rowKey, const QString& pivot, const QVariant& value);

    int rowCount() const { return int(m_rows.size()); }
    const QStringList& rowKey(int row) const { return m_rows[size_t(row)].key; }
    // The pivot keys, ascending without regard to case.
    const QStringList& columns() const;
    // The aggregate of a cell (column as in columns()); none where the row
    // has no value under that pivot key.
    std::optional<double> cell(int row, int column) const;
    // How many source rows the row took, and the average of their values
    // (none when every value was Null).
    int entries(int row) const { return m_rows[size_t(row)].entries; }
    std::optional<double> rowAverage(int row) const;

private:
    struct Accumulator {
        double sum = 0;
        int count = 0;
    };
    struct Row {
        QStringList key;
        QHash<int, Accumulator> cells;  // by pivot index in order of appearance
        Accumulator all;
        int entries = 0;
    };
    Aggregate m_aggregate;
    std::vector<Row> m_rows;
    QHash<QString, int> m_rowIndex;
    QStringList m_pivots;  // in order of appearance
    QHash<QString, int> m_pivotIndex;
    mutable QStringList m_columns;
    mutable std::vector<int> m_columnPivot;  // column -> pivot index
    mutable bool m_sorted = false;
};

}  // namespace kalto::reports
