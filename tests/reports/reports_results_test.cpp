// The reports that fill the reporting window's grid from their own queries,
// driven as a user runs them: the vegetation crosstab of a unit, the three
// wildlife habitat reports and the six summaries, on a writable and on a
// read-only database.
#include "reports_fixture.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "shell/MdiForm.h"
#include "support/PrintedWords.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace kalto::test {
namespace {

using reports::frmReportsA;

// Reads the results grid back as captions, cells and widths, so that a test compares what the user
// sees. Each test stores its plots first, then starts the program and opens the window, because
// the fixture's rows have to be in the file before "Alpha" is opened.
class ReportResults : public ReportsTest {
protected:
    // Finds the column by its caption and returns its width. A caption that is not in the grid
    // gives -1, which no expected width equals, so a renamed or missing column fails the
    // comparison instead of being used as an index.
    int width(const QString& caption) const
    {
        const int c = int(gridColumns().indexOf(caption));
        return c < 0 ? -1 : window()->SSDBGrid1()->column(c)->width();
    }
    // Walks the columns in grid order, so position n here belongs to entry n of gridColumns(), and
    // an empty cell keeps its place as an empty string.
    QStringList row(int r) const
    {
        QStringList cells;
        ui::DataGrid* grid = window()->SSDBGrid1();
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->cellText(r, c);
        return cells;
    }
    QString totals() const { return window()->lblTotalRecs()->text(); }
    // A summary chosen in STEP 1, which runs it; the messages it showed.
    std::vector<QString> summary(const QString& report, int answers = 0)
    {
        // The script has to stand, with its answers queued, before the pick below: the report runs
        // inside the pick, and its boxes come up before the pick returns.
        ui::TestScript script;
        for (int i = 0; i < answers; ++i)
            script.answerMsgBox(ui::vbOK);
        // pick() is false when the list lacks the report. Without this check a misspelt name would
        // look like a report that ran and showed no message.
        EXPECT_TRUE(pick(window()->SSDBCombo1(), report)) << report.toStdString();
        std::vector<QString> texts;
        for (const auto& shown : script.shown())
            texts.push_back(shown.text);
        return texts;
    }
};

// Follows one unit from stored rows to crosstab: layer codes turned into captions, presence and
// mean cover worked out, another project kept out, and a filter that changes which plots are
// counted.
TEST_F(ReportResults, VegetationCrosstabOfAUnitWithAnEmptySubzone)
{
    // Eight plots make the presence values fall on halves: one plot of 8 is 12.5 percent and three
    // are 37.5, which brings out how the report rounds.
    for (int i = 1; i <= 8; ++i)
        addPlot(QStringLiteral("P%1").arg(i), "ZZ", "", "01");
    // Same unit, other project. If B1 were counted, its cover of 90 would lift SPA's mean from 20
    // to 37.5 and add a ninth plot column.
    addPlot("B1", "ZZ", "", "01", {}, betaId);
    const struct {
        const char* plot;
        const char* layer;
        const char* species;
        double cover;
    } rows[] = {{"P1", "6", "SPA", 10}, {"P2", "6", "SPA", 20}, {"P3", "6", "SPA", 30}, {"P4", "6", "SPB", 5},
                {"P5", "1", "SPC", 3},  {"P5", "A", "SPC", 4},  {"P6", "7", "SPD", 1},  {"P7", "7", "SPE", 1},
                {"P8", "7", "SPF", 1},  {"P1", "X", "SPG", 2},  {"P2", "2", "SPH", 1},  {"P3", "3", "SPI", 1},
                {"P4", "4", "SPJ", 1},  {"P5", "5", "SPK", 1},  {"P6", "B", "SPL", 1},  {"B1", "6", "SPA", 90}};
    for (const auto& r : rows)
        addSpecies(r.plot, r.layer, r.species, r.cover);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Vegetation"));
    ui::TestScript script;
    run();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(w->Label1(3)->text(), "ZZ/01");
    // Four fixed columns come first, then one for each plot of the unit.
    EXPECT_EQ(gridColumns(), (QStringList{"Layers", "Species", "Pres Value", "Mean Cover", "P1", "P2", "P3", "P4", "P5",
                                          "P6", "P7", "P8"}));
    // The stored codes 1 to 5 become A1, A2, A3, B1 and B2, 6 becomes C, 7 becomes D, and the
    // letters A and B become the totals at the end. An empty cell has two meanings: a code without
    // a caption, such as SPG's X, which sorts first, or the same layer as the row above, as for
    // SPB under SPA.
    EXPECT_EQ(gridColumn("Layers"), (QStringList{"", "A1", "A2", "A3", "B1", "B2", "C", "", "D", "", "", "Total A",
                                                 "Total B"}));
    EXPECT_EQ(gridColumn("Species"), (QStringList{"SPG", "SPC", "SPH", "SPI", "SPJ", "SPK", "SPA", "SPB", "SPD", "SPE",
                                                  "SPF", "SPC", "SPL"}));
    // SPA stands in 3 of 8 plots, 37.5 percent, shown as 38.00, while SPB's 12.5 below is shown as
    // 12.00: halves go to the even neighbour. The mean is taken over the plots that have the
    // species, 60 / 3 = 20, and not over all eight.
    EXPECT_EQ(row(6), (QStringList{"C", "SPA", "38.00", "20.00", "10.00", "20.00", "30.00", "", "", "", "", ""}));
    EXPECT_EQ(row(7).mid(0, 4), (QStringList{"", "SPB", "12.00", "5.00"}));
    EXPECT_EQ(width("Pres Value"), 1000);
    EXPECT_EQ(width("P1"), 1100);
    EXPECT_TRUE(gUserDatabase->queryExists("PreVegQry"));
    // Sixteen species rows were stored and one of them belongs to Beta, which leaves 15.
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM PreVegQry").toInt(), 15) << "the open project's rows only";

    // A filter on Cover leaves out the plots whose rows all fail it.
    setRow(0, "Cover", ">=", "10");
    // Only SPA's covers of 10, 20 and 30 pass. Presence is now counted over the three plots left,
    // 3 of 3, so it rises from 38.00 to 100.00. The filter works on species rows too: SPG, cover 2
    // in P1, no longer heads the grid.
    run();
    EXPECT_EQ(gridColumns(), (QStringList{"Layers", "Species", "Pres Value", "Mean Cover", "P1", "P2", "P3"}));
    EXPECT_EQ(row(0), (QStringList{"C", "SPA", "100.00", "20.00", "10.00", "20.00", "30.00"}));
}

// Checks both sides of the limit: 241 plots are refused with a message, 240 are reported.
TEST_F(ReportResults, VegetationReportTakesAtMost240Plots)
{
    {
        // The rows go in through a handle of their own, in one transaction for all 241 plots. The
        // block ends before the program starts, so the commit is done and this handle released by
        // then.
        const db::DatabasePtr db = db::Database::open(databasePath);
        db::Transaction transaction(*db);
        for (int i = 0; i < 241; ++i) {
            // Each insert takes its parent's key from lastInsertId(): the layer from the plot, the
            // species from the layer. Another insert in between would hang the rows on the wrong
            // parent. Numbers are padded to three digits, P000 to P240, so that they sort as text
            // in the order of their numbers.
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone) VALUES (?, ?, 0, 'ZA')",
                        {alphaId, QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0'))});
            db->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, '6')", {db->lastInsertId()});
            db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'SPA', 1)",
                        {db->lastInsertId()});
        }
        transaction.commit();
    }
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Vegetation"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        run();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "There is a limit on the amount of Plots you can place in a Report. The max is 240. Please filter "
                  "the query to obtain less than 240 Plots.");
        // The refusal leaves the grid without columns, but the unit's name is still shown, so the
        // user can tell which unit was too large.
        EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
        EXPECT_EQ(w->Label1(3)->text(), "ZA");
    }
    // One plot fewer: the unit is reported.
    gUserDatabase->execute("DELETE FROM tblVegLayer WHERE PlotID = (SELECT PlotID FROM tblPlotData WHERE PlotNumber = 'P000')");
    ui::TestScript script;
    // Moving to the first unit reads it again, with no new run. P000 has lost its layer and so
    // drops out, though its plot row is still stored.
    click(w->cmdMoveFirst());
    EXPECT_TRUE(script.shown().empty());
    // The 4 fixed columns and 240 plots.
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 244);
    EXPECT_EQ(gridColumns()[4], "P001");
    EXPECT_EQ(gridColumn("Pres Value"), QStringList{"100.00"});
}

