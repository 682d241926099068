// The reporting window as a user drives it through the program: the steps,
// the unit list and its navigation, the environment report, the filter
// rows, the printing of all units, export mode, and database failures.
#include "reports_fixture.h"
#include "support/AccessibleEvents.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "support/DefaultLocale.h"
#include "support/LayoutCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kalto::test {
namespace {

using reports::frmReportsA;

// Short readers over the open window. They ask the widgets anew at every call, so a value to
// compare after a click must be kept in a local first.
class Reports : public ReportsTest {
protected:
    // The caption of the unit on show, such as ZA/01, and empty for plots without a unit. The Esc
    // test listens to this same label to learn when a unit comes up.
    QString caption() const { return window()->Label1(3)->text(); }
    QString navigator() const { return window()->lblDataNavigator()->text(); }
    QString totals() const { return window()->lblTotalRecs()->text(); }
    // Moves to the unit with that caption by "&>".
    void showUnit(const QString& unit)
    {
        click(window()->cmdMoveFirst());
        // Ten moves are the limit, because "&>" on the last unit stays there and a caption that
        // does not exist would be sought for ever. Starting from the first unit, this reaches any
        // of up to eleven.
        for (int i = 0; i < 10 && caption() != unit; ++i)
            click(window()->cmdMoveNext());
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // checks still run and may fail too.
        ASSERT_EQ(caption(), unit);
    }
    bool navigationEnabled() const
    {
        return window()->cmdMoveFirst()->isEnabled() && window()->cmdMovePrevious()->isEnabled() &&
               window()->cmdMoveNext()->isEnabled() && window()->cmdMoveLast()->isEnabled();
    }
    // Not the negation of navigationEnabled(): with some buttons enabled and others not, both
    // return false, so a mixed state fails whichever of the two a test expects.
    bool navigationDisabled() const
    {
        return !window()->cmdMoveFirst()->isEnabled() && !window()->cmdMovePrevious()->isEnabled() &&
               !window()->cmdMoveNext()->isEnabled() && !window()->cmdMoveLast()->isEnabled();
    }
};

TEST_F(Reports, EachStepOpensTheNextAndMainMenuLeaves)
{
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Reports");
    EXPECT_EQ(gCurrentFormName, "frmReportsA");
    EXPECT_FALSE(main->Picture(1)->isVisible());
    QStringList entries;
    for (int r = 0; r < w->SSDBCombo1()->rows(); ++r)
        entries << w->SSDBCombo1()->list().value(r);
    EXPECT_EQ(entries, (QStringList{"Vegetation", "Plots per QEL Zone", "Group PlotNumber Species Avg Cover",
                                    "Group QEL Species Avg Cover", "Group Lifeform Species Avg Cover", "All Species",
                                    "QEL PlotNumber Layer Species Cover", "Environment", "WHA"}));
    EXPECT_FALSE(w->Frame1()->isEnabled());
    EXPECT_FALSE(w->Frame2()->isEnabled());
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_TRUE(main->mnuPrint()->isEnabled());

    // With -1 the report is chosen but no data type is picked. The first frame opens while "R&un"
    // stays disabled; the click on Option1(0) then enables the filter frame and the button.
    choose(QStringLiteral("Environment"), -1);
    EXPECT_TRUE(w->Frame1()->isEnabled());
    EXPECT_FALSE(w->cmdRun()->isEnabled());
    click(w->Option1(0));
    EXPECT_TRUE(w->Frame2()->isEnabled());
    EXPECT_TRUE(w->cmdRun()->isEnabled());
    EXPECT_EQ(w->cboVariables(0)->rows(), 63);
    EXPECT_TRUE(LayoutFits(w));

    // A summary runs at once; a project without species has none to list.
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    choose(QStringLiteral("Vegetation"), -1);
    EXPECT_EQ(w->cboVariables(4)->rows(), 66);
    EXPECT_TRUE(LayoutFits(w));
    choose(QStringLiteral("All Species"), -1);
    EXPECT_FALSE(w->Frame1()->isVisible());
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "No records were found in this report.");

    click(w->cmdMainMenu());
    EXPECT_EQ(reports::LoadedReportsWindow(), nullptr);
    EXPECT_FALSE(main->mnuExportToExcel()->isEnabled());
    EXPECT_FALSE(main->mnuExportGridToFile()->isEnabled());
    EXPECT_FALSE(main->mnuPrint()->isEnabled());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    EXPECT_TRUE(main->Picture(1)->isVisible());
}

