// The reporting window's pure rules: the type texts, the filter clauses and
// their checks, the unit caption, the means and the plot column width.
#include "platform/ui/DataGrid.h"
#include "reports/ReportFilter.h"
#include "reports/UnitReports.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>

namespace kalto::reports {
namespace {

// The plot table's types as the template defines them.
std::optional<int> templateType(const QString& column)
{
    static const std::map<QString, int> types{
        {"zone", db::dbText},           {"subzone", db::dbText},   {"siteseries", db::dbText},
        {"elevation", db::dbInteger},   {"date", db::dbDate},      {"sitesurveyor", db::dbText},
        {"mesoslopeposition", db::dbText}, {"wildlifehabitatsurveyor", db::dbText}, {"sitenotes", db::dbMemo}};
    const auto found = types.find(column.toLower());
    return found == types.end() ? std::nullopt : std::optional<int>(found->second);
}

FilterRows rowsOf(std::initializer_list<FilterRow> given)
{
    FilterRows rows;
    int i = 0;
    for (const FilterRow& row : given)
        rows[size_t(i++)] = row;
    return rows;
}

TEST(ReportRules, FieldTypeNamesEachTypeCode)
{
    const std::pair<int, const char*> cases[] = {{1, "NUMBER"}, {2, "NUMBER"}, {3, "NUMBER"}, {4, "NUMBER"},
                                                 {5, "NUMBER"}, {6, "NUMBER"}, {7, "NUMBER"}, {11, "NUMBER"},
                                                 {8, "dbDate"}, {10, "dbText"}, {12, "dbMemo"}, {15, "dbGUID"},
                                                 {0, ""},       {9, ""},       {13, ""}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(FieldType(code), QString::fromLatin1(text)) << code;
}

TEST(ReportRules, BuildersWriteEachRowAsTheDatabaseComparesIt)
{
    struct Case {
        const char* what;
        FilterRows rows;
        const char* where;
        const char* have;
    };
    const Case cases[] = {
        {"no row", rowsOf({}), "", ""},
        {"text and number rows around an empty one",
         rowsOf({{"Zone", "=", "AB"}, {}, {"Elevation", ">", "500"}}),
         " WHERE   [Zone] ='AB' AND [Elevation] > 500 ", " HAVING   [Zone] ='AB' "},
        {"the unit columns go into both", rowsOf({{"SubZone", "<>", "b"}, {"SiteSeries", "=", "01"}}),
         " WHERE   [SubZone] <>'b' AND [SiteSeries] ='01' ", " HAVING   [SubZone] <>'b' AND [SiteSeries] ='01' "},
        {"the wildlife list's Subzone only into WHERE", rowsOf({{"Subzone", "=", "b"}}), " WHERE   [Subzone] ='b' ", ""},
        {"a quote is doubled", rowsOf({{"SiteSurveyor", "=", "O'Brien"}}), " WHERE   [SiteSurveyor] ='O''Brien' ", ""},
        {"a date as stored", rowsOf({{"Date", "=", "03/04/2021"}}), " WHERE   [Date] ='2021-03-04' ", ""},
        {"a listed name for another column", rowsOf({{"SlopePosition", "=", "MD"}}),
         " WHERE   [MesoSlopePosition] ='MD' ", ""},
        {"vegetation columns", rowsOf({{"Layer", "=", "6"}, {"Cover", ">=", "5"}}),
         " WHERE   [Layer] ='6' AND [Cover] >= 5 ", ""},
        {"letters for a number stay a harmless text", rowsOf({{"Elevation", ">", "1 OR 1=1"}}),
         " WHERE   [Elevation] >'1 OR 1=1' ", ""},
        {"a long text column is quoted too", rowsOf({{"SiteNotes", "=", "x"}}), " WHERE   [SiteNotes] ='x' ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuildWhere(c.rows, templateType), QString::fromLatin1(c.where));
        EXPECT_EQ(BuildHave(c.rows, templateType), QString::fromLatin1(c.have));
    }

    const BoundClause bound =
        BuildBoundWhere(rowsOf({{"Zone", "=", "O'B"}, {"Elevation", ">", "500"}, {"Date", "<", "3/4/2021"}}), templateType);
    EXPECT_EQ(bound.text, " WHERE   [Zone] =? AND [Elevation] > ? AND [Date] <? ");
    EXPECT_EQ(bound.params, (QVariantList{QStringLiteral("O'B"), qlonglong(500), QStringLiteral("2021-03-04")}));
}

TEST(ReportRules, RowsThatCannotRunAreNamed)
{
    const QStringList listed = EnvironmentFilterNames();
    struct Case {
        FilterRows rows;
        const char* message;
    };
    const Case cases[] = {
        {rowsOf({{"Zone", "=", "AB"}, {}, {"Elevation", "", ""}}),
         "Filter row 3: please choose an operator and a value, or clear the variable."},
        {rowsOf({{"Zone", "=", ""}}), "Filter row 1: please choose an operator and a value, or clear the variable."},
        {rowsOf({{"Zone", "=", "AB"}, {"Zonee", "=", "AB"}}),
         "Filter row 2: please choose a variable from its list, or clear it."},
        {rowsOf({{"Layer", "=", "6"}}), "Filter row 1: please choose a variable from its list, or clear it."},
        {rowsOf({{"Zone", "LIKE", "A%"}}), "Filter row 1: please choose an operator from its list."},
        {rowsOf({{"Elevation", ">", "high"}}), "Filter row 1: Elevation holds numbers; please give a number as its value."},
        {rowsOf({{"Date", "=", "31/12/2021"}}), "Filter row 1: Date holds dates; please give its value as mm/dd/yyyy."},
        {rowsOf({{"Aspect", "=", "5"}}), "Filter row 1: the plots of this database have no Aspect."},
    };
    for (const Case& c : cases) {
        const std::optional<FilterProblem> problem = CheckFilterRows(c.rows, listed, templateType);
        ASSERT_TRUE(problem) << c.message;
        EXPECT_EQ(problem->message, QString::fromLatin1(c.message));
    }
    EXPECT_FALSE(CheckFilterRows(rowsOf({{"Zone", "=", "AB"}, {}, {"Elevation", "<=", " 12.5"}}), listed, templateType));

    // Rows above a picked one must be complete.
    EXPECT_EQ(CheckRowsAbove(rowsOf({{}, {"Zone", "", ""}}), 1, listed, templateType)->message,
              "Please fill in filter row 1 (a variable, an operator and a value) before choosing a variable in row 2.");
    EXPECT_FALSE(CheckRowsAbove(rowsOf({{"Zone", "=", "AB"}, {"Elevation", "", ""}}), 1, listed, templateType));
}

TEST(ReportRules, VariableListsHoldTheirNames)
{
    EXPECT_EQ(EnvironmentFilterNames().size(), 63);
    EXPECT_EQ(EnvironmentFilterNames().first(), "Zone");
    EXPECT_EQ(EnvironmentFilterNames().last(), "PhotoFrameNumNext");
    EXPECT_EQ(VegetationFilterNames().size(), 66);
    EXPECT_EQ(VegetationFilterNames().mid(63), (QStringList{"Layer", "Species", "Cover"}));
    EXPECT_EQ(WhaFilterNames(), (QStringList{"Zone", "Subzone", "SiteSeries", "WildlifeHabitatSurveyor"}));
    EXPECT_EQ(FilterOperators(), (QStringList{"=", "<", ">", "<=", ">=", "<>"}));
}

TEST(ReportRules, UnitCaptionJoinsTheUnitWithNullAsEmpty)
{
    const QVariant null;
    const auto s = [](const char* text) { return QVariant(QString::fromLatin1(text)); };
    EXPECT_EQ(UnitCaption(s("ZA"), null, s("01")), "ZA/01");
    EXPECT_EQ(UnitCaption(s("ZB"), s("c"), null), "ZBc");
    EXPECT_EQ(UnitCaption(s("ZA"), s(""), s("")), "ZA");
    EXPECT_EQ(UnitCaption(null, null, null), "");
    EXPECT_EQ(UnitCaption(null, null, s("01")), "/01");
}

TEST(ReportRules, MeanIsTheSumOverTheValuesAboveZero)
{
    struct Case {
        QVariantList values;
        const char* mean;  // as the "0.00" column shows it
    };
    const Case cases[] = {
        {{0, 10, 20}, "15.00"},
        {{0, 0, QVariant()}, ""},
        {{QVariant(), QVariant()}, ""},
        {{QStringLiteral("NP"), QStringLiteral("10")}, "10.00"},
        {{12.5, QStringLiteral(" 7.5 ")}, "10.00"},
        {{-5, 10}, "5.00"},
        {{-20, 10}, ""},
    };
    for (const Case& c : cases) {
        FieldMean mean;
        for (const QVariant& v : c.values)
            mean.add(v);
        EXPECT_EQ(ui::formatNumber(mean.text(), QStringLiteral("0.00")), QString::fromLatin1(c.mean)) << c.mean;
    }
    EXPECT_EQ(EnvironmentMeanFields().size(), 17);
}

TEST(ReportRules, PlotColumnIsAHundredTwipsACharacterAndTwoHundredMore)
{
    EXPECT_EQ(PlotColumnWidth(QStringLiteral("P12345")), 800);
    EXPECT_EQ(PlotColumnWidth(QStringLiteral("P1")), 400);
}

}  // namespace
}  // namespace kalto::reports
