#include "reports/VegetationReport.h"

#include "platform/ui/DataGrid.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>

namespace kalto::reports {

namespace {

const QString kNumberFormat = QStringLiteral("0.00");

QString number(double x)
{
    // Covers are mostly whole numbers: their digits are what "%.15g" gives,
    // without its long way round (negative zero and 1e15 up take it).
    if (std::fabs(x) < 1e15 && x == std::trunc(x) && !(x == 0 && std::signbit(x)))
        return QString::number(qint64(x));
    return QString::number(x, 'g', 15);
}

}  // namespace

QString LayerLabel(const QString& layer)
{
    static const QHash<QString, QString> labels{{"1", "A1"}, {"2", "A2"}, {"3", "A3"}, {"4", "B1"}, {"5", "B2"},
                                                {"6", "C"},  {"7", "D"},  {"a", "Total A"}, {"b", "Total B"}};
    return labels.value(layer.toLower());
}

int PresenceValue(int present, int plots)
{
    if (plots <= 0)
        return 0;
    const qint64 scaled = qint64(present) * 100;
    qint64 whole = scaled / plots;
    const qint64 rest = scaled % plots;
    if (2 * rest > plots || (2 * rest == plots && whole % 2 != 0))
        ++whole;
    return int(whole);
}

QString VegetationQuerySql(const QString& where, const QString& unit, qint64 projectId, DataType dataType)
{
    QString sql = QStringLiteral(
                      "SELECT tblPlotData.PlotNumber, tblVegSpecies.Cover, tblVegSpecies.Species, tblVegLayer.Layer ") +
                  VegetationSource();
    sql += where.isEmpty() ? QStringLiteral(" WHERE ") + unit : where + QStringLiteral(" AND ") + unit;
    sql += QStringLiteral(" AND tblPlotData.ProjectID = ") + QString::number(projectId) + DataTypeCondition(dataType) +
           QStringLiteral(" ORDER BY tblPlotData.PlotNumber, tblVegLayer.Layer, tblVegSpecies.Species");
    return sql;
}

namespace {

QString columnText(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return QString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// A cover as a number: Null none, text read as a number (0 when it is none).
std::optional<double> coverOf(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    default:
        return db::columnValue(stmt, column).toDouble();
    }
}

bool sameBytes(const QByteArray& seen, sqlite3_stmt* stmt, int column)
{
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return seen.isNull();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return !seen.isNull() && seen.size() == size && std::memcmp(seen.constData(), text, size_t(size)) == 0;
}

// A value as stored, its length first, Null told from empty text.
void appendKeyPart(std::string& key, sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) {
        key += 'N';
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    key += 'T';
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(text, size_t(size));
}

QByteArray bytesOf(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return QByteArray();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return size == 0 ? QByteArray("") : QByteArray(text, size);
}

}  // namespace

VegetationReport ReadVegetationReport(db::Database& database)
{
    // One pass over the query, stepped here: plots and rows are told apart
    // without regard to case, as the database compares them, and a key is
    // folded only where it differs from the row above (the query comes
    // ordered by plot, layer and species).
    struct Accumulator {
        double sum = 0;
        int count = 0;
    };
    struct Plot {
        QStringList spellings;  // each way the plot number was written, first met first
    };
    struct Source {
        int plot, spelling, row;
    };
    struct Row {
        QString label, species;
        std::vector<Accumulator> cells;  // by plot in order of appearance
        std::vector<bool> filled;
        Accumulator all;
    };
    std::vector<Plot> plots;
    QHash<QString, int> plotIndex;
    std::vector<Row> rows;
    QHash<QString, int> rowIndex;
    std::vector<Source> sources;  // each source row's plot, its spelling and report row

    const QString sql = QStringLiteral("SELECT Layer, Species, PlotNumber, Cover FROM PreVegQry");
    const db::Database::CachedStatement lease = database.cached(sql);
    sqlite3_stmt* const stmt = lease.get();
    QByteArray lastPlot, lastLayer;
    std::string rawKey;
    std::unordered_map<std::string, int> rawRows;
    bool first = true;
    int plot = -1, spelling = -1, row = -1;
    QString label, foldedLabel;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const bool newLayer = first || !sameBytes(lastLayer, stmt, 0);
        if (newLayer) {
            lastLayer = bytesOf(stmt, 0);
            label = LayerLabel(columnText(stmt, 0));
            foldedLabel = label.toCaseFolded();
        }
        const bool newPlot = first || !sameBytes(lastPlot, stmt, 2);
        if (newPlot) {
            lastPlot = bytesOf(stmt, 2);
            const QString number = columnText(stmt, 2);
            const QString folded = number.toCaseFolded();
            auto it = plotIndex.constFind(folded);
            if (it == plotIndex.constEnd()) {
                it = plotIndex.insert(folded, int(plots.size()));
                plots.push_back({});
            }
            plot = *it;
            QStringList& spellings = plots[size_t(plot)].spellings;
            spelling = int(spellings.indexOf(number));
            if (spelling < 0) {
                spelling = int(spellings.size());
                spellings << number;
            }
        }
        // The layer and species as stored find their row; only a spelling
        // not met before is folded.
        appendKeyPart(rawKey.erase(), stmt, 0);
        appendKeyPart(rawKey, stmt, 1);
        auto raw = rawRows.find(rawKey);
        if (raw == rawRows.end()) {
            const QString species = columnText(stmt, 1);
            const QString key = foldedLabel + QChar(0x1f) + species.toCaseFolded();
            auto it = rowIndex.constFind(key);
            if (it == rowIndex.constEnd()) {
                it = rowIndex.insert(key, int(rows.size()));
                rows.push_back({label, species, {}, {}, {}});
            }
            raw = rawRows.emplace(rawKey, *it).first;
        }
        row = raw->second;
        first = false;
        sources.push_back({plot, spelling, row});
        Row& r = rows[size_t(row)];
        if (r.cells.size() <= size_t(plot)) {
            r.cells.resize(plots.size());
            r.filled.resize(plots.size());
        }
        r.filled[size_t(plot)] = true;
        if (const std::optional<double> cover = coverOf(stmt, 3)) {
            Accumulator& cell = r.cells[size_t(plot)];
            cell.sum += *cover;
            ++cell.count;
            r.all.sum += *cover;
            ++r.all.count;
        }
    }
    if (rc != SQLITE_DONE)
        database.fail(rc, sql);