TEST_F(Reports, RunListsTheUnitsAndTheButtonsStayWithinThem)
{
    // P1 and P2 form the unit ZA/01. P3 has a subzone and no site series, which gives the caption
    // ZBc without a slash. B1 belongs to another project and must not add a third unit.
    addPlot("P1", "ZA", QVariant(), "01");
    addPlot("P2", "ZA", QVariant(), "01");
    addPlot("P3", "ZB", "c", QVariant());
    addPlot("B1", "ZQ", QVariant(), "09", {}, betaId);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    ui::TestScript script;
    run();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(w->UnitCount(), 2) << "the units of the open project";
    EXPECT_EQ(navigator(), "   Plot 1 of 2");
    const QString first = caption();
    // Either unit may come first here, so the test remembers which one did and derives the
    // expected totals from its caption: 2 for ZA/01, 1 for ZBc.
    EXPECT_TRUE(first == "ZA/01" || first == "ZBc") << first.toStdString();
    EXPECT_TRUE(w->cmdPrintAll()->isVisible() && w->cmdPrintAll()->isEnabled());
    EXPECT_TRUE(navigationEnabled());
    EXPECT_TRUE(LayoutFits(w));
    const auto total = [](const QString& unit) { return QStringLiteral("Total records: ") + (unit == "ZA/01" ? "2" : "1"); };
    EXPECT_EQ(totals(), total(first));

    click(w->cmdMoveLast());
    const QString last = caption();
    EXPECT_NE(last, first);
    click(w->cmdMoveNext());
    EXPECT_EQ(caption(), last);
    EXPECT_EQ(navigator(), "   Plot 2 of 2");
    EXPECT_EQ(totals(), total(last));
    click(w->cmdMoveFirst());
    click(w->cmdMovePrevious());
    EXPECT_EQ(caption(), first);
    EXPECT_EQ(navigator(), "   Plot 1 of 2");
    EXPECT_EQ(totals(), total(first));

    // A filter no plot meets: nothing to show, nothing to move through.
    setRow(0, QStringLiteral("Zone"), QStringLiteral("="), QStringLiteral("QQ"));
    run();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
    EXPECT_TRUE(navigationDisabled());
    EXPECT_FALSE(w->cmdPrintAll()->isVisible());
}

// "R&un" is heard: the count the window shows, also when a filter leaves
// nothing to show (an empty grid and no message), said once the window has
// the keys back after its work, as the last thing heard.
TEST_F(Reports, RunIsHeardWithItsCountAlsoWhenNoPlotIsLeft)
{
    addPlot("P1", "ZA", QVariant(), "01");
    addPlot("P2", "ZA", QVariant(), "01");
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    struct Case {
        const char* name;
        const char* zone;  // the filter row's value; nullptr: none
        const char* heard;
    };
    const Case cases[] = {
        {"a unit of two plots", nullptr, "Total records: 2"},
        {"a filter no plot meets", "QQ", "Total records: 0"},
    };
    // The order of the cases matters. Both runs use the same window, and the first sets no filter
    // row, so it has to come before the one that writes QQ into row 0. The grid check after the
    // loop also relies on the empty case being last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.zone)
            setRow(0, QStringLiteral("Zone"), QStringLiteral("="), QString::fromLatin1(c.zone));
        test::AccessibleEvents heard;
        ui::TestScript script;
        run();
        EXPECT_TRUE(script.shown().empty()) << "no message";
        // The notice may come after run() has returned, so the test waits for it; reading the list
        // straight away could find it empty.
        ASSERT_TRUE(test::waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); },
                                  QStringLiteral("the run said")));
        // Comparing the whole list also catches a notice said twice. The next check is about
        // order: the last entry of everything heard must be, in the second case, "notice: Total
        // records: 0".
        EXPECT_EQ(heard.of(QStringLiteral("notice")), QStringList{QString::fromLatin1(c.heard)});
        EXPECT_EQ(heard.heard().last().toStdString(), std::string("notice: ") + c.heard)
            << heard.heard().join(u'|').toStdString();
    }
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
}

