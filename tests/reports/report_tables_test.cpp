// The rules under the crosstab, vegetation, wildlife habitat and summary
// reports: the crosstab helper, the presence value, the layer labels, the
// literals written into saved queries, and the site classification columns
// worked out on a plot table of their own.
#include "platform/db/Database.h"
#include "reports/Crosstab.h"
#include "reports/ReportTable.h"
#include "reports/SummaryReports.h"
#include "reports/VegetationReport.h"
#include "reports/WhaReports.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <iomanip>

#include <gtest/gtest.h>

namespace kalto::reports {
namespace {

QString cellText(const Crosstab& t, int row, int column)
{
    const std::optional<double> v = t.cell(row, column);
    return v ? QString::number(*v) : QStringLiteral("-");
}

TEST(Crosstab, RowsKeepTheirOrderColumnsAscendWithoutRegardToCase)
{
    Crosstab sums(Crosstab::Aggregate::Sum);
    sums.add({"C", "abc"}, "p2", 10);
    sums.add({"C", "abc"}, "P10", 5);
    sums.add({"C", "ABC"}, "p2", 7);  // the same row and column in another case
    sums.add({"A1", "xyz"}, "P1", QVariant());  // Null: an entry without value
    sums.add({"A1", "xyz"}, "p3", 4);
    EXPECT_EQ(sums.columns(), (QStringList{"P1", "P10", "p2", "p3"}));
    ASSERT_EQ(sums.rowCount(), 2);
    EXPECT_EQ(sums.rowKey(0), (QStringList{"C", "abc"}));
    EXPECT_EQ(sums.rowKey(1), (QStringList{"A1", "xyz"}));
    const QStringList expected[] = {{"-", "5", "17", "-"}, {"-", "-", "-", "4"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cellText(sums, r, c), expected[r][c]) << r << "," << c;
    EXPECT_EQ(sums.entries(0), 3);
    EXPECT_EQ(sums.entries(1), 2);
    EXPECT_EQ(*sums.rowAverage(0), 22.0 / 3);
    EXPECT_EQ(*sums.rowAverage(1), 4.0);

    Crosstab averages(Crosstab::Aggregate::Avg);
    averages.add({"3"}, "ACERMAC", 10);
    averages.add({"3"}, "ACERMAC", 20);
    averages.add({"3"}, "ALNURUB", QVariant());
    EXPECT_EQ(cellText(averages, 0, 0), "15");
    EXPECT_EQ(cellText(averages, 0, 1), "-") << "only Null values";
    EXPECT_FALSE(Crosstab(Crosstab::Aggregate::Sum).rowCount());
}

TEST(VegetationRules, PresenceRoundsHalvesToTheEvenNeighbour)
{
    const struct {
        int present, plots, expected;
    } cases[] = {{1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {7, 8, 88}, {1, 3, 33}, {2, 3, 67},
                 {0, 5, 0},  {5, 5, 100}, {1, 200, 0}, {3, 200, 2}, {1, 240, 0}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PresenceValue(c.present, c.plots), c.expected) << c.present << "/" << c.plots;
}

TEST(VegetationRules, LayerLabels)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1", "A1"}, {"2", "A2"}, {"3", "A3"}, {"4", "B1"},      {"5", "B2"},      {"6", "C"},
        {"7", "D"},  {"A", "Total A"}, {"B", "Total B"}, {"a", "Total A"}, {"8", ""}, {"", ""}, {"C", ""}};
    for (const auto& [layer, label] : cases)
        EXPECT_EQ(LayerLabel(layer), label) << layer;
}

// The vegetation report as read from a query of source rows in the order
// given: plot numbers and species written in more than one case, Null and
// text covers, a zero cover, a cell taken twice, layer codes in either case,
// unknown and Null, and sums of many digits. Each row: the cells joined by
// "|", Null as "~". The expected text was made by the crosstab reading the
// report had before it was read in one pass.
TEST(VegetationRules, ReportReadInOnePassKeepsTheCrosstabsResult)
{
    QTemporaryDir dir;
    const db::DatabasePtr db = db::Database::open(dir.filePath("veg.mdb"), true);
    db->execute("CREATE TABLE PreVegQry (PlotNumber, Cover, Species, Layer)");
    const QVariantList rows[] = {
        {"p2", 10, "ACERMAC", "6"},     {"p2", 5, "acermac", "6"},   {"p2", QVariant(), "BETUPAP", "6"},
        {"p2", "12.5", "ABIELAS", "1"}, {"P10", 0.1, "ABIELAS", "1"}, {"P10", 0.2, "ABIELAS", "1"},
        {"P10", 0, "BETUPAP", "6"},     {"P2", 3, "ZZZ", "a"},       {"P2", 4, "zzz", "A"},
        {"P10", 7, "QQQ", "x"},         {"P10", 8, QVariant(), QVariant()}, {"P1", 1.0 / 3, "ACERMAC", "6"},
        {QVariant(), 2, "ACERMAC", "6"}, {"P1", "none", "ABIELAS", "7"}, {"Äb", 9, "Ärg", "7"},
        {"äB", 1, "ärg", "7"},           {"P1", 123456789012345.0, "BIG", "5"}, {"P1", 1e15, "HUGE", "5"},
        {"P1", -0.0, "NEGZERO", "5"},    {"P1", -5, "MINUS", "5"},   {"P1", 2.5, "HALF", "5"},
        {"P10", 0.1, "TENTHS", "5"},     {"P10", 0.7, "TENTHS", "5"},
    };
    for (const QVariantList& row : rows)
        db->execute("INSERT INTO PreVegQry VALUES (?, ?, ?, ?)", row);
    const VegetationReport report = ReadVegetationReport(*db);
    QStringList lines;
    lines << QString::number(report.plots) << report.plotNumbers.join(u'|');
    for (const QVariantList& row : report.rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.toString().isNull() ? QStringLiteral("~") : cell.toString());
        lines << cells.join(u'|');
    }
    const QString expected = QString::fromUtf8(
        "5\n"
        "|P1|P10|p2|Äb\n"
        "~|~|20|8|~|~|8|~|~\n"
        "~|QQQ|20|7|~|~|7|~|~\n"
        "A1|ABIELAS|40|4.26666666666667|~|~|0.3|12.5|~\n"
        "B2|BIG|20|123456789012345|~|123456789012345|~|~|~\n"
        "~|HALF|20|2.5|~|2.5|~|~|~\n"
        "~|HUGE|20|1e+15|~|1e+15|~|~|~\n"
        "~|MINUS|0|-5|~|-5|~|~|~\n"
        "~|NEGZERO|0|0|~|0|~|~|~\n"
        "~|TENTHS|20|0.4|~|~|0.8|~|~\n"
        "C|ACERMAC|60|4.33333333333333|2|0.333333333333333|~|15|~\n"
        "~|BETUPAP|0|0|~|~|0|~|~\n"
        "D|ABIELAS|0|0|~|0|~|~|~\n"
        "~|Ärg|20|5|~|~|~|~|10\n"
        "Total A|ZZZ|20|3.5|~|~|~|7|~");
    EXPECT_EQ(lines.join(u'\n'), expected) << qPrintable(lines.join(u'\n'));
}

TEST(ReportLiterals, ValuesAreWrittenIntoViewTextsSafely)
{
    EXPECT_EQ(SqlLiteral(QVariant()), "NULL");
    EXPECT_EQ(SqlLiteral(QString("O'Brien")), "'O''Brien'");
    EXPECT_EQ(SqlLiteral(qlonglong(1234567)), "1234567");
    EXPECT_EQ(SqlLiteral(2.5), "2.5");
    const BoundClause clause{"Zone = ? AND x = 'a?b' AND SubZone = ? AND n = ?", {"Z'Z", "ab", 12}};
    EXPECT_EQ(InlineParams(clause), "Zone = 'Z''Z' AND x = 'a?b' AND SubZone = 'ab' AND n = 12");
    EXPECT_EQ(WhaFilterPart(QString()), "");
    EXPECT_EQ(WhaFilterPart(" WHERE   [Zone] ='ZZ' "), " AND   [Zone] ='ZZ' ");
}

// The site classification columns over a plot table of their own.
class DerivedColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = db::Database::open(dir.filePath("derived.mdb"), true);
        db->execute(
            "CREATE TABLE tblPlotData (PlotID INTEGER PRIMARY KEY, ProjectID INTEGER, Orlanti INTEGER, "
            "Zone TEXT, SubZone TEXT, SiteSeries TEXT, MapUnit TEXT, Ecosection TEXT, StructuralStage TEXT, "
            "SiteModifier1 TEXT, SiteModifier2 TEXT, SiteDisturbance1 TEXT)");
    }
    // The derived columns of one plot, by name.
    std::map<QString, QVariant> derive(const QVariantList& plot)
    {
        db->execute("DELETE FROM tblPlotData");
        db->execute("INSERT INTO tblPlotData (ProjectID, Orlanti, Zone, SubZone, SiteSeries, MapUnit, Ecosection, "
                    "StructuralStage, SiteModifier1, SiteModifier2, SiteDisturbance1) VALUES (7, 0, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?)",
                    plot);
        QStringList columns;
        for (const db::FieldInfo& f : db->fields("tblPlotData"))
            columns << f.name;
        const std::vector<db::Row> rows = db->query(PlotSiteSql(7, QString(), DataType::Both, columns));
        std::map<QString, QVariant> values;
        if (rows.size() != 1)
            return values;
        for (int i = 0; i < rows[0].size(); ++i)
            values[rows[0].names()[i]] = rows[0][i];
        return values;
    }
    QTemporaryDir dir;
    db::DatabasePtr db;
};

