// The ground inspection pages' copies: page 1's stored values and
// vegetation, page 2's rating list and trees.

#include "copy_paste_fixture.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "platform/ui/DataGrid.h"
#include "support/DefaultLocale.h"

#include <QLabel>
#include <QPushButton>

using namespace kalto;
using namespace kalto::test;

namespace {

class GroundInspectionCopy : public CopyPasteTest {
protected:
    // "layer SPECIES cover" of the plot's layers and species, by layer and
    // species; a layer without species as "layer - -".
    QStringList vegetation(const QString& plotNumber)
    {
        return texts("SELECT l.Layer, s.Species, s.Cover FROM tblVegLayer l LEFT JOIN tblVegSpecies s "
                     "ON s.VegLayerID = l.VegLayerID WHERE l.PlotID = ? ORDER BY l.Layer, s.Species",
                     {plot(plotNumber)});
    }
    void addTree(const QString& plotNumber, int number, const QString& species)
    {
        gUserDatabase->execute("INSERT INTO tblMensuration (PlotID, TreeNUM, TreeSpp, DBH, Height, AgeBH, Conks) "
                               "VALUES (?, ?, ?, ?, 21.5, 80, 'Y')",
                               {plot(plotNumber), number, species, 10 + number});
    }
    // The 27 copied columns of the plot's trees, by key (or by key from the
    // last when lastFirst).
    std::vector<QVariantList> trees(const QString& plotNumber, bool lastFirst = false)
    {
        std::vector<QVariantList> all;
        for (const db::Row& r : rows(
                 QStringLiteral("SELECT TreeNUM, DBH, SlopeTop, SlopeBottom, SlopeDistance, Slope, HorizontalDistance, "
                                "Height, Height2DBH, TotalHtCalc, AgeBH, TreeSiteIndex, Conks, BlindConks, Scars, "
                                "ForkOrCrook, FrostCrack, Mistletoe, RottenBranch, DeadOrBrokenTop, CrownClass, "
                                "TreeSiteSeries, DamageSeverity, DamageType, Suppression, TreeSpp, Pathogen "
                                "FROM tblMensuration WHERE PlotID = ? ORDER BY MensurationID") +
                     (lastFirst ? QStringLiteral(" DESC") : QString()),
                 {plot(plotNumber)}))
            all.push_back(r.values());
        return all;
    }
    void addRating(const QString& plotNumber, const QString& species, const QString& season)
    {
        gUserDatabase->execute("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, Season, PlotTypeFood) "
                               "VALUES (?, ?, ?, '2')",
                               {plot(plotNumber), species, season});
    }
    QStringList ratings(const QString& plotNumber)
    {
        return texts("SELECT WildlifeSpecies, Season, PlotTypeFood FROM tblWildlifeHabitatList "
                     "WHERE PlotID = ? ORDER BY WildHabListID",
                     {plot(plotNumber)});
    }
};

TEST_F(GroundInspectionCopy, PageOneListsTheStoredValuesThatHoldOne)
{
    setPlot("GA", "Zone", "ZZ");
    setPlot("GA", "Elevation", 0);
    setPlot("GA", "SoilDrainage", "");
    setPlot("GA", "SppListing", 0);
    addSpecies("GC", "6", "HERB", 3);

    PlotForm* page = openGroundInspection();
    ASSERT_NE(page, nullptr);
    copy(page);
    EXPECT_EQ(listed(), QStringList({"Elevation|Elevation|0", "SppListing|Spp Listing|False", "Zone|Zone|ZZ"}))
        << "0 and False are values, an empty text is none";
    EXPECT_EQ(copypaste::gCopyPaste.CopyFrom, "Orlanti1");
    EXPECT_EQ(copypaste::gCopyPaste.OldID, plot("GA"));
    EXPECT_TRUE(page->lblCopy()->isHidden()) << "page 1 never shows \"Copying Data\"";
    EXPECT_TRUE(page->cmdPaste()->isEnabled());

    find(page, "GB");
    EXPECT_TRUE(pasteOnForm(page).empty()) << "a plot with only its kind of species listing holds no data";
    EXPECT_EQ(stored("GB", "Zone").toString(), "ZZ");
    EXPECT_EQ(stored("GB", "Elevation").toInt(), 0);
    EXPECT_FALSE(stored("GB", "Elevation").isNull());
    EXPECT_EQ(window(), nullptr) << "the window is unloaded";
    EXPECT_FALSE(page->cmdPaste()->isEnabled());
    EXPECT_TRUE(page->lblCopy()->isHidden());

    find(page, "GA");
    copy(page);
    for (const char* target : {"GC", "GB"}) {
        SCOPED_TRACE(target);
        find(page, QString::fromLatin1(target));
        const QString before = snapshot(QString::fromLatin1(target));
        const std::vector<ui::ShownBox> shown = pasteOnForm(page, {ui::vbNo});
        ASSERT_EQ(shown.size(), 1u) << "vegetation alone, or an elevation of 0, is data";
        EXPECT_TRUE(isOverwriteQuestion(shown[0]));
        EXPECT_EQ(snapshot(QString::fromLatin1(target)), before);
        EXPECT_TRUE(page->cmdPaste()->isEnabled());
    }
}

TEST_F(GroundInspectionCopy, PageOnePastesTheCopiedPlotsValuesAndVegetationIntoTheNextPlot)
{
    DefaultLocale dayFirst(QLocale(QLocale::German, QLocale::Germany));
    const QString a = QStringLiteral("GA");
    const QString b = QStringLiteral("GB");
    gUserDatabase->execute(
        "UPDATE tblPlotData SET GroundVisual = '0', \"Date\" = '2004-03-05', Zone = 'SBS', SubZone = 'mk1', "
        "Elevation = 500, XCoord = 1.5, OrganicHorizonThickness = 2.5, SppListing = -1, QELUnit = 'Q1', "
        "Region = 'R1', MapUnit = 'MU-A', SiteSeriesSymbol = 'AA', TerrainSurficial = 'sA', TerrainSTexture1 = 'a', "
        "SiteNotes = 'notes A' WHERE PlotNumber = ?",
        {a});
    gUserDatabase->execute(
        "UPDATE tblPlotData SET GroundVisual = '-1', Zone = 'IDF', Aspect = 180, SppListing = 0, Region = 'R2', "
        "MapUnit = 'MU-B', SiteSeriesSymbol = 'BB', TerrainSurficial = 'sB', TerrainSTexture1 = 'b', "
        "SiteNotes = 'notes B' WHERE PlotNumber = ?",
        {b});
    addSpecies(a, "1", "FD", 10);
    addSpecies(a, "6", "HERB", 3);
    addSpecies(a, "7", {}, 0);
    gUserDatabase->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'AF', '1')",
                           {addSpecies(a, "6", "EPIL", 1)});
    gUserDatabase->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'AF', '1')",
                           {addSpecies(b, "2", "HW", 5)});

    PlotForm* page = openGroundInspection();
    ASSERT_NE(page, nullptr);
    copy(page);
    const QString aBefore = snapshot(a);
    click(page->cmdMoveNext());
    ASSERT_EQ(page->txtPlotID()->text().toLongLong(), plot(b));
    click(window()->cmdSelectAll());
    const std::vector<ui::ShownBox> shown = pasteOnForm(page, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));

    EXPECT_EQ(QDate::fromString(stored(b, "Date").toString().left(10), Qt::ISODate), QDate(2004, 3, 5))
        << "read back month first";
    for (const char* column : {"GroundVisual", "Zone", "SubZone", "Elevation", "XCoord", "OrganicHorizonThickness",
                               "SppListing", "QELUnit"})
        EXPECT_EQ(stored(b, column), stored(a, column)) << column;
    EXPECT_EQ(stored(b, "Aspect").toInt(), 180) << "a column the copy did not carry";
    for (const auto& [column, value] : std::vector<std::pair<const char*, const char*>>{{"Region", "R2"},
                                                                                       {"MapUnit", "MU-B"},
                                                                                       {"SiteSeriesSymbol", "BB"},
                                                                                       {"TerrainSurficial", "sB"},
                                                                                       {"TerrainSTexture1", "b"},
                                                                                       {"SiteNotes", "notes B"}})
        EXPECT_EQ(stored(b, column).toString(), value) << column;
    EXPECT_EQ(vegetation(b), QStringList({"1 FD 10", "6 EPIL 1", "6 HERB 3"})) << "the layers with species";
    EXPECT_EQ(rows("SELECT 1 FROM tblVegExtraInfo e JOIN tblVegSpecies s ON s.VegSpeciesID = e.VegSpeciesID "
                   "JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID WHERE l.PlotID = ?",
                   {plot(b)})
                  .size(),
              0u)
        << "no attributes: B's went with its layers, A's are not carried";
    EXPECT_EQ(snapshot(a), aBefore) << "the copied plot is unchanged";
    auto* page1 = qobject_cast<gif::GroundInspectionForm*>(page);
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(page1->grdVeg()->rows(), 3) << "the page shows the pasted vegetation";
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(page->cmdPaste()->isEnabled());
    EXPECT_TRUE(page->lblCopy()->isHidden());
}