TEST_F(Reports, EnvironmentReportLaysTheUnitsPlotsSideBySide)
{
    // P1, P2 and P00003 make up ZA/01 in the long form. P4 lies in ZAb/01, and G1 is in ZA/01 but
    // of the other kind, marked by Orlanti -1. Their elevations of 500 and 30 would shift the mean
    // if either slipped in.
    addPlot("P1", "ZA", QVariant(), "01",
            {{"Elevation", 0}, {"LatitudeDegree", 49}, {"LatitudeMinute", 15}, {"LatitudeSecond", 30},
             {"SeepageDepth", "NP"}, {"Date", "2021-03-04"}, {"XCoord", 12.5}});
    addPlot("P2", "ZA", "", "01", {{"Elevation", 10}, {"SeepageDepth", "10"}});
    addPlot("P00003", "ZA", QVariant(), "01", {{"Elevation", 20}});
    addPlot("P4", "ZA", "b", "01", {{"Elevation", 500}});
    addPlot("G1", "ZA", QVariant(), "01", {{"Orlanti", -1}, {"Elevation", 30}});
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"), 0);  // Long Form
    run();
    EXPECT_EQ(w->UnitCount(), 2) << "ZA/01 with Null and empty subzones, and ZAb/01";
    showUnit(QStringLiteral("ZA/01"));
    EXPECT_EQ(totals(), "Total records: 3");

    const QStringList fields = gridColumn(QStringLiteral("Fields"));
    ASSERT_EQ(fields.size(), 57);
    EXPECT_EQ(fields[0], "Structural Stage");
    EXPECT_EQ(fields[19], "SoilClass");
    EXPECT_EQ(fields[47], "Latitude");
    EXPECT_EQ(fields[48], "Longitude");
    EXPECT_EQ(fields[56], "Photo Frame Num");
    // The plot columns are in text order, not in the order of insertion: P00003 comes before P1
    // because "0" sorts before "1".
    EXPECT_EQ(gridColumns(), (QStringList{"Fields", "Mean", "P00003", "P1", "P2"}))
        << "the ground inspection plot and the plot of ZAb/01 are not in it";
    EXPECT_EQ(w->SSDBGrid1()->column(QStringLiteral("P00003"))->width(), 800);
    EXPECT_EQ(w->SSDBGrid1()->column(QStringLiteral("Fields"))->width(), 2000);
    EXPECT_EQ(w->SSDBGrid1()->column(QStringLiteral("Mean"))->width(), 1000);

    // The zero of P1 is left out of the divisor too: (10 + 20) / 2 = 15.00, while dividing by all
    // three plots would give 10.00. The seepage mean works the same way: NP as 0 drops out and
    // leaves 10 / 1 = 10.00.
    EXPECT_EQ(cell("Elevation", "Mean"), "15.00");
    EXPECT_EQ(cell("Slope Gradient", "Mean"), "");
    EXPECT_EQ(cell("Seepage Depth", "Mean"), "10.00") << "NP counts as 0";
    EXPECT_EQ(cell("Location", "Mean"), "");
    // Degrees, minutes and seconds are joined with colons even when they are empty, so a plot
    // without coordinates shows "::" and not a blank cell.
    EXPECT_EQ(cell("Latitude", "P1"), "49:15:30");
    EXPECT_EQ(cell("Latitude", "P2"), "::");
    EXPECT_EQ(cell("Date", "P1"), "03/04/2021");
    EXPECT_EQ(cell("X Coordinate", "P1"), "12.5");
    EXPECT_FALSE(w->Gauge()->isVisible());
    EXPECT_TRUE(LayoutFits(w));
    saveScreenshot(main.get(), QStringLiteral("frmReportsA"));

    // Both kinds: the ground inspection plot comes in.
    click(w->Option1(2));
    run();
    showUnit(QStringLiteral("ZA/01"));
    EXPECT_EQ(gridColumns(), (QStringList{"Fields", "Mean", "G1", "P00003", "P1", "P2"}));
    EXPECT_EQ(totals(), "Total records: 4");
}

