#pragma once
// The five filter rows of the reporting window as SQL: which variables each
// report offers, the type text of a column, the checks a row must pass
// before any query runs, and the WHERE and HAVING clauses built from the
// rows. Pure functions over the rows' texts and a lookup of the plot table's
// column types, so that they can be tested on their own.
//
// A row counts when its variable is not empty. Its condition is
//   [Column] <operator>'<text>'     a text column (quotes doubled)
//   [Column] <operator>'yyyy-mm-dd' a date column: the stored ISO form,
//                                   whatever the machine's locale
//   [Column] <operator> <number>    a number column
// joined by " AND " after " WHERE   " (or " HAVING   "), with one closing
// blank. The bound form has the same shape with "?" in place of each value.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>

namespace kalto::reports {

inline constexpr int kFilterRowCount = 5;

struct FilterRow {
    QString variable;
    QString op;
    QString criteria;
    bool counts() const { return !variable.isEmpty(); }
};
using FilterRows = std::array<FilterRow, kFilterRowCount>;

// The variable lists of the report kinds, in list order.
const QStringList& EnvironmentFilterNames();  // 63 names
const QStringList& VegetationFilterNames();   // the 63, then "Layer", "Species", "Cover"
const QStringList& WhaFilterNames();          // "Zone", "Subzone", "SiteSeries", "WildlifeHabitatSurveyor"
// The six operators of every operator list.
const QStringList& FilterOperators();

// The type text of an engine type code: "NUMBER", "dbDate", "dbText",
// "dbMemo", "dbGUID", or empty for any other code.
QString FieldType(int typeCode);

// The type code of a column of the plot table; none when it has no such column.
using ColumnTypeLookup = std::function<std::optional<int>(const QString& column)>;

// How a variable is written into SQL: its column and its type text. Five
// listed names stand for the columns the environment report shows
// ("SlopePosition" for MesoSlopePosition ...); "Layer" and "Species" are
// text and "Cover" a number of the vegetation tables. None when the plot
// table has no such column.
struct FilterColumn {
    QString column;    // as written between the brackets
    QString typeText;  // FieldType of the column
    bool vegetation = false;  // a column of the vegetation layer or species table
};
std::optional<FilterColumn> ResolveFilterColumn(const QString& variable, const ColumnTypeLookup& lookup);

// The plots joined with their layers and species ("FROM ... ").
const QString& VegetationSource();

// Whether the variable names a column of the vegetation tables.
bool IsVegetationVariable(const QString& variable);

// The criteria as the database compares it: a number for a number column,
// the ISO date for a date column, the text itself otherwise; none when it
// does not read as its column's type.
std::optional<QVariant> FilterValue(const QString& criteria, const QString& typeText);

// The first counting row (from 0) that cannot be run, with a message that
// names it ("Filter row 3: ..."); none when every counting row can be run.
// `variables` is the row's variable list.
struct FilterProblem {
    int row = -1;
    QString message;
};
std::optional<FilterProblem> CheckFilterRows(const FilterRows& rows, const QStringList& variables,
                                             const ColumnTypeLookup& lookup);
// Before the criteria of row `row` are listed: every row above it must be
// complete, since their conditions narrow the list.
std::optional<FilterProblem> CheckRowsAbove(const FilterRows& rows, int row, const QStringList& variables,
                                            const ColumnTypeLookup& lookup);

// The clause texts, with every value written in (quotes doubled). Empty when
// no row contributes. Meant for rows that passed CheckFilterRows; a value
// that does not read as its column's type is written as quoted text.
QString BuildWhere(const FilterRows& rows, const ColumnTypeLookup& lookup);
// Only the rows whose variable is exactly "Zone", "SubZone" or "SiteSeries".
QString BuildHave(const FilterRows& rows, const ColumnTypeLookup& lookup);

// The same clauses with "?" for each value, and the values in order.
struct BoundClause {
    QString text;
    QVariantList params;
    bool isEmpty() const { return text.isEmpty(); }
};
BoundClause BuildBoundWhere(const FilterRows& rows, const ColumnTypeLookup& lookup);
BoundClause BuildBoundHave(const FilterRows& rows, const ColumnTypeLookup& lookup);
// The conditions of the counting rows 0 to `upTo` - 1, joined by " AND "
// (no keyword); for narrowing a criteria list by the rows above.
BoundClause BoundConditions(const FilterRows& rows, int upTo, const ColumnTypeLookup& lookup);
// Whether any counting row names a column of the vegetation tables.
bool NamesVegetation(const FilterRows& rows, int upTo = kFilterRowCount);

// The data type of step 2.
enum class DataType { None, LongForm, Orlanti, Both };
// The condition that narrows the plots to the data type (" AND Orlanti = 0"
// for full plots, " AND Orlanti <> 0" for ground inspection plots), empty
// for both kinds.
QString DataTypeCondition(DataType type);

// The criteria list of a variable: its distinct values that are not Null,
// ascending, of the project's plots of the data type that the conditions of
// the rows above admit. The vegetation tables join in when the variable or
// a row above names one of their columns.
BoundClause CriteriaQuery(const FilterColumn& column, bool rowsAboveNameVegetation, const BoundClause& above,
                          qint64 projectId, DataType dataType);

// A value as a criteria list and a report show it: dates "mm/dd/yyyy" (with
// the time when there is one), numbers with a point.
QString ShownValue(const QVariant& value, bool isDate);

}  // namespace kalto::reports