// Runs the three kinds one after another in the same window, so that each run also has to clear
// away the columns and queries of the one before.
TEST_F(ReportResults, WildlifeHabitatKindsEachReadTheirOwnQueries)
{
    addWildlife();
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);

    EXPECT_TRUE(runWha(0).empty());
    EXPECT_EQ(gridColumns().size(), 44);
    EXPECT_EQ(gridColumns().first(), "STANDARD_EU");
    EXPECT_EQ(gridColumns().last(), "WildlifeHabitatSurveyor");
    // One row for each rating, not for each plot: W1 has two ratings and appears twice, with the
    // plot's own values, such as STANDARD_EU below, repeated.
    EXPECT_EQ(gridColumn("PlotNumber"), (QStringList{"W1", "W1"})) << "a plot without ratings gives none";
    EXPECT_EQ(gridColumn("STANDARD_EU"), (QStringList{"EEE ZZ   ab  1    01/FD     5", "EEE ZZ   ab  1    01/FD     5"}));
    EXPECT_EQ(gridColumn("Spec_Habuse_SSN"), (QStringList{"M-URAM_FD_W", "M-ALAM__S"}));
    // A plot with no volume to show keeps its rows and has empty cells here. A join that demanded
    // a volume would lose both ratings.
    EXPECT_EQ(gridColumn("CWD_VOLUME"), (QStringList{"", ""}));
    EXPECT_EQ(gridColumn("WildlifeHabitatSurveyor"), (QStringList{"Kim", "Kim"}));
    EXPECT_EQ(width("Zone"), 400);
    EXPECT_EQ(width("STANDARD_EU"), 1100);
    EXPECT_FALSE(w->Gauge()->isVisible());
    // Which queries exist after a run tells which kind ran last: both of these for the ratings,
    // UnionEU for the second kind, and PreEUsite without the other two for the third.
    EXPECT_TRUE(gUserDatabase->queryExists("PreEUsite"));
    EXPECT_TRUE(gUserDatabase->queryExists("CWDsummary"));
    EXPECT_FALSE(gUserDatabase->queryExists("UnionEU"));

    EXPECT_TRUE(runWha(1).empty());
    EXPECT_EQ(gridColumns().size(), 22);
    EXPECT_EQ(gridColumn("LOCATION"), (QStringList{"Outside", "Outside", "Inside"}));
    EXPECT_EQ(gridColumn("SEX"), (QStringList{"M", "F", "U"}));
    EXPECT_EQ(gridColumn("EUNumberCount1"), (QStringList{"", "2", ""}));
    EXPECT_TRUE(gUserDatabase->queryExists("UnionEU"));
    // Made by the run before and gone now: a run does not leave the previous kind's query behind.
    EXPECT_FALSE(gUserDatabase->queryExists("CWDsummary"));

    EXPECT_TRUE(runWha(2).empty());
    EXPECT_EQ(gridColumns().size(), 21);
    EXPECT_EQ(gridColumn("ManagementSpecies"), QStringList{"M-URAM"});
    EXPECT_TRUE(gUserDatabase->queryExists("PreEUsite"));
    EXPECT_FALSE(gUserDatabase->queryExists("CWDsummary"));
    EXPECT_FALSE(gUserDatabase->queryExists("UnionEU"));
    // queryExists() finds the queries although the file's own schema holds no view, so they have
    // to be kept outside it. A change that stored them in the file would fail here.
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM main.sqlite_master WHERE type = 'view'").toInt(), 0)
        << "nothing written into the file";

    // A filter row narrows the plots; none left gives the message and no columns.
    setRow(0, "Subzone", "=", "ab1");
    // The one management row belongs to a plot that fails this filter, so the single answer queued
    // here meets the "No records found" box.
    const std::vector<QString> shown = runWha(2, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "No records found");
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
    // The empty result above took the columns away; the next run has to build them anew.
    EXPECT_TRUE(runWha(0).empty());
    EXPECT_EQ(gridColumn("PlotNumber"), (QStringList{"W1", "W1"}));
}