QString text(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("<Null>") : v.toString();
}

TEST_F(DerivedColumns, FollowTheRuleTable)
{
    const QVariant null;
    struct Case {
        QVariantList plot;  // Zone, SubZone, SiteSeries, MapUnit, Ecosection, StructuralStage, Mod1, Mod2, Dist1
        std::map<QString, QString> expected;
    };
    const Case cases[] = {
        {{"ZZ", "ab1", "01", "FD12", "EEE", "5", null, null, "L.a.b"},
         {{"BGC_zone", "ZZ  "}, {"BGC_subzone", "ab "}, {"BGC_Vrt", "1"}, {"BGC_PHASE", " "}, {"SITEMC_S", "FD"},
          {"STRCT_S", "5"}, {"STANDARD_EU", "EEE ZZ   ab  1    01/FD     5"}, {"DISTCLS", "L"}, {"DISSSCLS", "a"},
          {"DISSSCLS1", "b"}, {"STRCT1", "<Null>"}, {"STRCT_M", "<Null>"}, {"Stand_A", "<Null>"}}},
        {{"ZZZ", "abc1a", "02", "X", "E", "3a", "w", "z", "L"},
         {{"BGC_zone", "ZZZ "}, {"BGC_subzone", "abc"}, {"BGC_Vrt", "1"}, {"BGC_PHASE", "a"}, {"STRCT_S", "3"},
          {"STRCT1", "a"}, {"STRCT_M", "a"}, {"Stand_A", "<Null>"}, {"DISTCLS", "L"}, {"DISSSCLS", "<Null>"},
          {"DISSSCLS1", "<Null>"}, {"STANDARD_EU", "E ZZZ  abc 1 a  02/X w z 3"}}},
        // Nothing at a position of 0 or less: a one-character subzone, a "/" at the start.
        {{"ZZZZ", "m", "", "", null, "/5", null, null, "AB"},
         {{"BGC_zone", "ZZZZ"}, {"BGC_subzone", "<Null>"}, {"BGC_Vrt", "<Null>"}, {"BGC_PHASE", " "},
          {"STRCT2", "<Null>"}, {"STRCT3", "5"}, {"STRCT_M", "5"}, {"Stand_A", "<Null>"}, {"DISSSCLS", "<Null>"}}},
        {{"Z", "", null, null, null, "4b/6", null, null, null},
         {{"BGC_zone", "<Null>"}, {"BGC_PHASE", " "}, {"STRCT1", "<Null>"}, {"STRCT2", "b"}, {"STRCT3", "6"},
          {"STRCT_M", "b"}, {"Stand_A", "6"}, {"DISTCLS", "<Null>"}, {"STANDARD_EU", "       /     4"}}},
        {{"ZZ", "mk", "01", "AB", "E", "7/3", null, null, "L.x"},
         {{"BGC_subzone", "mk "}, {"BGC_Vrt", "<Null>"}, {"STRCT2", "<Null>"}, {"STRCT_M", "3"}, {"Stand_A", "<Null>"},
          {"DISSSCLS", "x"}, {"DISSSCLS1", "<Null>"}}},
    };
    for (const Case& c : cases) {
        const std::map<QString, QVariant> values = derive(c.plot);
        ASSERT_FALSE(values.empty());
        for (const auto& [column, expected] : c.expected)
            EXPECT_EQ(text(values.at(column)), expected) << column.toStdString() << " of " << c.plot[1].toString().toStdString();
    }
}

