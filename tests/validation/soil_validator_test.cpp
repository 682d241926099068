// The soil validator on a small project: codes of the plot row and of its
// organic and mineral horizons, and the lines the run gives, in their order.
#include "validator_fixture.h"

#include "validation/FormValidators.h"

using namespace kalto;
using namespace kalto::test;
using kalto::validation::ValidateSoilForm;

namespace {

// Plots and horizons come from the base fixture; this class only fixes the validator to the soil
// form's. Its helper has a name of its own, so the base's lines stays visible and needs no
// qualifying.
class SoilValidator : public ValidatorTest {
protected:
    QStringList soilLines(bool groundInspection = false) { return lines(ValidateSoilForm, groundInspection); }
};

}  // namespace

// The bad codes sit on the plot row, on an organic horizon or on a mineral one, and each kind of
// row has its own wording.
TEST_F(SoilValidator, EachKindOfRowGivesItsLine)
{
    // Expected lines keep the form's uneven spacing: a blank stands before "Soil Horizon" but not
    // before "Mineral Horizon", and none follows the colon before a code. An empty organic or
    // mineral set means no horizon row at all, not a row without codes. In the structure kind case
    // PL and CO are swapped between the tables: a validator with one merged list would report
    // neither, and one using the organic list for both would miss CO.
    struct Case {
        const char* name;
        Values plot;
        Values organic;  // one organic horizon when not empty
        Values mineral;  // one mineral horizon when not empty
        QStringList expected;
    };
    // MA and GR are in both structure kind lists, CO only in the organic
    // one, PL only in the mineral one.
    const std::vector<Case> cases = {
        {"a rock type missing from its list", {{"BedrockGeology2", "XX"}}, {}, {},
         {"Soil Form, PlotNumber: P1,BedrockGeology2:XX"}},
        {"an organic horizon's code", {}, {{"Horizon", "LF"}, {"StructureKind", "QQ"}}, {},
         {"Soil Form, PlotNumber: P1, Soil Horizon: LF,StructureKind:QQ"}},
        {"a mineral horizon's code", {}, {}, {{"Horizon", "Bm"}, {"StructureKind", "QQ"}},
         {"Soil Form, PlotNumber: P1,Mineral Horizon: Bm,StructureKind:QQ"}},
        {"each horizon table's own structure kinds",
         {},
         {{"Horizon", "LF"}, {"StructureKind", "PL"}},
         {{"Horizon", "Bm"}, {"StructureKind", "CO"}},
         {"Soil Form, PlotNumber: P1, Soil Horizon: LF,StructureKind:PL",
          "Soil Form, PlotNumber: P1,Mineral Horizon: Bm,StructureKind:CO"}},
        {"a horizon without a name", {}, {{"vonPost", "99"}}, {},
         {"Soil Form, PlotNumber: P1, Soil Horizon: ,vonPost:99"}},
        {"listed codes in any letter case, Null and empty pass",
         {{"BedrockGeology", "gr"}, {"BedrockGeology2", ""}, {"HumusForm", QVariant()}, {"pHMethodCodeMineral", ""}},
         {{"Horizon", "LF"}, {"StructureKind", "ma"}, {"vonPost", "10"}, {"FecalAbundance", ""}},
         {{"Horizon", "Bm"}, {"StructureKind", "GR"}, {"ColourAspect", QVariant()}},
         {}},
        {"both pH methods share one list",
         {{"pHMethodCodeOrganic", "Z1"}, {"pHMethodCodeMineral", "Z2"}}, {}, {},
         {"Soil Form, PlotNumber: P1,pHMethodCodeOrganic:Z1", "Soil Form, PlotNumber: P1,pHMethodCodeMineral:Z2"}},
    };
    for (const Case& c : cases) {
        // The horizons of the case before must drop out together with their plot, or their lines
        // would turn up in this case.
        db->execute("DELETE FROM tblPlotData");
        const qint64 p1 = plot("P1", c.plot);
        if (!c.organic.empty())
            child("tblOrganicHorizons", p1, c.organic);
        if (!c.mineral.empty())
            child("tblMineralHorizons", p1, c.mineral);
        // Not fatal, so the remaining cases still run, and the name tells which one failed.
        EXPECT_EQ(soilLines(), c.expected) << c.name;
    }
}