// The summary first writes QELUnit for the plots and then counts them by it. The writing covers
// all projects, the counting only the open one.
TEST_F(ReportResults, PlotsPerQelZoneRewritesTheUnitsOfEveryProject)
{
    addPlot("P1", "ZZ", "ab", "01");
    // A null site series here and an empty one in P3 have to give the same unit, ZZab without a
    // slash. Told apart, they would make two groups of one plot instead of one of two.
    addPlot("P2", "ZZ", "ab", QVariant());
    addPlot("P3", "ZZ", "ab", "");
    addPlot("B1", "ZQ", QVariant(), "09", {}, betaId);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    EXPECT_TRUE(summary("Plots per QEL Zone").empty());
    EXPECT_EQ(gridColumns(), (QStringList{"ProjectName", "QELUnit", "PlotNumber_Count"}));
    EXPECT_EQ(row(0), (QStringList{"Alpha", "ZZab", "2"}));
    EXPECT_EQ(row(1), (QStringList{"Alpha", "ZZab/01", "1"}));
    EXPECT_EQ(totals(), "Total records: 2");
    EXPECT_EQ(width("PlotNumber_Count"), 1760);
    EXPECT_EQ(width("QELUnit"), 1000);
    // Beta is missing from the grid, yet its plot was rewritten in the table. The null subzone
    // adds nothing to the name; joined with a plain SQL || it would have made the whole unit null.
    EXPECT_EQ(gUserDatabase->scalar("SELECT QELUnit FROM tblPlotData WHERE PlotNumber = 'B1'").toString(), "ZQ/09");
    EXPECT_FALSE(w->Gauge()->isVisible());
}

