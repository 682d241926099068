// The wildlife habitat validator on a small project: species and codes of
// the habitat, evidence-of-use and management rows and of the plot, and the
// habitat ratings gathered by MyUnionQry.
#include "validator_fixture.h"

#include "validation/FormValidators.h"

using namespace kalto;
using namespace kalto::test;
using kalto::validation::ValidateWHAForm;

namespace {

class WildlifeValidator : public ValidatorTest {
protected:
    QStringList whaLines(bool groundInspection = false) { return lines(ValidateWHAForm, groundInspection); }
};

}  // namespace

TEST_F(WildlifeValidator, EachKindOfRowGivesItsLine)
{
    struct Case {
        const char* name;
        Values plot;
        const char* table;  // one child row of the plot, when named
        Values row;
        QStringList expected;
    };
    // A-AMMA is a wildlife species, S a season, 1 a rating.
    const std::vector<Case> cases = {
        {"a habitat row's species", {}, "tblWildlifeHabitatList", {{"WildlifeSpecies", "X"}},
         {"WHA Form, PlotNumber: P12,Wildlife Species: X"}},
        {"an evidence-of-use species", {}, "tblWildlifeHabitatUse", {{"UseSpecies", "X"}},
         {"WHA Form, PlotNumber: P12,Wildlife Species: X"}},
        {"a management species", {}, "tblWildlifeManagement", {{"ManagementSpecies", "X"}},
         {"WHA Form, PlotNumber: P12,Wildlife Species: X"}},
        {"a rating, whatever the other ratings of its row",
         {}, "tblWildlifeHabitatList", {{"ContextFood", "1"}, {"ContextThermal", "9"}},
         {"WHA Form, PlotNumber: P12,Field Type: ContextThermal,Plot Type Food: 9"}},
        {"a non-habitat code of the plot", {{"NonHabitatType2", "n9"}}, nullptr, {},
         {"WHA Form, PlotNumber: P12,NonHabitat Type2: n9"}},
        {"a management code", {}, "tblWildlifeManagement", {{"ManagementFeasibility", "f9"}},
         {"WHA Form, PlotNumber: P12,Management Feasibility: f9"}},
        {"an evidence-of-use code", {}, "tblWildlifeHabitatUse", {{"EUDescriptor2", "d9"}},
         {"WHA Form, PlotNumber: P12,EU Descriptor2: d9"}},
        {"listed codes in any letter case, Null and empty pass",
         {{"NonHabitatType1", ""}, {"NonHabitatDistance1", QVariant()}},
         "tblWildlifeHabitatList",
         {{"WildlifeSpecies", "a-amma"}, {"Season", "s"}, {"PlotTypeFood", "1"}, {"PlotTypeThermal", QVariant()},
          {"ContextImpact1", QVariant()}, {"ContextFC_LR2", QVariant()}},
         {}},
    };
    for (const Case& c : cases) {
        db->execute("DELETE FROM tblPlotData");
        const qint64 id = plot("P12", c.plot);
        if (c.table)
            child(c.table, id, c.row);
        EXPECT_EQ(whaLines(), c.expected) << c.name;
    }
}

TEST_F(WildlifeValidator, ChecksComeInTheirOrderEachRowItsOwnLine)
{
    const qint64 p1 = plot("P1", {{"NonHabitatDistance1", "d9"}});
    child("tblWildlifeHabitatList", p1,
          {{"WildlifeSpecies", "X"}, {"PlotTypeFood", "19"}, {"ContextSuitability", "18"},
           {"ContextHabitatFeature1", "h9"}, {"ContextConfidence2", "9"}});
    child("tblWildlifeHabitatList", p1, {{"WildlifeSpecies", "X"}, {"HabitatUse", "u9"}});
    child("tblWildlifeManagement", p1, {{"ManagementSeason", "s9"}, {"ManagementTechniques", "t9"}});
    child("tblWildlifeHabitatUse", p1, {{"PlotActivity", "a9"}, {"UseSpecies", "Y"}});
    EXPECT_EQ(whaLines(), QStringList({
                              "WHA Form, PlotNumber: P1,Wildlife Species: X",
                              "WHA Form, PlotNumber: P1,Wildlife Species: X",
                              "WHA Form, PlotNumber: P1,Wildlife Species: Y",
                              "WHA Form, PlotNumber: P1,NonHabitat Distance1: d9",
                              "WHA Form, PlotNumber: P1,Management Season: s9",
                              "WHA Form, PlotNumber: P1,Habitat Use: u9",
                              "WHA Form, PlotNumber: P1,Field Type: PlotTypeFood,Plot Type Food: 19",
                              "WHA Form, PlotNumber: P1,Field Type: ContextSuitability,Plot Type Food: 18",
                              "WHA Form, PlotNumber: P1,Context Habitat Feature1: h9",
                              "WHA Form, PlotNumber: P1,Context Confidence2: 9",
                              "WHA Form, PlotNumber: P1,Plot Activity: a9",
                              "WHA Form, PlotNumber: P1,Management Techniques: t9",
                          }));
}

TEST_F(WildlifeValidator, ASeasonWithoutDescriptionIsReported)
{
    db->execute("INSERT INTO USysTableOfListsWild (SeasonCode) VALUES ('K')");
    const qint64 p1 = plot("P1");
    child("tblWildlifeHabitatList", p1, {{"Season", "K"}});
    child("tblWildlifeManagement", p1, {{"ManagementSeason", "K"}});
    EXPECT_EQ(whaLines(), QStringList({"WHA Form, PlotNumber: P1,Season: K",
                                       "WHA Form, PlotNumber: P1,Management Season: K"}));
}

TEST_F(WildlifeValidator, EachPlotKindIsCheckedApartAndTheRatingsQueryHoldsTheLastRun)
{
    const qint64 p1 = plot("P1", {{"NonHabitatType1", "n9"}});
    child("tblWildlifeHabitatList", p1, {{"PlotTypeSecurity", "19"}});
    const qint64 g1 = plot("G1", {}, true);
    child("tblWildlifeHabitatList", g1, {{"ContextFood", "17"}});
    const qint64 x1 = otherPlot("X1", {{"NonHabitatType1", "n8"}});
    child("tblWildlifeHabitatList", x1, {{"PlotTypeSecurity", "18"}});

    EXPECT_EQ(whaLines(), QStringList({"WHA Form, PlotNumber: P1,NonHabitat Type1: n9",
                                       "WHA Form, PlotNumber: P1,Field Type: PlotTypeSecurity,Plot Type Food: 19"}));
    EXPECT_EQ(whaLines(true), QStringList{"WHA Form, PlotNumber: G1,Field Type: ContextFood,Plot Type Food: 17"});

    // One view of the name, TEMP, with the project and plot kind of the last run.
    const auto views = db->query("SELECT sql FROM temp.sqlite_master WHERE type = 'view' AND name = 'MyUnionQry'");
    ASSERT_EQ(views.size(), 1u);
    const QString sql = views[0][0].toString();
    EXPECT_TRUE(sql.contains(QStringLiteral("ProjectID = %1 ").arg(project))) << sql.toStdString();
    EXPECT_TRUE(sql.contains("Orlanti = -1")) << sql.toStdString();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM main.sqlite_master WHERE name = 'MyUnionQry'").toInt(), 0);
    EXPECT_EQ(db->query("SELECT FieldType, PlotTypeFood FROM MyUnionQry").size(), 1u);
}