TEST_F(Reports, FilterRowsFindDatesAndQuotedNamesWhateverTheLocale)
{
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The two dates mirror each other: 03/04/2021 read day first would be 3 April, the date of P2.
    // A mix-up of day and month would therefore find ZB/02 instead of ZA/01, not just an empty
    // result.
    addPlot("P1", "ZA", QVariant(), "01", {{"Date", "2021-03-04"}, {"SiteSurveyor", "O'Brien"}});
    addPlot("P2", "ZB", QVariant(), "02", {{"Date", "2021-04-03"}, {"SiteSurveyor", "Smith"}});
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));

    setRow(0, QStringLiteral("Date"), QStringLiteral("="), QStringLiteral("03/04/2021"));
    QStringList dates;
    for (int r = 0; r < w->cboCriteria(0)->rows(); ++r)
        dates << w->cboCriteria(0)->list().value(r);
    EXPECT_EQ(dates, (QStringList{"03/04/2021", "04/03/2021"}));
    // The row shows the date month first while the condition compares with the stored form, so
    // BuildWhere() has to turn 03/04/2021 into 2021-03-04.
    EXPECT_EQ(w->BuildWhere(), " WHERE   [Date] ='2021-03-04' ");
    run();
    EXPECT_EQ(w->UnitCount(), 1);
    EXPECT_EQ(caption(), "ZA/01");

    pressAccessKey(Qt::Key_C, w->cmdClear());
    EXPECT_EQ(w->cboVariables(0)->text(), "");
    setRow(0, QStringLiteral("SiteSurveyor"), QStringLiteral("="), QStringLiteral("O'Brien"));
    // A quote inside a value is doubled, as SQL text literals require; left single, it would end
    // the literal right after the O.
    EXPECT_EQ(w->BuildWhere(), " WHERE   [SiteSurveyor] ='O''Brien' ");
    run();
    EXPECT_EQ(w->UnitCount(), 1);
    EXPECT_EQ(gridColumns(), (QStringList{"Fields", "Mean", "P1"}));

    // The lists: the environment names appended, not replaced.
    w->LoadEnvFilter();
    // The choice of the report brought 63 names and this call adds 63 more, which makes 126. Rows
    // count from 0, so row 63 is the first of the appended ones.
    EXPECT_EQ(w->cboVariables(2)->rows(), 126);
    EXPECT_EQ(w->cboVariables(2)->list().value(63), "Zone");
    choose(QStringLiteral("WHA"), -1);
    EXPECT_EQ(w->cboVariables(0)->rows(), 4);
    EXPECT_TRUE(w->Option1(2)->isChecked());
    EXPECT_TRUE(w->Option2(0)->isVisible() && w->Option2(0)->isChecked());
    EXPECT_TRUE(LayoutFits(w));
}

TEST_F(Reports, CriteriaListsHoldTheValuesOfTheProjectAndKind)
{
    addPlot("P1", "ZC", QVariant(), "01");
    addPlot("P2", "ZA", QVariant(), "01");
    addPlot("P3", "ZA", QVariant(), "02");
    addPlot("P4", QVariant(), QVariant(), QVariant());
    addPlot("G1", "GZ", QVariant(), "01", {{"Orlanti", -1}});
    addPlot("B1", "ZZ", QVariant(), "01", {}, betaId);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"), 0);  // Long Form
    run();
    EXPECT_EQ(caption(), "") << "the plot without a unit comes first, and shows nothing";
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
    // The last unit is shown so that the grid is full before the pick below; from the empty unit,
    // an empty grid after the pick would prove nothing.
    click(w->cmdMoveLast());
    ASSERT_GT(w->SSDBGrid1()->columnCount(), 0);
    ASSERT_TRUE(navigationEnabled());

    ASSERT_TRUE(pick(w->cboVariables(0), QStringLiteral("Zone")));
    QStringList zones;
    for (int r = 0; r < w->cboCriteria(0)->rows(); ++r)
        zones << w->cboCriteria(0)->list().value(r);
    // Two zones remain out of six plots. ZA is held twice and listed once, P4 has none, GZ belongs
    // to the other kind and ZZ to the other project. ZC was added before ZA, so the order shows
    // the sorting.
    EXPECT_EQ(zones, (QStringList{"ZA", "ZC"}));
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0) << "a pick empties the grid";
    EXPECT_TRUE(navigationDisabled());

    // Row 1 narrowed by row 0.
    setRow(0, QStringLiteral("Zone"), QStringLiteral("="), QStringLiteral("ZA"));
    ASSERT_TRUE(pick(w->cboVariables(1), QStringLiteral("SiteSeries")));
    EXPECT_EQ(w->cboCriteria(1)->rows(), 2);

    // A pick below an empty row.
    click(w->cmdClear());
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    ASSERT_TRUE(pick(w->cboVariables(1), QStringLiteral("Zone")));
    ASSERT_EQ(script.shown().size(), 1u);
    // Rows are indexed from 0 in the code and numbered from 1 in the messages: the pick in
    // cboVariables(1) is "row 2", and the empty row above it is "row 1".
    EXPECT_EQ(script.shown()[0].text,
              "Please fill in filter row 1 (a variable, an operator and a value) before choosing a variable in row 2.");
    EXPECT_EQ(w->cboCriteria(1)->rows(), 0);

    // An incomplete row stops "R&un" before anything runs.
    w->cboVariables(1)->setText(QString());
    // Kept to compare by identity after the run: the same pointer means that no new list was made,
    // not even one with equal content.
    const db::RecordsetPtr units = w->UnitList();
    // Two answers for two boxes. Picking at index 2 below empty rows brings the first, as before.
    // The variable stays in its row all the same, so the run stops there with the second. Counting
    // the earlier box, that message is shown()[2].
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    ASSERT_TRUE(pick(w->cboVariables(2), QStringLiteral("Elevation")));
    run();
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[2].text, "Filter row 3: please choose an operator and a value, or clear the variable.");
    EXPECT_EQ(w->UnitList(), units) << "no new unit list";
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
}

