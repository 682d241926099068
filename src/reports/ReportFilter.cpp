/*
 * Checks the filter rows and turns them into SQL, with the values either written in or bound as
 * parameters. A variable is resolved to a column and a type text, the criteria text is read
 * according to that type, and one condition is appended to the clause. The checks use the same
 * resolving and reading, so both sides must be given the same column lookup to agree. The criteria
 * list of a row comes from a query narrowed by the conditions of the rows above it. No query runs
 * here, and no state is kept between calls.
 */
#include "reports/ReportFilter.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace kalto::reports {

namespace {

const QString kNumber = QStringLiteral("NUMBER");
const QString kDate = QStringLiteral("dbDate");
const QString kText = QStringLiteral("dbText");

// Listed names that are no columns of the plot table, and the columns the
// environment report shows in their place.
struct Alias {
    const char* name;
    const char* column;
};
constexpr Alias kAliases[] = {
    {"SlopePosition", "MesoSlopePosition"},  {"SurfaceShape", "SurfaceTopography"},
    {"SurficialTerrain", "TerrainSurficial"}, {"UnderlyingTerrain", "TerrainUnderlying"},
    {"PhotoFrameNumNext", "PhotoFrameNum"},
};

QString rowName(int row)
{
    return QStringLiteral("Filter row %1").arg(row + 1);
}

// A number as typed: digits with an optional point and exponent, nothing else.
bool readsAsNumber(const QString& text, double* value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    if (value)
        *value = d;
    return true;
}

QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// One row's condition: values written in, or bound.
void appendCondition(BoundClause& clause, const FilterRow& row, const ColumnTypeLookup& lookup, bool bound)
{
    // A variable that does not resolve keeps its own name between the brackets, and its empty type
    // text makes the value count as text.
    const std::optional<FilterColumn> resolved = ResolveFilterColumn(row.variable, lookup);
    const QString column = resolved ? resolved->column : row.variable;
    const QString typeText = resolved ? resolved->typeText : QString();
    QString text = u'[' + column + QStringLiteral("] ") + row.op;
    const std::optional<QVariant> value = FilterValue(row.criteria, typeText);
    const bool number = value && typeText == kNumber;
    if (bound) {
        // The placeholder keeps the spacing of the written form: "[Elevation] >= ?" for a number
        // column, "[Zone] =?" for a text column.
        text += number ? QStringLiteral(" ?") : QStringLiteral("?");
        clause.params << (value ? *value : QVariant(row.criteria));
    } else if (number) {
        // The number is written as typed, apart from outer blanks, so "5.0" stays "5.0" here while
        // the bound form passes the integer 5.
        text += u' ' + row.criteria.trimmed();
    } else {
        text += quoted(value ? value->toString() : row.criteria);
    }
    clause.text += text;
}

// The shared loop behind the four public clause builders: `bound` chooses placeholders over
// written values, `haveOnly` restricts the rows to the unit columns, and `keyword` opens the
// clause.
BoundClause build(const FilterRows& rows, const ColumnTypeLookup& lookup, bool bound, bool haveOnly,
                  const QString& keyword)
{
    static const QStringList unitColumns{QStringLiteral("Zone"), QStringLiteral("SubZone"), QStringLiteral("SiteSeries")};
    BoundClause clause;
    for (const FilterRow& row : rows) {
        if (!row.counts() || (haveOnly && !unitColumns.contains(row.variable)))
            continue;
        // The keyword goes before the first row that contributes, not before row 0, since earlier
        // rows may be skipped. With Zone as text and Elevation as a number, the rows Zone = ICH
        // and Elevation >= 500 give " WHERE   [Zone] ='ICH' AND [Elevation] >= 500 ".
        clause.text += clause.text.isEmpty() ? keyword : QStringLiteral(" AND ");
        appendCondition(clause, row, lookup, bound);
    }
    if (!clause.text.isEmpty())
        clause.text += u' ';
    return clause;
}

const QString kWhere = QStringLiteral(" WHERE   ");

const QString kHaving = QStringLiteral(" HAVING   ");

// Tests one counting row and reports the first thing wrong with it. The order matters: the type of
// the value can be judged only once the column has been found.
std::optional<FilterProblem> checkRow(const FilterRows& rows, int i, const QStringList& variables,
                                      const ColumnTypeLookup& lookup)
{
    const FilterRow& row = rows[size_t(i)];
    const auto problem = [i](const QString& text) { return FilterProblem{i, rowName(i) + QStringLiteral(": ") + text}; };
    // The comparison is exact, including case, so the row must hold the name just as its list
    // spells it.
    if (!variables.contains(row.variable))
        return problem(QStringLiteral("please choose a variable from its list, or clear it."));
    const std::optional<FilterColumn> column = ResolveFilterColumn(row.variable, lookup);
    if (!column)
        return problem(QStringLiteral("the plots of this database have no %1.").arg(row.variable));
    if (row.op.isEmpty() || row.criteria.isEmpty())
        return problem(QStringLiteral("please choose an operator and a value, or clear the variable."));
    // The operator becomes part of the SQL text even in the bound form, so only the listed ones
    // may pass.
    if (!FilterOperators().contains(row.op))
        return problem(QStringLiteral("please choose an operator from its list."));
    if (!FilterValue(row.criteria, column->typeText)) {
        if (column->typeText == kNumber)
            return problem(QStringLiteral("%1 holds numbers; please give a number as its value.").arg(row.variable));
        // Reading a value fails only for number and date columns, so a column that is not a number
        // must be a date here.
        return problem(QStringLiteral("%1 holds dates; please give its value as mm/dd/yyyy.").arg(row.variable));
    }
    return std::nullopt;
}

}  // namespace

