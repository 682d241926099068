#include "reports/VegetationReport.h"

#include "platform/ui/DataGrid.h"
#include "reports/Crosstab.h"

#include <QSet>

namespace kalto::reports {

namespace {

const QString kNumberFormat = QStringLiteral("0.00");

QString number(double x)
{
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

VegetationReport ReadVegetationReport(db::Database& database)
{
    VegetationReport report;
    // One pass over the query: its plots counted as the database groups them.
    const std::vector<db::Row> rows = database.query(QStringLiteral(
        "SELECT Layer, Species, PlotNumber, Cover FROM PreVegQry"));
    QSet<QString> plotsFound;
    for (const db::Row& row : rows)
        plotsFound.insert(row[2].toString().toCaseFolded());
    report.plots = int(plotsFound.size());
    if (report.plots == 0 || report.plots > kVegetationPlotLimit)
        return report;

    // The rows by the layer's label as text, then species, the empty label first.
    Crosstab crosstab(Crosstab::Aggregate::Sum);
    struct Entry {
        QString label, species, plot;
        QVariant cover;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (const db::Row& row : rows)
        entries.push_back({LayerLabel(row[0].toString()), row[1].toString(), row[2].toString(), row[3]});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (const int c = QString::compare(a.label, b.label, Qt::CaseInsensitive))
            return c < 0;
        return QString::compare(a.species, b.species, Qt::CaseInsensitive) < 0;
    });
    for (const Entry& e : entries)
        crosstab.add({e.label, e.species}, e.plot, e.cover);

    report.plotNumbers = crosstab.columns();
    const int plots = int(report.plotNumbers.size());
    report.rows.reserve(size_t(crosstab.rowCount()));
    QString lastLabel;
    for (int r = 0; r < crosstab.rowCount(); ++r) {
        const QStringList& key = crosstab.rowKey(r);
        QVariantList row;
        row.reserve(plots + 4);
        // The label stands only on the first row of its run.
        const bool repeated = r > 0 && key[0] == lastLabel;
        lastLabel = key[0];
        row << (repeated ? QString() : key[0]) << key[1] << QString() << QString();
        int present = 0;
        for (int c = 0; c < plots; ++c) {
            const std::optional<double> cover = crosstab.cell(r, c);
            row << (cover ? number(*cover) : QString());
            if (cover && *cover > 0)
                ++present;
        }
        const std::optional<double> mean = crosstab.rowAverage(r);
        row[2] = QString::number(PresenceValue(present, plots));
        row[3] = mean ? number(*mean) : QString();
        report.rows.push_back(std::move(row));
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