// Runs five summaries over the same few rows, so that their groupings can be compared: by plot, by
// unit, by life form, by species alone, and not grouped at all.
TEST_F(ReportResults, SpeciesSummariesAverageTheProjectsSpeciesRows)
{
    addPlot("P1", "ZZ", "ab", "01");
    addPlot("P2", "ZZ", "ab", "02");
    addPlot("B1", "ZZ", "ab", "01", {}, betaId);
    // RUBUS has 10 and 20 in P1 and 40 in P2. These uneven counts separate an average over rows,
    // 70 / 3 = 23.333, from an average of the plots' averages, (15 + 40) / 2 = 27.5.
    addSpecies("P1", "1", "RUBUS", 10);
    addSpecies("P1", "2", "RUBUS", 20);
    addSpecies("P2", "1", "RUBUS", 40);
    addSpecies("P2", "1", "Ba", 5);
    addSpecies("P2", "6", "NOTACODE", 7);
    // Would raise RUBUS in the unit from 23.333 to 42.25 if Beta's rows were let in.
    addSpecies("B1", "1", "RUBUS", 99);
    // Two extra values for one species row, which the listing by layer below has to show as two
    // lines.
    exec("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) "
         "SELECT VegSpeciesID, 'VIG', '1' FROM tblVegSpecies WHERE Species = 'Ba' UNION ALL "
         "SELECT VegSpeciesID, 'HT', '2' FROM tblVegSpecies WHERE Species = 'Ba'");
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);

    EXPECT_TRUE(summary("Group PlotNumber Species Avg Cover").empty());
    EXPECT_EQ(gridColumns(), (QStringList{"PlotNumber", "Species", "Lifeform", "LatinName", "CommonName", "AvgOfCover"}));
    // A code not in the species list stays, with empty names: no stored
    // row drops out of a summary.
    EXPECT_EQ(gridColumn("AvgOfCover"), (QStringList{"15.000", "5.000", "7.000", "40.000"}));
    EXPECT_EQ(gridColumn("Species"), (QStringList{"RUBUS", "Ba", "NOTACODE", "RUBUS"}));
    EXPECT_EQ(row(2), (QStringList{"P2", "NOTACODE", "", "", "", "7.000"}));
    EXPECT_EQ(width("Species"), 1000);
    EXPECT_EQ(totals(), "Total records: 4");

    EXPECT_TRUE(summary("Group QEL Species Avg Cover").empty());
    EXPECT_EQ(gridColumns().first(), "QELUnit1");
    // The plots have site series 01 and 02 and still fall into one group: this summary takes the
    // unit as zone and subzone only.
    EXPECT_EQ(gridColumn("QELUnit1"), (QStringList{"ZZab", "ZZab", "ZZab"}));
    EXPECT_EQ(gridColumn("Species"), (QStringList{"Ba", "NOTACODE", "RUBUS"}));
    EXPECT_EQ(gridColumn("AvgOfCover"), (QStringList{"5.000", "7.000", "23.333"}));

    EXPECT_TRUE(summary("Group Lifeform Species Avg Cover").empty());
    EXPECT_EQ(gridColumns(), (QStringList{"Lifeform", "Total Of Species", "Ba", "NOTACODE", "RUBUS"}));
    EXPECT_EQ(row(0), (QStringList{"", "1", "", "7.000", ""})) << "the code without a life form";
    // The total counts species rows, not different species: RUBUS is stored three times in Alpha
    // and gives 3.
    EXPECT_EQ(row(1), (QStringList{"0", "3", "", "", "23.333"}));
    EXPECT_EQ(row(2), (QStringList{"1", "1", "5.000", "", ""}));
    EXPECT_TRUE(gUserDatabase->queryExists("MyQry"));

    EXPECT_TRUE(summary("All Species").empty());
    EXPECT_EQ(gridColumns(), (QStringList{"Species", "Lifeform", "LatinName", "CommonName"}));
    // One line for each code, although RUBUS is stored three times.
    EXPECT_EQ(gridColumn("Species"), (QStringList{"Ba", "NOTACODE", "RUBUS"}));

    EXPECT_TRUE(summary("QEL PlotNumber Layer Species Cover").empty());
    EXPECT_EQ(gridColumns(), (QStringList{"QEL", "PlotNumber", "Layer", "Species", "LatinName", "CommonName",
                                          "Lifeform", "Cover", "VegExtraInfoCode", "ValueCode"}));
    EXPECT_EQ(gridColumn("PlotNumber"), (QStringList{"P1", "P1", "P2", "P2", "P2", "P2"})) << "no row of Beta";
    // Alpha's five species rows give six lines, since Ba is repeated for each of its two extra
    // values. Rows without such values stay in the list.
    EXPECT_EQ(gridColumn("Species"), (QStringList{"RUBUS", "RUBUS", "Ba", "Ba", "NOTACODE", "RUBUS"}));
    // Cover is shown as stored, 7, and not with the three decimals of the averages.
    EXPECT_EQ(row(4), (QStringList{"ZZab", "P2", "6", "NOTACODE", "", "", "", "7", "", ""}));
    EXPECT_EQ(totals(), "Total records: 6");
}

