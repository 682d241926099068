#pragma once
// What the wildlife habitat and summary reports share: a query result read
// into compact cells of text, the grid given them whole, and the saved
// queries they re-create. A saved query is a TEMP view on the open
// connection, so a report writes nothing into the user's file and runs on
// a read-only database; a view takes no bound parameters, so its values are
// written into its text as literals.

#include "reports/ReportFilter.h"

#include "platform/db/Database.h"
#include "platform/ui/CellStore.h"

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
// break inside a value stays in it. The cells are held compactly, each
// distinct text of a column once, and go over to the grid as they are.
struct ReportTable {
    QStringList columns;
    ui::CellStore cells;
    bool isEmpty() const { return cells.isEmpty(); }
    int rowCount() const { return cells.rowCount(); }
};
// A value's text in a report row.
QString ReportValue(const QVariant& value);
// The result of the statement, read straight from the database into the
// table's cells. Throws db::DbError.
ReportTable ReadReport(db::Database& database, const QString& sql, const QVariantList& params = {});

// Replaces the grid's columns by the table's (each `twipsPerCharacter`
// wide per character of its name, at least `minimumWidth`) and its rows by
// the table's, which the table hands over; `progress` hears the last row's
// index once they are in.
void ShowReportTable(ui::DataGrid& grid, ReportTable& table, int twipsPerCharacter, int minimumWidth,
                     const std::function<void(int row)>& progress = {});

}  // namespace kalto::reports
