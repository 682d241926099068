#include "forms/trees/WoodyDebrisReport.h"
#include "platform/db/NumberText.h"

#include "forms/trees/WoodyDebrisVolume.h"
#include "shell/DiameterClass.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace kalto::trees {

namespace {

constexpr double kLeastDiameter = 7.5;
constexpr int kCutLength = 5;

// Diameters, angles and lengths are single-precision columns; the figures
// were always computed from their single-precision values.
std::optional<double> singleValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return double(float(d));
}

bool counted(const DebrisPiece& piece)
{
    if (!piece.species.isValid() || piece.species.isNull())
        return false;
    // Tallied pieces of the wildlife form's simple page carry the species "U".
    if (piece.species.toString().compare(QStringLiteral("U"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> d = singleValue(piece.diameter);
    return d && *d >= kLeastDiameter;
}

QString decayColumn(const QVariant& decay)
{
    if (!decay.isValid() || decay.isNull())
        return QString();
    bool ok = false;
    const double n = decay.toDouble(&ok);
    if (ok && n == std::floor(n))
        return QString::number(qint64(n));
    return decay.toString();
}

}  // namespace

double CutCellValue(double value)
{
    const QString text = db::EngineNumberText(value);
    QString cut = text.left(kCutLength);
    const bool faithful = !text.contains(u'e', Qt::CaseInsensitive) && std::isfinite(value) &&
                          (text.size() <= kCutLength || cut.contains(u'.'));
    if (!faithful)
        return std::round(value * 1000.0) / 1000.0;
    if (cut.endsWith(u'.'))
        cut.chop(1);
    return cut.toDouble();
}

DebrisCrosstab PieceCrosstab(const std::vector<DebrisPiece>& pieces, const QVariant& transect1Observed,
                             const QVariant& transect2Observed)
{
    DebrisCrosstab table;
    std::optional<double> length;
    const std::optional<double> t1 = singleValue(transect1Observed);
    const std::optional<double> t2 = singleValue(transect2Observed);
    if (t1 && t2)
        length = double(float(*t1) + float(*t2));

    struct Cell {
        double sum = 0;
        bool hasTerm = false;
    };
    std::map<double, std::map<QString, Cell>> cells;
    for (const DebrisPiece& piece : pieces) {
        if (!counted(piece))
            continue;
        const double diameter = *singleValue(piece.diameter);
        const QString column = decayColumn(piece.decayClass);
        if (!table.decayColumns.contains(column))
            table.decayColumns << column;
        Cell& cell = cells[diameter][column];
        // A piece without a tilt angle adds nothing.
        if (const std::optional<double> angle = singleValue(piece.angle)) {
            cell.sum += TiltedPieceTerm(diameter, *angle);
            cell.hasTerm = true;
        }
    }
    std::sort(table.decayColumns.begin(), table.decayColumns.end());

    for (const auto& [diameter, byDecay] : cells) {
        CrosstabRow row;
        row.diameter = diameter;
        for (const auto& [column, cell] : byDecay) {
            std::optional<double> value;
            if (cell.hasTerm && length)
                if (const std::optional<double> volume = TransectVolume(cell.sum, *length))
                    value = CutCellValue(*volume);
            row.cells[column] = value;
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::vector<VolumeWorkRow> WorkRows(const DebrisCrosstab& crosstab)
{
    std::vector<VolumeWorkRow> rows;
    for (const CrosstabRow& source : crosstab.rows) {
        VolumeWorkRow row;
        row.diameterClass = DiameterClass(float(source.diameter));
        for (int decay = 1; decay <= 5; ++decay) {
            const QString column = QString::number(decay);
            if (!crosstab.decayColumns.contains(column))
                continue;  // no piece of the plot has this decay class: Null
            const auto cell = source.cells.find(column);
            row.decay[size_t(decay - 1)] = cell != source.cells.end() && cell->second ? *cell->second : 0.0;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<ClassRow> ClassRows(const std::vector<VolumeWorkRow>& rows)
{
    std::map<int, ClassRow> byClass;
    for (const VolumeWorkRow& row : rows) {
        ClassRow& target = byClass[row.diameterClass];
        target.diameterClass = row.diameterClass;
        for (size_t i = 0; i < 5; ++i)
            target.sums[i] += row.decay[i] ? float(*row.decay[i]) : 0.0f;
    }
    std::vector<ClassRow> result;
    for (auto& [diameterClass, row] : byClass) {
        row.total = 0;
        for (float sum : row.sums)
            row.total += sum;
        result.push_back(row);
    }
    return result;
}

int ReportColumnWidth(const QString& caption)
{
    const int characters = int(caption.size());
    return characters * 110 < 1000 ? 1000 : characters * 90;
}

std::vector<ReportColumn> ReportColumns()
{
    std::vector<ReportColumn> columns;
    const QString number = QStringLiteral("##0.0");
    columns.push_back({QStringLiteral("Diameter Class"), 0, QString()});
    for (int decay = 1; decay <= 5; ++decay)
        columns.push_back({QStringLiteral("Decay Class %1").arg(decay), 0, number});
    columns.push_back({QStringLiteral("Total"), 0, number});
    for (ReportColumn& c : columns)
        c.width = ReportColumnWidth(c.caption);
    return columns;
}

QStringList ReportGridRows(const std::vector<ClassRow>& rows)
{
    QStringList lines;
    std::array<float, 5> columnTotals{};
    for (const ClassRow& row : rows) {
        QStringList cells{QString::number(row.diameterClass)};
        for (size_t i = 0; i < 5; ++i) {
            cells << db::SingleText(row.sums[i]);
            columnTotals[i] += row.sums[i];
        }
        cells << db::SingleText(row.total);
        lines << cells.join(u',');
    }
    QStringList totals{QStringLiteral("Total")};
    for (float total : columnTotals)
        totals << (total == 0.0f ? QString() : db::SingleText(total));
    totals << QString();  // no grand total
    lines << totals.join(u',');
    return lines;
}

}  // namespace kalto::trees