// Alpha has no plots at all, while Beta has a species row. A summary that forgot the project would
// find that row and show no message.
TEST_F(ReportResults, AProjectWithoutSpeciesHasNoSummaryRows)
{
    addPlot("B1", "ZZ", "ab", "01", {}, betaId);
    addSpecies("B1", "1", "RUBUS", 99);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    for (const char* report : {"Group PlotNumber Species Avg Cover", "Group QEL Species Avg Cover",
                               "Group Lifeform Species Avg Cover", "All Species", "QEL PlotNumber Layer Species Cover",
                               "Plots per QEL Zone"}) {
        const std::vector<QString> shown = summary(report, 1);
        ASSERT_EQ(shown.size(), 1u) << report;
        EXPECT_EQ(shown[0], "No records were found in this report.") << report;
        EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0) << report;
        // With nothing found the total is blank, not a count of zero, and no columns from an
        // earlier report stay behind.
        EXPECT_EQ(totals(), "") << report;
    }
}

// Every report has to work without writing to the file. Only the summary that refreshes the units
// has something to say, and it still shows its rows.
TEST_F(ReportResults, EveryReportRunsOnAReadOnlyDatabase)
{
    addPlot("P1", "ZZ", "ab", "01");
    addSpecies("P1", "1", "RUBUS", 10);
    addWildlife();
    // A value the program would not work out itself: seeing it in the grid proves that the stored
    // units were read and not fresh ones.
    exec("UPDATE tblPlotData SET QELUnit = 'stored'");
    startWithAlpha();
    const QString copy = dir.filePath(QStringLiteral("readonly.mdb"));
    ASSERT_TRUE(QFile::copy(databasePath, copy));
    // The writable handle is kept while the global one points to the read-only copy, and is put
    // back as the last step. The swap comes before the window is opened, so that the reports run
    // on the copy.
    const db::DatabasePtr writable = gUserDatabase;
    gUserDatabase = db::Database::openReadOnly(copy);
    ASSERT_TRUE(gUserDatabase->isReadOnly());
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);

    const std::vector<QString> shown = summary("Plots per QEL Zone", 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("The QEL units of the plots could not be brought up to date")) << shown[0].toStdString();
    // The message gives the reason in words and must not show the statement that failed.
    EXPECT_FALSE(shown[0].contains("UPDATE", Qt::CaseInsensitive));
    // All plots of Alpha carry the same stored text, so they fall into a single group.
    EXPECT_EQ(gridColumn("QELUnit"), QStringList{"stored"});
    // The failed update must not leave the wait cursor on or the window disabled; the report goes
    // on after it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w->isEnabled());

    for (const char* report : {"Group PlotNumber Species Avg Cover", "Group QEL Species Avg Cover",
                               "Group Lifeform Species Avg Cover", "All Species", "QEL PlotNumber Layer Species Cover"}) {
        EXPECT_TRUE(summary(report).empty()) << report;
        EXPECT_GT(w->SSDBGrid1()->rows(), 0) << report;
    }
    EXPECT_TRUE(runWha(0).empty());
    EXPECT_EQ(w->SSDBGrid1()->rows(), 2);
    EXPECT_TRUE(runWha(1).empty());
    EXPECT_EQ(w->SSDBGrid1()->rows(), 3);

    choose(QStringLiteral("Vegetation"));
    ui::TestScript script;
    // The crosstab works through the query PreVegQry, so making that query must not need a write
    // to the file either.
    run();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(gridColumns(), (QStringList{"Layers", "Species", "Pres Value", "Mean Cover", "P1"}));
    gUserDatabase = writable;
}

