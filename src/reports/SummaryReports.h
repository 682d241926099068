#pragma once
// The six summary reports over the open project's plots and vegetation
// species: each one fixed query, read as a report table.

#include "reports/ReportFilter.h"
#include "reports/ReportTable.h"

#include "platform/db/Database.h"

#include <QString>

namespace kalto::reports {

inline const QString kLifeformQueryName = QStringLiteral("Myqry");

// Rewrites QELUnit of every plot of the database, of every project and
// both kinds, in one statement: zone, subzone, then "/" and the site series
// when there is one; a Null part adds nothing. Throws db::DbError.
void RewriteQelUnits(db::Database& database);

// "Plots per QEL Zone": ProjectName, QELUnit, PlotNumber_Count.
BoundClause PlotsPerQelQuery(qint64 projectId);
// "Group PlotNumber Species Avg Cover": PlotNumber, Species, Lifeform,
// LatinName, CommonName, AvgOfCover (the average; ReadSummary shows "15.000").
BoundClause PlotNumberSpeciesQuery(qint64 projectId);
// "Group QEL Species Avg Cover": QELUnit1 (zone and subzone), then as above.
BoundClause QelSpeciesQuery(qint64 projectId);
// "All Species": Species, Lifeform, LatinName, CommonName by species code.
BoundClause AllSpeciesQuery(qint64 projectId);
// "QEL PlotNumber Layer Species Cover": every species row of the project
// with its attributes; codes missing from the species list stay.
BoundClause QelPlotLayerSpeciesQuery(qint64 projectId);

// The text of MyQry: life form, species and cover of the project's species
// rows whose code is in the species list.
QString LifeformQuerySql(qint64 projectId);
// "Group Lifeform Species Avg Cover" from MyQry as it stands: a row per
// life form, "Lifeform", "Total Of Species" (its species rows), then a
// column per species code holding the species' average cover in its own
// life form's row. Throws db::DbError.
ReportTable ReadLifeformCrosstab(db::Database& database);

// An average as the summaries show it: three decimals and a point, a half
// of the last decimal (in the value's 15 significant digits) rounded away
// from zero.
QString AverageText(double average);

// A summary's query read as a report table, its AvgOfCover shown by
// AverageText. Throws db::DbError.
ReportTable ReadSummary(db::Database& database, const BoundClause& query);

}  // namespace kalto::reports
