#pragma once
// What the wildlife habitat and summary reports share: a query result read
// as rows of texts, the grid filled from it cell by cell, and the saved
// queries they re-create. A saved query is a TEMP view on the open
// connection, so a report writes nothing into the user's file and runs on
// a read-only database; a view takes no bound parameters, so its values are
// written into its text as literals.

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

// A value as an SQL literal: quoted text with its quotes doubled, a number
// in digits, NULL for Null.
QString SqlLiteral(const QVariant& value);
// The clause with every "?" outside quotes replaced by its value's literal.
QString InlineParams(const BoundClause& clause);

// Drops the query of that name wherever it is and makes it anew as a TEMP view.
void RecreateTempQuery(db::Database& database, const QString& name, const QString& selectSql);

// A result: the field names and the rows, each value in its default text
// form (Null gives nothing) in a cell of its own, so that a TAB or a line
// break inside a value stays in it.
using ReportRow = QVariantList;
struct ReportTable {
    QStringList columns;
    std::vector<ReportRow> rows;
    bool isEmpty() const { return rows.empty(); }
};
// A value's text in a report row.
QString ReportValue(const QVariant& value);
// The values of the database's rows released as they are read over, so that
// a large result is held once. Throws db::DbError.
ReportTable ReadReport(db::Database& database, const QString& sql, const QVariantList& params = {});

// Adds the rows to the grid cell by cell, handing each over (the table is
// left without them).
void AddReportRows(ui::DataGrid& grid, std::vector<ReportRow>& rows,
                   const std::function<void(int row)>& progress = {});

// Replaces the grid's columns by the table's (each `twipsPerCharacter`
// wide per character of its name, at least `minimumWidth`) and adds its
// rows, which the table hands over; `progress` hears each row's index
// (from 0).
void ShowReportTable(ui::DataGrid& grid, ReportTable& table, int twipsPerCharacter, int minimumWidth,
                     const std::function<void(int row)>& progress = {});

}  // namespace kalto::reports
