#pragma once
// The classification units that the unit reports step through, and the
// environment unit report: one grid row per described field, one column per
// plot of the unit, and the mean of the numeric fields.

#include "reports/ReportFilter.h"

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace kalto::ui {
class DataGrid;
}

namespace kalto::reports {

// The unit caption: zone, subzone, then "/" and the site series when there
// is one; Null counts as empty.
QString UnitCaption(const QVariant& zone, const QVariant& subZone, const QVariant& siteSeries);

// The condition that narrows a report to the unit. A field the unit leaves
// empty takes the plots whose field is Null or empty, so that the report
// holds exactly the plots the unit list counted.
BoundClause UnitCondition(const QVariant& zone, const QVariant& subZone, const QVariant& siteSeries);

// The unit list's query: one row per unit of the project that the filter
// admits (ProjectID, Zone, SubZone, SiteSeries, Total). A Null field and an
// empty one make one unit. `vegetation` lists only the units with species
// rows, counting those rows.
BoundClause UnitListQuery(const BoundClause& where, const BoundClause& have, qint64 projectId, DataType dataType,
                          bool vegetation);

// --- The environment unit report ----------------------------------------------------------

inline constexpr int kEnvironmentFieldCount = 57;

// The captions of the 17 fields that get a mean.
const QStringList& EnvironmentMeanFields();

// Sums the values that read as numbers (anything else adds 0) and counts
// those above zero; the mean is the sum over that count, empty when the sum
// is not above zero.
class FieldMean {
public:
    void add(const QVariant& value);
    QString text() const;

private:
    double m_sum = 0;
    int m_count = 0;
};

// The report's query for one unit, plots ordered by plot number.
BoundClause EnvironmentQuery(const BoundClause& where, const BoundClause& unit, qint64 projectId, DataType dataType);

struct EnvironmentReport {
    QStringList plotNumbers;  // one grid column each
    std::vector<QVariantList> rows;  // caption, mean, then a value per plot, each a cell
};

// Runs the query; `progress` hears each plot's index (from 0) and the count.
// An empty result gives no plots. Throws db::DbError.
EnvironmentReport RunEnvironmentReport(db::Database& database, const BoundClause& query,
                                       const std::function<void(int plot, int plots)>& progress = {});

// Fills the grid: "Fields" and "Mean", one column per plot (100 twips per
// character of its number and 200 more), a row per field.
// The report's rows go over to the grid.
void ShowEnvironmentReport(ui::DataGrid& grid, EnvironmentReport report);

// The width of a plot's column, in twips.
inline int PlotColumnWidth(const QString& plotNumber)
{
    return 100 * int(plotNumber.size()) + 200;
}

}  // namespace kalto::reports