TEST_F(DerivedColumns, ComeFirstInTheirOrderThenThePlotsColumns)
{
    QStringList columns;
    for (const db::FieldInfo& f : db->fields("tblPlotData"))
        columns << f.name;
    db->execute("INSERT INTO tblPlotData (ProjectID, Orlanti, Zone) VALUES (7, 0, 'ZZ'), (8, 0, 'ZY')");
    const std::vector<db::Row> rows = db->query(PlotSiteSql(7, QString(), DataType::Both, columns));
    ASSERT_EQ(rows.size(), 1u) << "the project's plots only";
    const QStringList expected = QStringList{"DISTCLS",  "DISSSCLS", "DISSSCLS1", "STANDARD_EU", "STRCT_M",
                                             "Stand_A",  "BGC_subzone", "BGC_zone", "BGC_Vrt",  "BGC_PHASE",
                                             "SITEMC_S", "STRCT_S",  "STRCT1",    "STRCT2",      "STRCT3"} +
                                 columns;
    EXPECT_EQ(rows[0].names(), expected);
}

TEST(SummaryRules, AveragesShowThreeDecimals)
{
    EXPECT_EQ(AverageText(15), "15.000");
    EXPECT_EQ(AverageText(2.0 / 3), "0.667");
}

TEST(SummaryRules, AveragesRoundHalvesAwayFromZero)
{
    const struct {
        double average;
        const char* expected;
    } cases[] = {
        {2.0625, "2.063"},                // a tie the binary value holds exactly; even neighbour below
        {2.1875, "2.188"},
        {0.0005, "0.001"},                // just above the tie in binary
        {1.2345, "1.235"},                // just below the tie in binary
        {(2.234 + 2.235) / 2, "2.235"},   // an average that lands on a tie
        {99.9995, "100.000"},
        {12.3444999, "12.344"},
        {0.00049, "0.000"},
        {0, "0.000"},
        {-2.0625, "-2.063"},
        {-0.0001, "0.000"},
        {1234567.8915, "1234567.892"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AverageText(c.average), c.expected) << std::setprecision(17) << c.average;
}

}  // namespace
}  // namespace kalto::reports