TEST_F(GroundInspectionCopy, PageOneClosedSinceTheCopyLeavesNoPlotToPasteInto)
{
    setPlot("GA", "GroundVisual", "0");
    setPlot("GA", "Zone", "SBS");
    PlotForm* page = openGroundInspection();
    ASSERT_NE(page, nullptr);
    copy(page);
    const QStringList copied = listed();
    click(page->cmdMainMenu());
    ASSERT_EQ(gGroundInspectionPlots, nullptr) << "page 1 closed releases the ground inspection plots";
    const QString before = snapshot("GA") + snapshot("GB") + snapshot("GC");
    const std::vector<ui::ShownBox> shown = pasteInWindow({ui::vbOK});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "There is no plot to paste into.");
    EXPECT_EQ(snapshot("GA") + snapshot("GB") + snapshot("GC"), before);
    EXPECT_EQ(listed(), copied);
}

TEST_F(GroundInspectionCopy, PageTwoOffersWhatItsGridsShowAndPastesEachAlone)
{
    setPlot("GA", "GroundVisual", "0");
    addTree("GA", 3, "FD");
    addTree("GA", 1, "HW");
    addTree("GA", 2, "CW");
    addRating("GB", "MOOSE", "W");
    addTree("GB", 9, "PL");

    PlotForm* page2 = openPage2(openGroundInspection());
    ASSERT_NE(page2, nullptr);
    copy(page2);
    EXPECT_EQ(listed(), QStringList({"Mensuration|Copy contents of Mensuration|"})) << "trees only";
    EXPECT_EQ(copypaste::gCopyPaste.CopyFrom, "Orlanti2");
    EXPECT_EQ(page2->lblCopy()->text(), "Copying Data");
    EXPECT_TRUE(page2->cmdPaste()->isEnabled());

    addRating("GA", "CARIBOU", "S");
    copy(page2);
    EXPECT_EQ(listed(), QStringList({"WHA|Copy contents of WHA grid|", "Mensuration|Copy contents of Mensuration|"}))
        << "in the order offered";
    toggle("WHA");
    find(page2, "GB");
    const QStringList ratingsOfB = ratings("GB");
    std::vector<ui::ShownBox> shown = pasteOnForm(page2, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(trees("GB"), trees("GA", true)) << "the source's trees, new keys last source key first";
    EXPECT_EQ(ratings("GB"), ratingsOfB) << "the unticked rating rows are left";
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->isVisible()) << "the window is hidden";
    EXPECT_FALSE(page2->cmdPaste()->isEnabled());
    EXPECT_TRUE(page2->lblCopy()->isHidden());

    find(page2, "GA");
    copy(page2);
    toggle("Mensuration");
    addTree("GB", 12, "SX");
    const std::vector<QVariantList> treesOfB = trees("GB");
    find(page2, "GB");
    shown = pasteOnForm(page2, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(ratings("GB"), QStringList({"CARIBOU S -"})) << "species and season, no rating";
    EXPECT_EQ(trees("GB"), treesOfB) << "the unticked trees are left";

    find(page2, "GC");
    copy(page2);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(page2->cmdPaste()->isEnabled()) << "even an empty copy enables \"Paste Form\"";
}

}  // namespace