const QStringList& EnvironmentFilterNames()
{
    static const QStringList names{
        "Zone", "SubZone", "SiteSeries", "StructuralStage", "MapUnit", "Elevation", "SlopeGradient", "Aspect",
        "SlopePosition", "SurfaceShape", "MoistureRegime", "NutrientRegime", "SurficialTerrain", "UnderlyingTerrain",
        "BedrockGeology", "BedrockGeology2", "BedrockGeology3", "CoarseFragLith", "CoarseFragLith2", "CoarseFragLith3",
        "SoilClassGroup", "SoilClassSubGroup", "RootZoneParticleSize", "SoilDrainage", "HumusForm", "RootingDepth",
        "SeepageDepth", "RootRestrictingType", "RootRestrictingDepth", "Exposure", "SuccessionalStatus",
        "SiteDisturbance1", "SiteDisturbance2", "SiteDisturbance3", "SubstrateDecWood", "SubstrateBedrock",
        "SubstrateRocks", "SubstrateMineralSoil", "SubstrateOrganicMatter", "SubstrateWater", "StrataCoverHerb",
        "StrataCoverMoss", "StrataCoverShrub", "StrataCoverTree", "Date", "Location", "NtsMapSheet", "SiteSurveyor",
        "Ecosection", "LatitudeDegree", "LatitudeMinute", "LatitudeSecond", "LongitudeDegree", "LongitudeMinute",
        "LongitudeSecond", "UTMZone", "UTMNorthing", "UTMEasting", "AirPhotoNum", "Xcoord", "Ycoord", "PhotoRollNum",
        "PhotoFrameNumNext"};
    return names;
}

const QStringList& VegetationFilterNames()
{
    // Built from the environment list, so a name added there is offered here too, ahead of the
    // three vegetation names.
    static const QStringList names =
        EnvironmentFilterNames() + QStringList{QStringLiteral("Layer"), QStringLiteral("Species"), QStringLiteral("Cover")};
    return names;
}

const QStringList& WhaFilterNames()
{
    static const QStringList names{"Zone", "Subzone", "SiteSeries", "WildlifeHabitatSurveyor"};
    return names;
}

const QString& VegetationSource()
{
    static const QString source = QStringLiteral(
        "FROM (tblPlotData INNER JOIN tblVegLayer ON tblPlotData.PlotID = tblVegLayer.PlotID) INNER JOIN tblVegSpecies "
        "ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID ");
    return source;
}

