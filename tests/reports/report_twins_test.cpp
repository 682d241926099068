// The environment report over plots whose numbers the eye reads alike, as
// an older file or another tool leaves them ("P1" beside "p1", "P 4" beside
// "P", braille pattern blank, "4"): a column per plot, each twin's headed by
// its place, so that no two columns name different plots alike; a number
// no twin shares heads its column as it is.
#include "reports_fixture.h"

#include "platform/ui/DataGrid.h"

#include <QSet>

namespace kalto::test {

TEST_F(ReportsTest, EnvironmentColumnsOfTwinsAreHeadedByTheirPlace)
{
    for (const QString& number : {QStringLiteral("P1"), QStringLiteral("p1"), QStringLiteral("P 4"),
                                  QStringLiteral(u"P\u28004"), QStringLiteral("P2")})
        addPlot(number, "ZA", QVariant(), "01", {{"Elevation", 820}});
    startWithAlpha();
    reports::frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    run();
    ui::DataGrid* grid = w->SSDBGrid1();
    QStringList captions;
    for (int c = 2; c < grid->columnCount(); ++c) captions << grid->column(c)->caption();
    captions.sort();
    EXPECT_EQ(captions.join(" | ").toStdString(),
              QStringList({"P 4 (Long Form, Plot 3 of 5)", "P1 (Long Form, Plot 1 of 5)", "P2",
                           QStringLiteral(u"P\u28004 (Long Form, Plot 4 of 5)"), "p1 (Long Form, Plot 2 of 5)"})
                  .join(" | ")
                  .toStdString());
    EXPECT_EQ(QSet<QString>(captions.begin(), captions.end()).size(), 5);
}

}  // namespace kalto::test