TEST_F(Reports, PrintAllUnitsAsksOnceAndPrintsEachUnitUnderItsHeader)
{
    addPlot("P1", "ZA", QVariant(), "01", {{"Elevation", 1}});
    addPlot("P2", "ZB", QVariant(), "02", {{"Elevation", 2}});
    addPlot("P3", "ZC", QVariant(), "03", {{"Elevation", 3}});
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    run();
    ASSERT_EQ(w->UnitCount(), 3);

    // Each unit is a print job of its own. The settings are copied at printBegin so that the
    // headers can be compared after the printing is over.
    std::vector<ui::PrintSettings> jobs;
    QObject::connect(w->SSDBGrid1(), &ui::DataGrid::printBegin, w,
                     [&jobs](ui::PrintSettings& settings) { jobs.push_back(settings); });
    const QString pdf = dir.filePath(QStringLiteral("units.pdf"));
    {
        ui::TestScript script;
        script.answerPrint(pdf);
        click(w->cmdPrintAll());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].kind, ui::BoxKind::Print);
    }
    ASSERT_EQ(jobs.size(), 3u);
    QStringList headers;
    for (const ui::PrintSettings& job : jobs)
        headers << job.pageHeader;
    QStringList units{"ZA/01", "ZB/02", "ZC/03"};
    QStringList expected;
    // The marker <page number> is still plain text at printBegin. The first job's header reads
    // "Project: Alpha: QEL Unit: ZA/01: Page <page number>".
    for (const QString& unit : units)
        expected << QStringLiteral("Project: Alpha: QEL Unit: ") + unit + QStringLiteral(": Page <page number>");
    EXPECT_EQ(headers, expected);
    EXPECT_FALSE(jobs[0].rowShading);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    // Printing walks through the list and leaves the last unit on show; it does not go back to the
    // one shown before.
    EXPECT_EQ(caption(), units.last());
    EXPECT_EQ(gridColumns(), (QStringList{"Fields", "Mean", "P3"}));
    EXPECT_TRUE(w->isEnabled());
    // The list stands past its last unit: "&<" shows the last one.
    click(w->cmdMovePrevious());
    EXPECT_EQ(caption(), units.last());
    EXPECT_EQ(navigator(), "   Plot 3 of 3");

    // The main window's "Print &Grid": the unit shown, shaded when asked.
    jobs.clear();
    main->mnuIncludeRowShading()->setChecked(true);
    {
        ui::TestScript script;
        script.answerPrint(dir.filePath(QStringLiteral("grid.pdf")));
        main->mnuPrintGrid()->trigger();
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pageHeader, expected.last());
    EXPECT_TRUE(jobs[0].rowShading);

    // Cancelled: nothing printed.
    jobs.clear();
    {
        ui::TestScript script;
        script.cancelPrint();
        click(w->cmdPrintAll());
    }
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(caption(), units.last());
}