const QStringList& FilterOperators()
{
    static const QStringList operators{"=", "<", ">", "<=", ">=", "<>"};
    return operators;
}

QString FieldType(int typeCode)
{
    switch (typeCode) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 11:
        return kNumber;
    case 8:
        return kDate;
    case 10:
        return kText;
    case 12:
        return QStringLiteral("dbMemo");
    case 15:
        return QStringLiteral("dbGUID");
    default:
        // The column still resolves with this empty type text, and its criteria are then handled
        // as plain text.
        return QString();
    }
}

bool IsVegetationVariable(const QString& variable)
{
    return variable == u"Layer" || variable == u"Species" || variable == u"Cover";
}

std::optional<FilterColumn> ResolveFilterColumn(const QString& variable, const ColumnTypeLookup& lookup)
{
    // The vegetation names are answered before the lookup, which knows only the plot table.
    if (variable == u"Layer" || variable == u"Species")
        return FilterColumn{variable, kText, true};
    if (variable == u"Cover")
        return FilterColumn{variable, kNumber, true};
    // From here on the alias's column is used, both for the lookup and in the SQL: "SlopePosition"
    // is looked up as "MesoSlopePosition". Messages to the user still name the variable as chosen.
    QString column = variable;
    for (const Alias& alias : kAliases)
        if (variable == QLatin1String(alias.name))
            column = QString::fromLatin1(alias.column);
    // An empty lookup function counts as having no such column; calling it would throw.
    const std::optional<int> type = lookup ? lookup(column) : std::nullopt;
    if (!type)
        return std::nullopt;
    return FilterColumn{column, FieldType(*type), false};
}

