#pragma once
// The wildlife habitat reports: one row per rating, per observation set of
// evidence of use, or per management entry of the project's plots, each
// beside site classification columns worked out from the plot's site data.

#include "reports/ReportFilter.h"

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kalto::reports {

enum class WhaKind { Ratings, Use, Management };

inline const QString kPlotSiteQueryName = QStringLiteral("PreEUsite");
inline const QString kWoodyDebrisQueryName = QStringLiteral("CWDsummary");
inline const QString kUseSetsQueryName = QStringLiteral("UnionEU");

// A site classification column: its name and its SQLite expression over
// the plot's columns (the first twelve) or over those twelve (the three
// that combine them).
struct DerivedColumn {
    QString name;
    QString expression;
};
// The fifteen, in the order the plot site query lists them.
const std::vector<DerivedColumn>& DerivedSiteColumns();

// The filter rows' WHERE text (values written in) as the plot site query
// adds it: " AND " and the conditions; empty without a filter.
QString WhaFilterPart(const QString& where);

// The plot site query: the fifteen derived columns, then `plotColumns`
// (every column of the plot table), of the project's plots that pass the
// filter part and the data type.
QString PlotSiteSql(qint64 projectId, const QString& filterPart, DataType dataType, const QStringList& plotColumns);
const QString& WoodyDebrisSql();
const QString& UseSetsSql();

// Drops the three queries and re-creates those the kind reads. Throws db::DbError.
void CreateWhaQueries(db::Database& database, WhaKind kind, const QString& plotSiteSql);

// The kind's report query over them (44, 22 or 21 columns).
const QString& WhaReportSql(WhaKind kind);

}  // namespace kalto::reports