// The pages of a printed file, and whether it is whole.
int pdfPages(const QByteArray& pdf)
{
    int pages = 0;
    // The search text is 11 characters long and also begins "/Type /Pages", the entry of the page
    // tree, so the character after it decides: an "s" is not counted. One tree and two pages give
    // 2. Going on from at + 1 keeps the search from finding the same place again.
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s")
            ++pages;
    return pages;
}

TEST_F(Reports, PrintAllUnitsGoesWithTheReportWhoseUnitsItHolds)
{
    addPlot("P1", "ZA", QVariant(), "01", {{"Elevation", 1}});
    addPlot("P2", "ZB", QVariant(), "02", {{"Elevation", 2}});
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    // The changes are kept as functions so that each starts from the same point: the loop chooses
    // and runs the environment report again before every one, since the change before it has taken
    // the units away.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"another report chosen, not run", [this] { choose(QStringLiteral("Vegetation"), -1); }},
        {"a summary chosen",
         [this] {
             ui::TestScript script;
             script.answerMsgBox(ui::vbOK);  // no species: nothing to list
             choose(QStringLiteral("All Species"), -1);
         }},
        {"the wildlife report chosen", [this] { choose(QStringLiteral("WHA"), -1); }},
        {"another kind of plots", [this] { click(window()->Option1(0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        choose(QStringLiteral("Environment"));
        run();
        // Asserted first, because a hidden button and a count of 0 after the change mean something
        // only if the units were there before it.
        ASSERT_EQ(w->UnitCount(), 2);
        ASSERT_TRUE(w->cmdPrintAll()->isVisible() && w->cmdPrintAll()->isEnabled());
        c.change();
        EXPECT_FALSE(w->cmdPrintAll()->isVisible());
        EXPECT_FALSE(w->cmdPrintAll()->isEnabled());
        EXPECT_EQ(w->UnitCount(), 0) << "the units went with their report";
    }
}

TEST_F(Reports, EscStopsPrintAllUnitsBetweenUnitsAndTheFileHoldsThePagesPrinted)
{
    addPlot("P1", "ZA", QVariant(), "01", {{"Elevation", 1}});
    addPlot("P2", "ZB", QVariant(), "02", {{"Elevation", 2}});
    addPlot("P3", "ZC", QVariant(), "03", {{"Elevation", 3}});
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    run();
    ASSERT_EQ(w->UnitCount(), 3);
    int jobs = 0;
    QObject::connect(w->SSDBGrid1(), &ui::DataGrid::printBegin, w, [&jobs](ui::PrintSettings&) { ++jobs; });

    // A unit first gets its caption and is printed after that. Esc at the second caption therefore
    // leaves one unit printed, and Esc at the first leaves none.
    const struct {
        const char* what;
        int escAtUnit;  // Esc pressed as this unit (from 1) comes up
        int printed;
    } cases[] = {
        {"Esc as the second unit comes up", 2, 1},
        {"Esc as the first unit comes up", 1, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        jobs = 0;
        int unitsShown = 0;
        const QMetaObject::Connection pressEsc =
            QObject::connect(w->Label1(3), &reports::CaptionLabel::captionSet, w, [&] {
                // Equality, not "at least", presses Esc once. If more units still came up,
                // unitsShown would go on counting and the check after the printing would show it.
                if (++unitsShown == c.escAtUnit)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main.get(),
                                    Qt::Key_Escape);
            });
        // A new name for each case, stopped1.pdf and then stopped2.pdf. With a shared name, the
        // first case's file would still be there when the second expects none.
        const QString pdf = dir.filePath(QStringLiteral("stopped%1.pdf").arg(++n));
        {
            ui::TestScript script;
            script.answerPrint(pdf);
            click(w->cmdPrintAll());
            EXPECT_EQ(script.shown().size(), 1u) << "the print dialog and nothing else";
        }
        // The lambda holds references to unitsShown and c, which end with this pass of the loop,
        // so the connection must be cut before the next one.
        QObject::disconnect(pressEsc);
        EXPECT_EQ(unitsShown, c.escAtUnit) << "no unit after Esc";
        EXPECT_EQ(jobs, c.printed);
        QFile file(pdf);
        if (c.printed == 0) {
            EXPECT_FALSE(file.exists()) << "nothing printed: no file";
        } else {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
            EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << "a whole file";
            // A unit of one plot takes one page here, so pages and units can be compared directly.
            EXPECT_EQ(pdfPages(bytes), c.printed) << "the pages of the units printed";
        }
        EXPECT_TRUE(w->isEnabled());
        EXPECT_TRUE(w->cmdPrintAll()->isEnabled());
    }
}

TEST_F(Reports, ExportModeListsThePlotsAndHandsThemToTheExport)
{
    addPlot("P1", "ZZ", QVariant(), "01");
    addPlot("P2", "ZZ", QVariant(), "01");
    addPlot("P3", "YY", QVariant(), "02");
    startWithAlpha();
    // This row shows whether the table is touched: group_concat has to give "OLD" at the end, and
    // a row added, removed or replaced would change that text.
    gUserDatabase->execute("INSERT INTO TmpEnv (PlotNumber) VALUES ('OLD')");
    int listed = 0;
    int exported = 0;
    int unitsHanded = 0;
    // Starts as true, so the check after the run also fails when the hook is never called.
    bool enabledWhileListing = true;
    QStringList handed;
    reports::reportsExportTargets().loadExport = [&](frmReportsA& w) {
        ++listed;
        unitsHanded = w.UnitCount();
        enabledWhileListing = w.cmdRun()->isEnabled();
        w.List1()->clear();
        // Each item as the listing makes it: the words shown, the plot's number as stored.
        for (const QString& number : {QStringLiteral("P2"), QStringLiteral("P1")}) {
            // Made with the list as its parent, the item adds itself to the list and is owned by
            // it, so nothing deletes it here.
            auto* item = new QListWidgetItem(number + QStringLiteral(" (shown)"), w.List1());
            item->setData(reports::kListedPlotNumber, number);
        }
    };
    reports::reportsExportTargets().exportWithFilter = [&](frmReportsA& w) {
        ++exported;
        for (int i = 0; i < w.List1()->count(); ++i)
            handed << w.List1()->item(i)->data(reports::kListedPlotNumber).toString();
    };

    frmReportsA* w = reports::OpenReportsForExport();
    ASSERT_EQ(w, window());
    QApplication::setActiveWindow(main.get());
    EXPECT_EQ(w->Frame1()->title(), "STEP 1: Choose Data Type");
    EXPECT_EQ(w->Frame2()->title(), "STEP 2: Optional Filtering");
    EXPECT_EQ(w->SSDBCombo1()->text(), "Export");
    EXPECT_EQ(w->SSDBCombo1()->rows(), 0);
    EXPECT_TRUE(w->Option1(2)->isChecked());
    EXPECT_EQ(w->cmdMainMenu()->text(), "&Project Manager");
    EXPECT_FALSE(w->cmdPrintAll()->isVisible());
    EXPECT_EQ(w->cboVariables(0)->rows(), 63);
    EXPECT_TRUE(LayoutFits(w));

    run();
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(unitsHanded, 2) << "a project without vegetation has its units";
    EXPECT_FALSE(enabledWhileListing) << "no second run while one is going";
    EXPECT_TRUE(w->cmdRun()->isEnabled());
    EXPECT_TRUE(w->cmdPrintAll()->isVisible());
    EXPECT_EQ(w->cmdPrintAll()->text(), "&Export");

    click(w->cmdPrintAll());
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(handed, (QStringList{"P2", "P1"}));
    EXPECT_EQ(gUserDatabase->scalar("SELECT group_concat(PlotNumber) FROM TmpEnv").toString(), "OLD")
        << "the export keeps nothing in the database it reads";

    // "&Project Manager" hides the window; the menu then opens an ordinary one.
    click(w->cmdMainMenu());
    // The window is hidden but still loaded, as the next check shows. After openReports() the test
    // works with the pointer it returns and no longer with w.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(window(), w);
    frmReportsA* ordinary = openReports();
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->cmdMainMenu()->text(), "&Main Menu");
    EXPECT_EQ(ordinary->SSDBCombo1()->rows(), 9);
    EXPECT_TRUE(reports::gReportsCaller.isEmpty());
}

TEST_F(Reports, ReadOnlyDatabaseListsThePlotsAndExportsThemWithoutWritingIt)
{
    addPlot("P1", "ZZ", QVariant(), "01");
    startWithAlpha();
    gUserDatabase->execute("INSERT INTO TmpEnv (PlotNumber) VALUES ('OLD')");
    // The copy is taken after the plot and the OLD row are in, since a database opened read-only
    // cannot be given them later.
    const QString copy = dir.filePath(QStringLiteral("readonly.mdb"));
    ASSERT_TRUE(QFile::copy(databasePath, copy));
    // The writable handle is kept here and put back at the end, so what runs after the test body
    // finds the global as startWithAlpha() left it.
    const db::DatabasePtr writable = gUserDatabase;
    gUserDatabase = db::Database::openReadOnly(copy);
    ASSERT_TRUE(gUserDatabase->isReadOnly());
    int exported = 0;
    reports::reportsExportTargets().loadExport = [](frmReportsA& w) { w.List1()->addItem(QStringLiteral("P1")); };
    reports::reportsExportTargets().exportWithFilter = [&exported](frmReportsA&) { ++exported; };
    frmReportsA* w = reports::OpenReportsForExport();
    QApplication::setActiveWindow(main.get());
    run();
    ASSERT_TRUE(w->cmdPrintAll()->isVisible());
    // Taken after the run, so the comparison covers the export alone. Comparing bytes also catches
    // a write that leaves the queried rows the same.
    const QByteArray before = fileBytes(copy);
    {
        ui::TestScript script;  // no box: an export only reads
        click(w->cmdPrintAll());
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(gUserDatabase->scalar("SELECT group_concat(PlotNumber) FROM TmpEnv").toString(), "OLD");
    EXPECT_EQ(fileBytes(copy), before);
    gUserDatabase = writable;
}

TEST_F(Reports, DatabaseFailuresAreSaidInPlainWords)
{
    addPlot("P1", "ZA", QVariant(), "01");
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    run();
    ASSERT_GT(w->SSDBGrid1()->columnCount(), 0);

    // Renaming the table after a good run gives two different failures. The units are already
    // listed, so moving among them fails when one unit's report is made; a new run fails earlier,
    // at the listing.
    gUserDatabase->execute("ALTER TABLE tblPlotData RENAME TO tblPlotsElsewhere");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    click(w->cmdMoveFirst());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.startsWith("The report of the unit ZA/01 could not be made."))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(w->SSDBGrid1()->columnCount(), 0);
    // No override cursor may be left over: a wait cursor set for the work has to be taken back
    // when it fails as well, or it would cover the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->Gauge()->isVisible());
    EXPECT_TRUE(w->isEnabled());

    run();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[1].text.startsWith("The units could not be listed."));
    EXPECT_FALSE(script.shown()[1].text.contains("SELECT", Qt::CaseInsensitive));
    EXPECT_TRUE(navigationDisabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w->cmdRun()->isEnabled());
}

// Tab from the report chosen into STEP 2: the reader is told of the data
// type with the keys, as a radio button, never of the frame that holds it;
// as the data types come up enabled and with one chosen alike.
TEST_F(Reports, TabIntoTheDataTypesSaysTheOptionNotItsFrame)
{
    addPlot("P1", "ZA", QVariant(), "01");
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    for (int chosen : {-1, 1}) {
        SCOPED_TRACE(chosen < 0 ? "none chosen" : "Orlanti chosen");
        choose(QStringLiteral("Environment"), chosen);
        // Focus is set and pending events are handled before the recorder exists, so that it hears
        // the effect of Tab alone.
        w->SSDBCombo1()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        test::AccessibleEvents heard;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab goes to the checked button of a radio group; with none checked, the first one is
        // expected.
        QRadioButton* option = w->Option1(chosen < 0 ? 0 : chosen);
        ASSERT_EQ(QApplication::focusWidget(), option);
        const test::HeardEvent last = heard.lastFocus();
        EXPECT_EQ(last.object, option) << heard.focusAndActivation().join(u'|').toStdString();
        EXPECT_EQ(last.name, option->text());
        EXPECT_EQ(last.role, QAccessible::RadioButton);
        // All focus events are checked, not just the last: a frame announced in passing before the
        // option would go unnoticed by lastFocus().
        for (const test::HeardEvent& e : heard.of(QAccessible::Focus))
            EXPECT_EQ(e.object, option) << "said: " << e.name.toStdString() << " role " << int(e.role);
    }
}

}  // namespace

}  // namespace kalto::test