    VegetationReport report;
    report.plots = int(plots.size());
    if (report.plots == 0 || report.plots > kVegetationPlotLimit)
        return report;

    // The rows by the layer's label as text, then species, the empty label
    // first; rows that compare equal keep the order they came in.
    std::vector<int> rowOrder(rows.size());
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](int a, int b) {
        if (const int c = QString::compare(rows[size_t(a)].label, rows[size_t(b)].label, Qt::CaseInsensitive))
            return c < 0;
        return QString::compare(rows[size_t(a)].species, rows[size_t(b)].species, Qt::CaseInsensitive) < 0;
    });
    std::vector<int> rank(rows.size());
    for (size_t i = 0; i < rowOrder.size(); ++i)
        rank[size_t(rowOrder[i])] = int(i);

    // A plot written in more than one way shows the way of its first source
    // row in the report's order (by report row, then as the query gave
    // them); the columns ascend without regard to case.
    QStringList numbers;
    numbers.reserve(qsizetype(plots.size()));
    std::vector<std::pair<int, int>> firstSeen(plots.size(), {INT_MAX, INT_MAX});
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        if (plots[size_t(source.plot)].spellings.size() > 1)
            firstSeen[size_t(source.plot)] =
                std::min(firstSeen[size_t(source.plot)], std::pair(rank[size_t(source.row)], int(i)));
    }
    for (size_t p = 0; p < plots.size(); ++p) {
        const QStringList& spellings = plots[p].spellings;
        numbers << (spellings.size() > 1 ? spellings[sources[size_t(firstSeen[p].second)].spelling] : spellings.front());
    }
    std::vector<int> columnPlot(plots.size());
    std::iota(columnPlot.begin(), columnPlot.end(), 0);
    std::stable_sort(columnPlot.begin(), columnPlot.end(), [&](int a, int b) {
        return QString::compare(numbers[a], numbers[b], Qt::CaseInsensitive) < 0;
    });
    for (const int p : columnPlot)
        report.plotNumbers << numbers[p];

    const int columns = int(columnPlot.size());
    report.rows.reserve(rows.size());
    QString lastLabel;
    for (size_t i = 0; i < rowOrder.size(); ++i) {
        const Row& source = rows[size_t(rowOrder[i])];
        QVariantList out;
        out.reserve(columns + 4);
        // The label stands only on the first row of its run.
        const bool repeated = i > 0 && source.label == lastLabel;
        lastLabel = source.label;
        out << (repeated ? QString() : source.label) << source.species << QString() << QString();
        int present = 0;
        for (int c = 0; c < columns; ++c) {
            const size_t p = size_t(columnPlot[size_t(c)]);
            const bool has = p < source.cells.size() && source.filled[p] && source.cells[p].count > 0;
            out << (has ? number(source.cells[p].sum) : QString());
            if (has && source.cells[p].sum > 0)
                ++present;
        }
        out[2] = QString::number(PresenceValue(present, columns));
        out[3] = source.all.count > 0 ? number(source.all.sum / source.all.count) : QString();
        report.rows.push_back(std::move(out));
    }
    return report;
}

void ShowVegetationReport(ui::DataGrid& grid, VegetationReport report)
{
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    std::vector<ui::DataGrid::ColumnSpec> columns{{QStringLiteral("Layers"), 1100, kNumberFormat},
                                                  {QStringLiteral("Species"), 1100, kNumberFormat},
                                                  {QStringLiteral("Pres Value"), 1000, kNumberFormat},
                                                  {QStringLiteral("Mean Cover"), 1100, kNumberFormat}};
    for (const QString& plot : report.plotNumbers)
        columns.push_back({plot, 1100, kNumberFormat});
    grid.replaceColumns(columns);
    for (QVariantList& row : report.rows)
        grid.addRow(std::move(row));
    grid.setRedraw(redraw);
}

}  // namespace kalto::reports
