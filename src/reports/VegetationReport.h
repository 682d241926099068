#pragma once
// The vegetation unit report: the species cover of the plots of one unit as
// a crosstab, one row per layer and species, one column per plot, beside
// each row the species' presence in the unit and its mean cover.

#include "reports/ReportFilter.h"

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kalto::ui {
class DataGrid;
}

namespace kalto::reports {

// A report covers at most this many plots.
inline constexpr int kVegetationPlotLimit = 240;
inline const QString kVegetationQueryName = QStringLiteral("PreVegQry");

// The label of a layer code: "1" "A1" ... "7" "D", "A" "Total A", "B"
// "Total B", any other code the empty label.
QString LayerLabel(const QString& layer);

// Plot columns with cover above zero over plot columns, times 100, to the
// nearest whole number, a half to the even neighbour.
int PresenceValue(int present, int plots);

// The text of PreVegQry: the species rows of the unit's plots in the
// project that pass the filter (`where`, values written in, or empty) and
// the data type, ordered by plot number, layer and species. `unit` is the
// unit condition with its values written in.
QString VegetationQuerySql(const QString& where, const QString& unit, qint64 projectId, DataType dataType);

struct VegetationReport {
    int plots = 0;            // the plots of the unit that the query found
    QStringList plotNumbers;  // one column each, ascending; empty over the limit
    std::vector<QVariantList> rows;  // Layers, Species, presence, mean, then a value per plot, each a cell
};

// Reads the report from PreVegQry as it stands. Over the plot limit only
// the plot count is kept. Throws db::DbError.
VegetationReport ReadVegetationReport(db::Database& database);

// The grid's columns "Layers", "Species", "Pres Value" (1,000 twips),
// "Mean Cover", then one per plot (1,100 twips each), all "0.00"; a row per
// layer and species, the layer label only on the first row of its run.
void ShowVegetationReport(ui::DataGrid& grid, VegetationReport report);  // its rows go over to the grid

}  // namespace kalto::reports
