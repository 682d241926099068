// The validators of the tree forms on a small project: measured trees,
// wildlife trees and woody debris pieces against the mensuration lists.
#include "validator_fixture.h"

#include "validation/FormValidators.h"

using namespace kalto;
using namespace kalto::test;
using namespace kalto::validation;

namespace {

// One case for any of the three tree tables. Several rows stand for several trees or pieces on the
// same plot, and an empty expected list means that nothing may be reported.
struct Case {
    const char* name;
    std::vector<Values> rows;  // child rows of the plot
    QStringList expected;
};

// The three forms differ only in table, validator and wording, so they share one driver that
// stores the rows, runs the validator and compares the list.
class TreeValidators : public ValidatorTest {
protected:
    // Each case on a fresh plot whose rows are those of the case.
    void runCases(const QString& table, const Validator& validator, const std::vector<Case>& cases,
                  const QString& plotNumber = QStringLiteral("P1"))
    {
        for (const Case& c : cases) {
            // Rows of the case before count no more once their plot is gone. The new plot takes
            // the same number, so the expected lines can name it as a constant.
            db->execute("DELETE FROM tblPlotData");
            const qint64 p1 = plot(plotNumber);
            // Rows are stored in the order the case gives them; where the expected order differs,
            // it comes from the validator.
            for (const Values& row : c.rows)
                child(table, p1, row);
            EXPECT_EQ(lines(validator), c.expected) << c.name;
        }
    }
};

}  // namespace

// Empty text is treated in two ways. With TreeSpp, Conks, DamageType and DamageSeverity all empty,
// only Conks gives a line, since defect columns judge an empty text. Null passes everywhere. In
// the block case two trees give four lines: the species check comes first, then DamageType for FD
// and ZZ, then Conks, although FD was stored second.
TEST_F(TreeValidators, MeasuredTrees)
{
    // FD is a species code, 1 a defect code, I a damage type.
    runCases("tblMensuration", ValidateMWForm,
             {
                 {"a species missing from the list", {{{"TreeSpp", "ZZ"}}},
                  {"Mensuration Form, PlotNumber: P1, Tree Species: ZZ"}},
                 {"a defect code in the Mistletoe column", {{{"TreeSpp", "FD"}, {"Mistletoe", "X"}}},
                  {"Mensuration Form, PlotNumber: P1, Tree Species: FD,MistleToe: X"}},
                 {"two trees with the same unlisted species", {{{"TreeSpp", "ZZ"}}, {{"TreeSpp", "ZZ"}}},
                  {"Mensuration Form, PlotNumber: P1, Tree Species: ZZ",
                   "Mensuration Form, PlotNumber: P1, Tree Species: ZZ"}},
                 {"an empty defect text is judged, an empty species or damage code is not",
                  {{{"TreeSpp", ""}, {"Conks", ""}, {"DamageType", ""}, {"DamageSeverity", ""}}},
                  {"Mensuration Form, PlotNumber: P1, Tree Species: ,Conks: "}},
                 {"a tree without species with an unlisted defect", {{{"Scars", "7"}}},
                  {"Mensuration Form, PlotNumber: P1, Tree Species: ,Scars: 7"}},
                 {"the species block first, then each code's block, trees by species",
                  {{{"TreeSpp", "ZZ"}, {"DamageType", "Q"}}, {{"TreeSpp", "FD"}, {"DamageType", "Q"}, {"Conks", "8"}}},
                  {"Mensuration Form, PlotNumber: P1, Tree Species: ZZ",
                   "Mensuration Form, PlotNumber: P1, Tree Species: FD,DamageType: Q",
                   "Mensuration Form, PlotNumber: P1, Tree Species: ZZ,DamageType: Q",
                   "Mensuration Form, PlotNumber: P1, Tree Species: FD,Conks: 8"}},
                 {"listed codes and Nulls pass",
                  {{{"TreeSpp", "fd"}, {"DamageType", "I"}, {"Conks", "1"}, {"Mistletoe", QVariant()}}},
                  {}},
             });
}