// Three levels of order are tested at once: the kind of row, then the check, then plot number and
// horizon name.
TEST_F(SoilValidator, PlotLinesComeFirstThenOrganicThenMineralEachCheckByPlotAndHorizon)
{
    // P2 is stored before P1, and below C before Ae, so an unsorted run would give the lines in
    // another order than expected.
    const qint64 p2 = plot("P2", {{"SoilDrainage", "d9"}, {"SoilMoistureSubClass", "m9"}});
    const qint64 p1 = plot("P1", {{"SoilDrainage", "d9"}});
    for (const qint64 id : {p2, p1}) {
        child("tblMineralHorizons", id, {{"Horizon", "C"}, {"StructureClass", "s9"}});
        // This horizon offends twice. Its two lines must not stand together, because the
        // StructureClass check finishes all horizons before ColourAspect begins.
        child("tblMineralHorizons", id, {{"Horizon", "Ae"}, {"StructureClass", "s9"}, {"ColourAspect", "a9"}});
        child("tblOrganicHorizons", id, {{"Horizon", "H"}, {"MycelAbundance", "9"}});
    }
    // Two horizons of one plot with the same name and code give two lines.
    child("tblOrganicHorizons", p1, {{"Horizon", "H"}, {"MycelAbundance", "9"}});
    // Another project's codes are never read.
    const qint64 x = otherPlot("P0", {{"SoilDrainage", "d9"}});
    // The codes match those of this project's own plots, so only the number P0 in a line would
    // give a leak away.
    child("tblOrganicHorizons", x, {{"Horizon", "H"}, {"MycelAbundance", "9"}});

    // Twelve lines: three from the plot rows, three from organic horizons, four for StructureClass
    // and two for ColourAspect. P2 leads because SoilMoistureSubClass is checked before
    // SoilDrainage, and P1 has no bad code there.
    EXPECT_EQ(soilLines(), QStringList({
                               "Soil Form, PlotNumber: P2,SoilMoistureSubClass:m9",
                               "Soil Form, PlotNumber: P1,SoilDrainage:d9",
                               "Soil Form, PlotNumber: P2,SoilDrainage:d9",
                               "Soil Form, PlotNumber: P1, Soil Horizon: H,MycelAbundance:9",
                               "Soil Form, PlotNumber: P1, Soil Horizon: H,MycelAbundance:9",
                               "Soil Form, PlotNumber: P2, Soil Horizon: H,MycelAbundance:9",
                               "Soil Form, PlotNumber: P1,Mineral Horizon: Ae,StructureClass:s9",
                               "Soil Form, PlotNumber: P1,Mineral Horizon: C,StructureClass:s9",
                               "Soil Form, PlotNumber: P2,Mineral Horizon: Ae,StructureClass:s9",
                               "Soil Form, PlotNumber: P2,Mineral Horizon: C,StructureClass:s9",
                               "Soil Form, PlotNumber: P1,Mineral Horizon: Ae,ColourAspect:a9",
                               "Soil Form, PlotNumber: P2,Mineral Horizon: Ae,ColourAspect:a9",
                           }));
}

// A horizon follows the kind of its plot. Each plot offends in columns the other leaves unset, so
// a line in the wrong run can be told at once.
TEST_F(SoilValidator, EachPlotKindIsCheckedApart)
{
    const qint64 p = plot("P1", {{"HydroGeo", "h9"}});
    child("tblMineralHorizons", p, {{"Horizon", "Bm"}, {"PercentCoarseFragsShape", "x"}});
    // The last argument makes this a ground inspection plot, which the default run leaves out.
    const qint64 g = plot("G1", {{"WaterSource", "w9"}}, true);
    child("tblOrganicHorizons", g, {{"Horizon", "LF"}, {"StructureDegree", "x"}});
    EXPECT_EQ(soilLines(), QStringList({"Soil Form, PlotNumber: P1,HydroGeo:h9",
                                        "Soil Form, PlotNumber: P1,Mineral Horizon: Bm,PercentCoarseFragsShape:x"}));
    // The same data read with the other flag gives G1's two lines and none of P1's.
    EXPECT_EQ(soilLines(true), QStringList({"Soil Form, PlotNumber: G1,WaterSource:w9",
                                            "Soil Form, PlotNumber: G1, Soil Horizon: LF,StructureDegree:x"}));
}
