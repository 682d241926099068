// The site validator on a small project: each case stores a few site values
// on plots and reads the lines the run gives, in their order.
#include "validator_fixture.h"

#include "validation/SiteValidator.h"
#include "validation/ValidationRun.h"

using namespace kalto;
using namespace kalto::validation;

namespace {

using test::Values;

// Every classification value that holds together: COAST / CDF / mm, site
// series 01 with its symbol FS.
const Values kCoastUnit = {{"Region", "COAST"}, {"Zone", "CDF"}, {"SubZone", "mm"},
                           {"SiteSeries", "01"}, {"SiteSeriesSymbol", "FS"}};

// Every test here starts with a plot of another project holding two bad codes, so each expected
// list also checks that the run keeps to its own project.
class SiteValidator : public test::ValidatorTest {
protected:
    void SetUp() override
    {
        ValidatorTest::SetUp();
        // Another project's bad codes are never reported.
        otherPlot("X1", {{"MoistureRegime", "zz"}, {"Region", "XX"}});
    }

    // This name hides the base's lines, so the call has to be qualified. False checks the full
    // plots, true the ground inspection plots.
    QStringList lines(bool groundInspection = false) { return ValidatorTest::lines(ValidateSiteForm, groundInspection); }
};

// Values in "more" win over those already there, and new columns are added. The first argument is
// a copy, so kCoastUnit stays whole: with SiteSeries "99" added, the result keeps COAST, CDF, mm
// and FS.
Values with(Values values, const Values& more)
{
    for (const auto& [column, value] : more)
        values[column] = value;
    return values;
}

}  // namespace

TEST_F(SiteValidator, ListedNullAndEmptyCodesPass)
{
    plot("P1", with(kCoastUnit, {{"MoistureRegime", "4"}, {"NutrientRegime", "C"}, {"MesoSlopePosition", "MD"},
                                 {"MoistureRegimeSub", "5"}, {"SiteModifier1", "j"}}));
    // The symbol "zz" gives no line because the plot names no site series whose symbol it could
    // contradict. The empty region counts as not filled in, not as an unknown one.
    plot("P2", {{"MoistureRegime", ""}, {"TransDistrib", QVariant()}, {"Region", ""}, {"SiteSeriesSymbol", "zz"}});
    plot("P3", {});
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(lines(true), QStringList()) << "no ground-inspection plots";
}

// Each case puts its values on a single plot P9 and compares the complete list, so an extra line
// fails it as much as a missing one.
TEST_F(SiteValidator, EachCheckGivesItsLine)
{
    struct Case {
        const char* name;
        Values values;
        QStringList expected;
    };
    // A level is looked up together with those above it. CDF, mm and 01 are known under COAST, but
    // under XX each gives a line of its own, four in all. The symbol line prints the list's symbol
    // and not the stored one: a stored "Fs" is reported as "FS". Symbols compare with regard to
    // letter case, while the codes "md" and "coast" pass.
    const std::vector<Case> cases = {
        {"a code missing from its list", {{"MoistureRegimeSub", "zz"}},
         {"Site Form, PlotNumber: P9,MoistureRegimeSub: zz"}},
        {"an unknown region", {{"Region", "XX"}}, {"Site Form, PlotNumber: P9,Region: XX"}},
        {"an unknown region drags the levels below it along",
         {{"Region", "XX"}, {"Zone", "CDF"}, {"SubZone", "mm"}, {"SiteSeries3", "01"}},
         {"Site Form, PlotNumber: P9,Region: XX", "Site Form, PlotNumber: P9,Region: XX,Zone: CDF ",
          "Site Form, PlotNumber: P9,Region: XX,Zone: CDF,Subzone: mm",
          "Site Form, PlotNumber: P9,Region: XX,Zone: CDF,Subzone: mm,SiteSeries3: 01"}},
        {"a zone without region", {{"Zone", "CDF"}}, {"Site Form, PlotNumber: P9,Region: ,Zone: CDF "}},
        {"a site series its subzone lacks", with(kCoastUnit, {{"SiteSeries2", "77"}}),
         {"Site Form, PlotNumber: P9,Region: COAST,Zone: CDF,Subzone: mm,SiteSeries2: 77"}},
        {"a symbol differing in letter case", with(kCoastUnit, {{"SiteSeriesSymbol", "Fs"}}),
         {"Site Form, PlotNumber: P9,Region: COAST,Zone: CDF,Subzone: mm,Site Series: 01,Site Series Symbol: FS"}},
        {"an empty symbol where the list has one", with(kCoastUnit, {{"SiteSeriesSymbol", ""}}),
         {"Site Form, PlotNumber: P9,Region: COAST,Zone: CDF,Subzone: mm,Site Series: 01,Site Series Symbol: FS"}},
        {"no symbol stored", with(kCoastUnit, {{"SiteSeriesSymbol", QVariant()}}), {}},
        {"site series 00 is never tested for its symbol",
         with(kCoastUnit, {{"SiteSeries", "00"}, {"SiteSeriesSymbol", "zz"}}),
         {"Site Form, PlotNumber: P9,Region: COAST,Zone: CDF,Subzone: mm,SiteSeries: 00"}},
        {"a unit the list lacks gives no symbol line",
         with(kCoastUnit, {{"SiteSeries", "99"}, {"SiteSeriesSymbol", "QQ"}}),
         {"Site Form, PlotNumber: P9,Region: COAST,Zone: CDF,Subzone: mm,SiteSeries: 99"}},
        {"codes compare without regard to case", {{"MesoSlopePosition", "md"}, {"Region", "coast"}}, {}},
    };
    for (const Case& c : cases) {
        // Clears this project only, so the other project's plot from SetUp stays in place for
        // every case.
        db->execute("DELETE FROM tblPlotData WHERE ProjectID = ?", {project});
        plot("P9", c.values);
        EXPECT_EQ(lines(), c.expected) << c.name;
    }
}