// The summaries round halves away from zero, unlike the presence values of the vegetation
// crosstab, where 12.5 becomes 12. Sharing one rounding routine between them would break one of
// the two tests.
TEST_F(ReportResults, SummaryAveragesRoundHalvesAwayFromZero)
{
    addPlot("P1", "ZZ", "ab", "01");
    addSpecies("P1", "1", "RUBUS", 1);
    // The mean of 1 and 1.125 is exact in binary, so it is a true tie: 1.063 away from zero, 1.062
    // to the even neighbour.
    addSpecies("P1", "2", "RUBUS", 1.125);  // 1.0625: a tie, its even neighbour below
    addSpecies("P1", "1", "Ba", 2.234);
    // 2.2345 has no exact binary form. The expected 2.235 must come out even if the computed
    // average lies a hair below the half.
    addSpecies("P1", "2", "Ba", 2.235);  // 2.2345
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    const struct {
        const char* report;
        // Each column where averages stand, its cells joined.
        std::vector<std::pair<const char*, const char*>> columns;
    } cases[] = {
        {"Group PlotNumber Species Avg Cover", {{"Species", "Ba RUBUS"}, {"AvgOfCover", "2.235 1.063"}}},
        {"Group QEL Species Avg Cover", {{"Species", "Ba RUBUS"}, {"AvgOfCover", "2.235 1.063"}}},
        {"Group Lifeform Species Avg Cover", {{"RUBUS", "1.063 "}, {"Ba", " 2.235"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_TRUE(summary(c.report).empty());
        // Joining with a blank keeps empty cells visible: in the life form crosstab "1.063 " means
        // a value in the first row and none in the second, and " 2.235" the reverse.
        for (const auto& [column, cells] : c.columns)
            EXPECT_EQ(gridColumn(QString::fromLatin1(column)).join(u' '), QString::fromLatin1(cells)) << column;
    }
}

// Takes tables away beneath the open window to make reports fail, then checks the message, the
// grid and the state of the window.
TEST_F(ReportResults, AFailingReportSaysWhyAndKeepsTheGrid)
{
    addWildlife();
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    // A good run first, so that the grid holds two rows for the failing run to keep.
    EXPECT_TRUE(runWha(0).empty());
    ASSERT_EQ(w->SSDBGrid1()->rows(), 2);

    gUserDatabase->execute("ALTER TABLE tblWildlifeHabitatList RENAME TO tblRatingsElsewhere");
    std::vector<QString> shown;
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // Only runs again, without choosing the report anew, so the grid still shows the earlier
        // result when the query fails.
        run();
        for (const auto& box : script.shown())
            shown.push_back(box.text);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("The wildlife habitat report could not be made.")) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains("SELECT", Qt::CaseInsensitive));
    EXPECT_EQ(w->SSDBGrid1()->rows(), 2) << "the grid keeps what it showed";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->Gauge()->isVisible());
    EXPECT_TRUE(w->isEnabled());

    gUserDatabase->execute("ALTER TABLE tblVegSpecies RENAME TO tblSpeciesElsewhere");
    const std::vector<QString> lifeform = summary("Group Lifeform Species Avg Cover", 1);
    ASSERT_EQ(lifeform.size(), 1u);
    EXPECT_TRUE(lifeform[0].startsWith("The report \"Group Lifeform Species Avg Cover\" could not be made."))
        << lifeform[0].toStdString();
    EXPECT_FALSE(lifeform[0].contains("200 species")) << "no species limit stands: the reason is the real one";
    // Longer than the bare sentence, so some reason has to follow it, whatever its wording.
    EXPECT_GT(lifeform[0].size(), QString("The report \"Group Lifeform Species Avg Cover\" could not be made.").size())
        << "the engine's reason follows";
    const std::vector<QString> all = summary("All Species", 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].startsWith("The report \"All Species\" could not be made.")) << all[0].toStdString();
    // A summary that fails leaves the grid without columns, unlike the failed run above, which
    // kept its two rows.
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
}

}  // namespace