std::optional<QVariant> FilterValue(const QString& criteria, const QString& typeText)
{
    if (typeText == kNumber) {
        double d = 0;
        if (!readsAsNumber(criteria.trimmed(), &d))
            return std::nullopt;
        // Whole numbers are passed as integers, so "500.0" becomes 500 while "2.5" stays a double.
        // The limit lies just below 2^53 (about 9.007e15), up to which a double holds every
        // integer exactly, and it keeps the cast within range.
        if (d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QVariant(qlonglong(d));
        return QVariant(d);
    }
    if (typeText == kDate) {
        const std::optional<QString> iso = db::toIsoDate(QVariant(criteria));
        if (!iso)
            return std::nullopt;
        // The date stays a string. ISO dates with four-digit years sort as text in date order, so
        // "<" and ">" work on them as well as "=".
        return QVariant(*iso);
    }
    // Text, and the kinds the engine keeps as text.
    return QVariant(criteria);
}

std::optional<FilterProblem> CheckFilterRows(const FilterRows& rows, const QStringList& variables,
                                             const ColumnTypeLookup& lookup)
{
    // Empty rows are passed over, so gaps are allowed: rows 1 and 3 may be filled in with row 2
    // left blank.
    for (int i = 0; i < kFilterRowCount; ++i)
        if (rows[size_t(i)].counts())
            if (std::optional<FilterProblem> problem = checkRow(rows, i, variables, lookup))
                return problem;
    return std::nullopt;
}

std::optional<FilterProblem> CheckRowsAbove(const FilterRows& rows, int row, const QStringList& variables,
                                            const ColumnTypeLookup& lookup)
{
    // Unlike the check of all rows, this one refuses a gap. For `row` = 2 it tests rows 0 and 1,
    // and an empty first row gives a message about filter row 1 and row 3, as users count from 1.
    // For `row` = 0 there is nothing to test.
    for (int i = 0; i < row && i < kFilterRowCount; ++i) {
        if (!rows[size_t(i)].counts())
            return FilterProblem{i, QStringLiteral("Please fill in filter row %1 (a variable, an operator and a value) "
                                                   "before choosing a variable in row %2.")
                                        .arg(i + 1)
                                        .arg(row + 1)};
        if (std::optional<FilterProblem> problem = checkRow(rows, i, variables, lookup))
            return problem;
    }
    return std::nullopt;
}

QString BuildWhere(const FilterRows& rows, const ColumnTypeLookup& lookup)
{
    return build(rows, lookup, false, false, kWhere).text;
}

QString BuildHave(const FilterRows& rows, const ColumnTypeLookup& lookup)
{
    return build(rows, lookup, false, true, kHaving).text;
}

BoundClause BuildBoundWhere(const FilterRows& rows, const ColumnTypeLookup& lookup)
{
    return build(rows, lookup, true, false, kWhere);
}

BoundClause BuildBoundHave(const FilterRows& rows, const ColumnTypeLookup& lookup)
{
    return build(rows, lookup, true, true, kHaving);
}

// Adds neither a keyword nor a closing blank, because the criteria query puts its own " AND "
// before this text and " ORDER BY " after it. An `upTo` of 0 gives an empty clause, and one above
// the row count is cut to it.
BoundClause BoundConditions(const FilterRows& rows, int upTo, const ColumnTypeLookup& lookup)
{
    BoundClause clause;
    for (int i = 0; i < upTo && i < kFilterRowCount; ++i) {
        const FilterRow& row = rows[size_t(i)];
        if (!row.counts())
            continue;
        if (!clause.text.isEmpty())
            clause.text += QStringLiteral(" AND ");
        appendCondition(clause, row, lookup, true);
    }
    return clause;
}

bool NamesVegetation(const FilterRows& rows, int upTo)
{
    // Empty rows need no test of their own, since an empty variable matches none of the vegetation
    // names.
    for (int i = 0; i < upTo && i < kFilterRowCount; ++i)
        if (IsVegetationVariable(rows[size_t(i)].variable))
            return true;
    return false;
}

// The text starts with " AND ", so it can only follow a condition that is already in the WHERE
// clause.
QString DataTypeCondition(DataType type)
{
    switch (type) {
    case DataType::LongForm:
        return QStringLiteral(" AND tblPlotData.Orlanti = 0");
    case DataType::Orlanti:
        return QStringLiteral(" AND tblPlotData.Orlanti <> 0");
    // None is treated like Both: the plots are not narrowed.
    default:
        return QString();
    }
}

BoundClause CriteriaQuery(const FilterColumn& column, bool rowsAboveNameVegetation, const BoundClause& above,
                          qint64 projectId, DataType dataType)
{
    const QString name = u'[' + column.column + u']';
    BoundClause query;
    // DISTINCT matters most with the join, where a plot comes back once for each of its species
    // rows. Either the variable itself or a row above is enough to bring the join in, since the
    // conditions above refer to its columns.
    query.text = QStringLiteral("SELECT DISTINCT ") + name + u' ' +
                 (column.vegetation || rowsAboveNameVegetation ? VegetationSource() : QStringLiteral("FROM tblPlotData ")) +
                 QStringLiteral("WHERE ") + name + QStringLiteral(" Is Not Null AND tblPlotData.ProjectID = ?") +
                 DataTypeCondition(dataType);
    query.params << projectId;
    if (!above.isEmpty()) {
        query.text += QStringLiteral(" AND ") + above.text;
        // Parameters are matched by position: the project's "?" stands first in the text, so its
        // ID must come before the values of the rows above.
        query.params << above.params;
    }
    query.text += QStringLiteral(" ORDER BY ") + name;
    return query;
}

QString ShownValue(const QVariant& value, bool isDate)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isDate) {
        const QString iso = value.toString();
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
        // Midnight counts as no time: "2001-05-03T00:00:00" shows as "05/03/2001", but
        // "2001-05-03T14:30:00" shows as "05/03/2001 14:30:00".
        if (dt.isValid() && dt.time() != QTime(0, 0))
            return dt.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        // When the whole text does not read as a date and time, its first ten characters are tried
        // as a date. If that fails too, the stored text is shown unchanged, so an odd value stays
        // visible.
        const QDate d = dt.isValid() ? dt.date() : QDate::fromString(iso.left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : iso;
    }
    return value.toString();
}

}  // namespace kalto::reports
