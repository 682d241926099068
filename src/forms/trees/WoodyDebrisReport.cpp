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

namespace {

QString pieceName(const DebrisPiece& piece)
{
    QStringList parts;
    if (!piece.transect.isNull() && piece.transect.isValid())
        parts << QStringLiteral("transect ") + piece.transect.toString();
    parts << QStringLiteral("piece ") +
                 (piece.pieceNumber.isNull() || !piece.pieceNumber.isValid() ? QStringLiteral("without number")
                                                                             : piece.pieceNumber.toString());
    return parts.join(u' ');
}

QString kindNote(const std::vector<const DebrisPiece*>& pieces, const QString& what)
{
    constexpr size_t kNamed = 5;
    QStringList names;
    for (size_t i = 0; i < pieces.size() && i < kNamed; ++i)
        names << pieceName(*pieces[i]);
    if (pieces.size() > kNamed)
        names << QStringLiteral("%1 more").arg(pieces.size() - kNamed);
    return QStringLiteral("%1 %2 %3 (%4)")
        .arg(pieces.size())
        .arg(pieces.size() == 1 ? QStringLiteral("piece") : QStringLiteral("pieces"), what, names.join(QStringLiteral(", ")));
}

}  // namespace

QString LeftOutPiecesNote(const std::vector<DebrisPiece>& pieces)
{
    std::vector<const DebrisPiece*> withoutAngle;
    std::vector<const DebrisPiece*> otherDecay;
    static const QStringList reported{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                      QStringLiteral("5")};
    for (const DebrisPiece& piece : pieces) {
        if (!counted(piece))
            continue;
        if (!reported.contains(decayColumn(piece.decayClass)))
            otherDecay.push_back(&piece);
        else if (!singleValue(piece.angle))
            withoutAngle.push_back(&piece);
    }
    QStringList notes;
    if (!withoutAngle.empty())
        notes << kindNote(withoutAngle, QStringLiteral("without a tilt angle"));
    if (!otherDecay.empty())
        notes << kindNote(otherDecay, QStringLiteral("of a decay class other than 1 to 5"));
    if (notes.isEmpty())
        return QString();
    return QStringLiteral("Not counted: ") + notes.join(QStringLiteral("; ")) + QLatin1Char('.');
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
