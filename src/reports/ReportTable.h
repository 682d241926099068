#pragma once
// What the wildlife habitat and summary reports share: a query result read
// as rows of TAB-separated texts, the grid filled from it, and the saved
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

// A result: the field names and one text per row, each value in its
// default text form (Null gives nothing) followed by a TAB.
struct ReportTable {
    QStringList columns;
    QStringList rows;
    bool isEmpty() const { return rows.isEmpty(); }
};
// A value's text in a report row.
QString ReportValue(const QVariant& value);
// Throws db::DbError.
ReportTable ReadReport(db::Database& database, const QString& sql, const QVariantList& params = {});

// Replaces the grid's columns by the table's (each `twipsPerCharacter`
// wide per character of its name, at least `minimumWidth`) and adds its
// rows; `progress` hears each row's index (from 0).
void ShowReportTable(ui::DataGrid& grid, const ReportTable& table, int twipsPerCharacter, int minimumWidth,
                     const std::function<void(int row)>& progress = {});

}  // namespace kalto::reports
