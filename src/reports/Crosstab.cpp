/*
 * Folds each source row into running sums and counts as it arrives, so single values are not kept
 * and an average is worked out only when it is asked for. Row and pivot keys become indexes
 * through case-folded hash lookups. Columns are read in sorted order, which is rebuilt on the
 * first read after a new pivot key, so adding and reading may alternate.
 */
#include "reports/Crosstab.h"

#include <algorithm>
#include <numeric>

namespace kalto::reports {

namespace {

QString folded(const QStringList& key)
{
    // The separator keeps key parts apart: without it ("a", "bc") and ("ab", "c") would share a
    // row.
    return key.join(QChar(0x1f)).toCaseFolded();
}

}  // namespace

void Crosstab::add(const QStringList& rowKey, const QString& pivot, const QVariant& value)
{
    const QString rowName = folded(rowKey);
    auto rowIt = m_rowIndex.constFind(rowName);
    if (rowIt == m_rowIndex.constEnd()) {
        rowIt = m_rowIndex.insert(rowName, int(m_rows.size()));
        m_rows.push_back(Row{rowKey, {}, {}, 0});
    }
    const QString pivotName = pivot.toCaseFolded();
    auto pivotIt = m_pivotIndex.constFind(pivotName);
    if (pivotIt == m_pivotIndex.constEnd()) {
        pivotIt = m_pivotIndex.insert(pivotName, int(m_pivots.size()));
        m_pivots << pivot;
        m_sorted = false;
    }
    Row& row = m_rows[size_t(*rowIt)];
    ++row.entries;
    // This creates the cell even for a Null value, so a cell can exist with a count of 0.
    Accumulator& cell = row.cells[*pivotIt];
    if (value.isNull() || !value.isValid())
        return;
    const double x = value.toDouble();
    cell.sum += x;
    ++cell.count;
    row.all.sum += x;
    ++row.all.count;
}

const QStringList& Crosstab::columns() const
{
    if (!m_sorted) {
        m_columnPivot.resize(size_t(m_pivots.size()));
        std::iota(m_columnPivot.begin(), m_columnPivot.end(), 0);
        std::stable_sort(m_columnPivot.begin(), m_columnPivot.end(), [this](int a, int b) {
            return QString::compare(m_pivots[a], m_pivots[b], Qt::CaseInsensitive) < 0;
        });
        m_columns.clear();
        for (const int pivot : m_columnPivot)
            m_columns << m_pivots[pivot];
        m_sorted = true;
    }
    return m_columns;
}

std::optional<double> Crosstab::cell(int row, int column) const
{
    // Called for its side effect: it brings the column-to-pivot mapping used below up to date.
    columns();
    const auto& cells = m_rows[size_t(row)].cells;
    const auto it = cells.constFind(m_columnPivot[size_t(column)]);
    if (it == cells.constEnd() || it->count == 0)
        return std::nullopt;
    return m_aggregate == Aggregate::Sum ? it->sum : it->sum / it->count;
}

std::optional<double> Crosstab::rowAverage(int row) const
{
    const Accumulator& all = m_rows[size_t(row)].all;
    if (all.count == 0)
        return std::nullopt;
    return all.sum / all.count;
}

}  // namespace kalto::reports
