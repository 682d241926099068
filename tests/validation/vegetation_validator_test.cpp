// The vegetation validator on a small project: each species row judged by
// the life forms its layer accepts, through the saved queries it re-creates.
#include "validator_fixture.h"

#include "shell/Globals.h"
#include "shell/SpeciesLists.h"
#include "validation/FormValidators.h"

#include <algorithm>

using namespace kalto;
using namespace kalto::test;
using kalto::validation::ValidateVegForm;

namespace {

const QStringList kTreeShrubLayers = {"1", "2", "3", "4", "5", "A", "B"};

class VegValidator : public ValidatorTest {
protected:
    // A species of the shipped list with that life form.
    QString speciesOf(int lifeform)
    {
        const QString code =
            db->scalar("SELECT min(Code) FROM USysAllSpecs WHERE Lifeform = ?", {lifeform}).toString();
        EXPECT_FALSE(code.isEmpty()) << "life form " << lifeform;
        return code;
    }

    // A plot whose layers each hold the one species given.
    void plotWithLayers(const QString& number, const QStringList& layers, const QVariant& species,
                        bool groundInspection = false)
    {
        const qint64 id = plot(number, {}, groundInspection);
        for (const QString& layer : layers) {
            const qint64 layerId = child("tblVegLayer", id, {{"Layer", layer}});
            insert("tblVegSpecies", {{"VegLayerID", layerId}, {"Species", species}});
        }
    }

    // The lines in a steady order: the run leaves the order to the database.
    QStringList sortedLines(bool groundInspection = false)
    {
        QStringList l = lines(ValidateVegForm, groundInspection);
        l.sort();
        return l;
    }

    static QString line(const QString& plot, const QString& layer, const QString& species)
    {
        const QString kind = layer == u"6" ? "Herb" : layer == u"7" ? "Moss" : "Tree/Shrub";
        return "Vegetation Form, PlotNumber: " + plot + ",Layers (" + kind + "): " + layer + ",Species: " + species;
    }
};

}  // namespace

TEST_F(VegValidator, EachLifeFormPassesOnlyInTheLayersThatAcceptIt)
{
    const QStringList all = kTreeShrubLayers + QStringList{"6", "7"};
    struct Case {
        int lifeform;            // -1: a code that is no species at all
        QStringList reportedIn;  // the layers whose lines name it
    };
    const Case cases[] = {
        {0, {}},
        {1, {"6"}},
        {4, {"6"}},
        {5, kTreeShrubLayers + QStringList{"7"}},
        {8, kTreeShrubLayers + QStringList{"7"}},
        {9, kTreeShrubLayers + QStringList{"6"}},
        {11, kTreeShrubLayers + QStringList{"6"}},
        {12, {"7"}},
        {-1, all},
    };
    for (const Case& c : cases) {
        db->execute("DELETE FROM tblPlotData");
        const QString species = c.lifeform < 0 ? QStringLiteral("NOSUCH") : speciesOf(c.lifeform);
        plotWithLayers("P1", all, species);
        QStringList expected;
        for (const QString& layer : c.reportedIn)
            expected << line("P1", layer, species);
        expected.sort();
        EXPECT_EQ(sortedLines(), expected) << "life form " << c.lifeform;
    }
}

TEST_F(VegValidator, MissingAndEmptySpeciesAreReportedAndOtherLayersNotRead)
{
    plotWithLayers("P12", {"6"}, "XYZ");
    plotWithLayers("P3", {"a"}, QVariant());  // the stored code as typed
    plotWithLayers("P4", {"7"}, "");
    plotWithLayers("P5", {"C", "8"}, "NOSUCH");  // no layer of the form
    EXPECT_EQ(sortedLines(), QStringList({"Vegetation Form, PlotNumber: P12,Layers (Herb): 6,Species: XYZ",
                                          "Vegetation Form, PlotNumber: P3,Layers (Tree/Shrub): a,Species: ",
                                          "Vegetation Form, PlotNumber: P4,Layers (Moss): 7,Species: "}));
}

TEST_F(VegValidator, EachPlotKindIsCheckedApartAndOtherProjectsNever)
{
    plotWithLayers("P1", {"1"}, "ZZ1");
    plotWithLayers("G1", {"1", "6"}, "ZZ2", true);
    const qint64 x = otherPlot("X1");
    insert("tblVegSpecies", {{"VegLayerID", child("tblVegLayer", x, {{"Layer", "1"}})}, {"Species", "ZZ3"}});
    EXPECT_EQ(sortedLines(), QStringList{line("P1", "1", "ZZ1")});
    EXPECT_EQ(sortedLines(true), QStringList({line("G1", "6", "ZZ2"), line("G1", "1", "ZZ2")}));
}

TEST_F(VegValidator, TwoRunsLeaveOneTemporaryQueryOfEachName)
{
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(lines(ValidateVegForm), QStringList());
    for (const char* name : {"JustTreeShrubSppQry", "JustHerbSppQry", "JustMossSppQry"}) {
        EXPECT_EQ(db->scalar("SELECT count(*) FROM temp.sqlite_master WHERE type = 'view' AND name = ?", {name}).toInt(),
                  1)
            << name;
        EXPECT_EQ(db->scalar("SELECT count(*) FROM main.sqlite_master WHERE name = ?", {name}).toInt(), 0)
            << name << ": nothing is written into the user's file";
    }
    EXPECT_GT(db->scalar("SELECT count(*) FROM JustHerbSppQry").toInt(), 0);
}

TEST_F(VegValidator, ADwarfShrubRefusedAtEntryInATreeLayerPassesValidationThere)
{
    // The two life-form sets disagree on purpose: the tree and shrub species
    // lists of the forms leave dwarf shrubs (12) out, validation takes them.
    const QString dwarfShrub = speciesOf(12);
    gSystemDatabase = db::Database::open(install.systemDatabasePath());
    EXPECT_EQ(CheckSpeciesCode(dwarfShrub, kTreeShrubLayer), "WrongLifeform:12");
    EXPECT_EQ(CheckSpeciesCode(dwarfShrub, kHerbLayer), "Valid");
    gSystemDatabase.reset();
    plotWithLayers("P1", kTreeShrubLayers, dwarfShrub);
    EXPECT_EQ(sortedLines(), QStringList());
}