// The run goes check by check and sorts by plot number within each. TransDistrib on P2 therefore
// comes before Exposure on P1. Numbers sort as text, which puts P10 between P1 and P2.
TEST_F(SiteValidator, LinesFollowTheChecksThenThePlotNumbers)
{
    plot("P2", {{"SiteModifier2", "y"}, {"TransDistrib", "T9"}});
    plot("P10", {{"SiteModifier2", "y"}});
    plot("P1", {{"SiteModifier2", "y"}, {"Exposure", "E9"}});
    EXPECT_EQ(lines(), QStringList({"Site Form, PlotNumber: P2,TransDistrib: T9",
                                    "Site Form, PlotNumber: P1,Exposure: E9",
                                    "Site Form, PlotNumber: P1,SiteModifier2: y",
                                    "Site Form, PlotNumber: P10,SiteModifier2: y",
                                    "Site Form, PlotNumber: P2,SiteModifier2: y"}));
}

// Both plots hold the same bad MoistureRegimeSub, but only the full plot is reported for it. G1
// has a bad NutrientRegime as well, to show that its run does take place.
TEST_F(SiteValidator, GroundInspectionPlotsAreCheckedApartWithoutTheSubdominantMoisture)
{
    plot("P9", {{"MoistureRegimeSub", "zz"}});
    plot("G1", {{"MoistureRegimeSub", "zz"}, {"NutrientRegime", "Q"}}, true);
    EXPECT_EQ(lines(), QStringList{"Site Form, PlotNumber: P9,MoistureRegimeSub: zz"});
    EXPECT_EQ(lines(true), QStringList{"Site Form, PlotNumber: G1,NutrientRegime: Q"});
}

// Three horizons give two lines: "Of" has a Null code and passes. LF is stored before H but listed
// after it, so the child rows are sorted by the child column.
TEST_F(SiteValidator, ACodeCheckOnAChildTableGivesALinePerChildRow)
{
    // The helper the other forms' checks are built on, over a child table.
    plot("P1", {});
    const qint64 plotId = db->scalar("SELECT PlotID FROM tblPlotData WHERE PlotNumber = 'P1'").toLongLong();
    for (const char* horizon : {"LF", "H", "Of"})
        db->execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon, MycelAbundance) VALUES (?, ?, ?)",
                    {plotId, horizon, QString::fromLatin1(horizon) == "Of" ? QVariant() : QVariant("zz")});
    // The last argument is the plot kind: false takes the full plots, and P1 is one.
    ValidationRun run(*db, project, false);
    // The check finds the offending rows and the caller words the line. The row handed over holds
    // the plot number, the child column and the code, in that order, so the indexes below must
    // follow it.
    run.checkCodes({.column = "MycelAbundance", .table = "tblOrganicHorizons", .childColumn = "Horizon",
                    .listTable = "USysTableOfListsSoil", .listColumn = "MycelAbCode"},
                   [](const db::Row& r) {
                       return "Soil Form, PlotNumber: " + LineText(r[0]) + ",Horizon: " + LineText(r[1]) +
                              ",MycelAbundance: " + LineText(r[2]);
                   });
    EXPECT_EQ(run.lines(), QStringList({"Soil Form, PlotNumber: P1,Horizon: H,MycelAbundance: zz",
                                        "Soil Form, PlotNumber: P1,Horizon: LF,MycelAbundance: zz"}));
}