// The printed grid gives each text the room of its column: a long Latin or
// common name wraps inside it and never runs over its neighbour.
TEST_F(ReportResults, PrintedSpeciesNamesDoNotOverlap)
{
    addPlot("P1", "ZZ", "ab", "01");
    addSpecies("P1", "1", "Sxw", 10);
    addSpecies("P1", "6", "MAIASTE", 5);
    addSpecies("P1", "6", "VACCINI", 5);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    EXPECT_TRUE(summary("All Species").empty());
    ASSERT_EQ(w->SSDBGrid1()->rows(), 3);

    const QString pdf = dir.filePath(QStringLiteral("species.pdf"));
    {
        ui::TestScript script;
        // Queued before the menu item is triggered, because the print dialog is answered while
        // trigger() is still running.
        script.answerPrint(pdf);
        main->mnuPrintGrid()->trigger();
    }
    const std::vector<PrintedWord> words = PrintedWords(pdf);
    QStringList printed;
    // Words are compared whole in the check below: a name cut off or broken inside a word would
    // leave only pieces, and no piece equals the expected word.
    for (const PrintedWord& word : words)
        printed << word.text;
    for (const char* expected : {"Picea", "interior", "Vaccinium", "blueberry"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << " printed whole: " << printed.join(u' ').toStdString();
    // The inner loop starts after i, so each pair is tested once and no word is tested against
    // itself.
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const PrintedWord& a = words[i];
            const PrintedWord& b = words[j];
            EXPECT_FALSE(Overlap(a, b)) << '"' << a.text.toStdString() << "\" and \"" << b.text.toStdString()
                                  << "\" are printed over one another";
        }
}

// A report wider than a page goes across more page widths, each beginning
// with the first column again, rather than squeezing its columns: every
// caption and every word is printed whole, and nothing over another. A
// report without units names no unit in its page header.
TEST_F(ReportResults, AWideReportIsPrintedAcrossPageWidthsWithEveryCaptionWhole)
{
    addWildlife();
    // A text much longer than a caption, so that its words have to wrap inside the column and can
    // be looked for one by one.
    exec("UPDATE tblWildlifeHabitatList SET PlotTypeComments = 'Abundant browse along the riparian edge of the stand'");
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    EXPECT_TRUE(runWha(0).empty());
    ui::DataGrid* grid = w->SSDBGrid1();
    ASSERT_EQ(grid->columnCount(), 44);
    ASSERT_EQ(grid->rows(), 2);
    QStringList headers;
    // Notes the page header each time a print begins. The window is the connection's context
    // object, so the connection ends with it.
    QObject::connect(grid, &ui::DataGrid::printBegin, w, [&headers](ui::PrintSettings& s) { headers << s.pageHeader; });

    const QString pdf = dir.filePath(QStringLiteral("ratings.pdf"));
    {
        ui::TestScript script;
        script.answerPrint(pdf);
        main->mnuPrintGrid()->trigger();
        EXPECT_EQ(script.shown().size(), 1u) << "the print dialog and nothing else";
    }
    // One entry although several pages are printed: the signal comes once for the whole print. The
    // page number is still a placeholder here; the finished pages are checked for the real number
    // further down.
    EXPECT_EQ(headers, QStringList{"Project: Alpha: Page <page number>"});

    const std::vector<PrintedWord> words = PrintedWords(pdf);
    ASSERT_FALSE(words.empty());
    // Pages count from 0 and the words come in page order, so the last word gives the number of
    // pages.
    const int pages = words.back().page + 1;
    EXPECT_GT(pages, 1) << "more than one page width";
    // Looks for a word that matches exactly; a negative page means any page.
    const auto printedOn = [&words](const QString& text, int page) {
        return std::any_of(words.begin(), words.end(), [&](const PrintedWord& word) {
            return word.text == text && (page < 0 || word.page == page);
        });
    };
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_TRUE(printedOn(grid->column(c)->caption(), -1)) << grid->column(c)->caption().toStdString() << " whole";
    for (int page = 0; page < pages; ++page) {
        EXPECT_TRUE(printedOn(QStringLiteral("STANDARD_EU"), page)) << "the first column on page " << page + 1;
        // The printed number counts from 1, hence page + 1: the placeholder of the header has to
        // be filled in anew on each page.
        EXPECT_TRUE(printedOn(QStringLiteral("Page"), page) && printedOn(QString::number(page + 1), page));
    }
    for (const char* word : {"Abundant", "browse", "along", "riparian", "stand", "M-URAM", "M-ALAM", "Kim"})
        EXPECT_TRUE(printedOn(QString::fromUtf8(word), -1)) << word << " whole";
    EXPECT_FALSE(printedOn(QStringLiteral("Unit:"), -1)) << "no unit to name";
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
            EXPECT_FALSE(Overlap(words[i], words[j]))
                << '"' << words[i].text.toStdString() << "\" and \"" << words[j].text.toStdString()
                << "\" are printed over one another on page " << words[i].page + 1;
}

}  // namespace kalto::test