// These lines name the plot and the code but not the tree, so two trees with the same bad crown
// class give two identical lines and neither may be dropped. The five bad codes of one tree come
// out in the order of the checks, with Appearance ahead of Wood Condition although it was stored
// after it.
TEST_F(TreeValidators, WildlifeTrees)
{
    // An empty crown class is reported while an empty species is not, and a Null wood condition
    // passes. Bark retention is matched against the codes alone, so the description "No bark"
    // counts as unlisted.
    runCases("tblTreeAttributesWildlife", ValidateTreeAttributesWildlife,
             {
                 {"a crown class missing from its list", {{{"TreeSpp", "FD"}, {"CrownClass", "Z"}}},
                  {"Tree Attributes Form, PlotNumber: P12,Crown Class: Z"}},
                 {"an empty species passes, an empty condition code does not",
                  {{{"TreeSpp", ""}, {"CrownClass", ""}, {"WoodCondition", QVariant()}}},
                  {"Tree Attributes Form, PlotNumber: P12,Crown Class: "}},
                 {"a bark retention's description is no code", {{{"BarkRetention", "No bark"}}},
                  {"Tree Attributes Form, PlotNumber: P12,Bark Retention: No bark"}},
                 {"each check in its order",
                  {{{"TreeSpp", "ZZ"}, {"WoodCondition", "w9"}, {"Appearance", "a9"}, {"BarkRetention", "b9"},
                    {"CrownCondition", "c9"}}},
                  {"Tree Attributes Form, PlotNumber: P12,Tree Species: ZZ",
                   "Tree Attributes Form, PlotNumber: P12,Appearance: a9",
                   "Tree Attributes Form, PlotNumber: P12,Crown Condition: c9",
                   "Tree Attributes Form, PlotNumber: P12,Bark Retention: b9",
                   "Tree Attributes Form, PlotNumber: P12,Wood Condition: w9"}},
                 {"two trees, one line each", {{{"CrownClass", "Z"}}, {{"CrownClass", "Z"}}},
                  {"Tree Attributes Form, PlotNumber: P12,Crown Class: Z",
                   "Tree Attributes Form, PlotNumber: P12,Crown Class: Z"}},
                 {"listed codes pass", {{{"TreeSpp", "FD"}, {"CrownClass", "1"}}}, {}},
             },
             "P12");
}

// Species is the one code tested on this form, and neither an empty one nor a Null is reported.
TEST_F(TreeValidators, WoodyDebrisPieces)
{
    // Of the six pieces in the second case three are reported: Q twice and then Z, although Z was
    // stored first. The empty, Null and FD pieces give nothing.
    runCases("tblCWDList", ValidateCWDForm,
             {
                 {"a species missing from the list", {{{"TreeSpp", "Q"}}},
                  {"CWD Form, PlotNumber: P12, Tree Species: Q"}},
                 {"pieces by species, each its own line",
                  {{{"TreeSpp", "Z"}}, {{"TreeSpp", "Q"}}, {{"TreeSpp", "Q"}}, {{"TreeSpp", ""}}, {{"TreeSpp", QVariant()}},
                   {{"TreeSpp", "FD"}}},
                  {"CWD Form, PlotNumber: P12, Tree Species: Q", "CWD Form, PlotNumber: P12, Tree Species: Q",
                   "CWD Form, PlotNumber: P12, Tree Species: Z"}},
                 {"\"U\" is a species code of the list", {{{"TreeSpp", "U"}}}, {}},
             },
             "P12");
    // Judged like any other code: without it in the list, "U" is reported.
    db->execute("UPDATE USysTableOfListsMen SET SpeciesCode = NULL WHERE SpeciesCode = 'U'");
    // The shortened list lasts beyond this call, because runCases clears only the plots. Cases
    // that need "U" as a listed code therefore have to run before the update.
    runCases("tblCWDList", ValidateCWDForm,
             {{"\"U\" once the list lacks it", {{{"TreeSpp", "U"}}}, {"CWD Form, PlotNumber: P12, Tree Species: U"}}},
             "P12");
}

// One plot of each kind and one of another project carry different bad codes in each table, so the
// code in a line tells which plot it came from.
TEST_F(TreeValidators, EachPlotKindIsCheckedApartAndOtherProjectsNever)
{
    // The lines expected from the two runs of a table, the full plots' and the ground inspection
    // plots', which must not mix.
    struct Table {
        const char* table;
        Validator validator;
        QStringList full;
        QStringList groundInspection;
    };
    const Table tables[] = {
        {"tblMensuration", ValidateMWForm, {"Mensuration Form, PlotNumber: P1, Tree Species: ZZ"},
         {"Mensuration Form, PlotNumber: G1, Tree Species: YY"}},
        {"tblTreeAttributesWildlife", ValidateTreeAttributesWildlife,
         {"Tree Attributes Form, PlotNumber: P1,Tree Species: ZZ"},
         {"Tree Attributes Form, PlotNumber: G1,Tree Species: YY"}},
        {"tblCWDList", ValidateCWDForm, {"CWD Form, PlotNumber: P1, Tree Species: ZZ"},
         {"CWD Form, PlotNumber: G1, Tree Species: YY"}},
    };
    // The plots are made once for all tables. Rows of the earlier tables stay, so each validator
    // must also pass over what the other forms have stored.
    const qint64 p1 = plot("P1");
    const qint64 g1 = plot("G1", {}, true);
    const qint64 x1 = otherPlot("X1");
    for (const Table& t : tables) {
        child(t.table, p1, {{"TreeSpp", "ZZ"}});
        child(t.table, g1, {{"TreeSpp", "YY"}});
        // XX is in neither expected list: the other project's plot must stay out of both runs.
        child(t.table, x1, {{"TreeSpp", "XX"}});
        EXPECT_EQ(lines(t.validator), t.full) << t.table;
        // The second run follows directly on the same data, so the flag alone makes the difference
        // between ZZ and YY.
        EXPECT_EQ(lines(t.validator, true), t.groundInspection) << t.table;
    }
}
