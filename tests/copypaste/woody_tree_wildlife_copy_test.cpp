// The woody debris, tree attributes and wildlife habitat forms' copies: the
// rows they list, the question before a paste, and the child rows their
// pastes replace.

#include "copy_paste_fixture.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "platform/ui/DataGrid.h"

#include <QLabel>
#include <QPushButton>

using namespace kalto;
using namespace kalto::test;

namespace {

// Tests copies that carry child rows besides the plot's own columns: debris pieces and piles,
// wildlife trees and habitat ratings. The helpers insert such rows under a plot's key and read
// them back in key order, so a comparison also checks the order in which a paste added them. Each
// test seeds a source and its targets, copies from S1, finds a target, pastes with scripted
// answers and compares what is stored. A finished paste greys the form's button, so the next one
// needs a new copy or goes through the window.
class WoodyTreeWildlifeCopy : public CopyPasteTest {
protected:
    // The diameter is derived from the piece number, so piece 3 gets 13. A pasted row can thus be
    // traced to its source, and a number paired with the wrong diameter would show.
    void addPiece(const QString& plotNumber, int transect, const QString& species, int pieceNumber)
    {
        // The decay class as text: it reads the same whether the column
        // holds codes or numbers.
        gUserDatabase->execute("INSERT INTO tblCWDList (PlotID, TransectNum, TreeSpp, PieceNumber, Diameter, DecayClass) "
                               "VALUES (?, ?, ?, ?, ?, '3')",
                               {plot(plotNumber), transect, species, pieceNumber, 10 + pieceNumber});
    }
    void addPile(const QString& plotNumber, int number)
    {
        gUserDatabase->execute("INSERT INTO tblCWDPile (PlotID, PileNumber, PileSizeLength, PileInterSpace) "
                               "VALUES (?, ?, 4.5, 'm')",
                               {plot(plotNumber), number});
    }
    // "transect species number diameter" of each piece of the plot, by key.
    QStringList pieces(const QString& plotNumber)
    {
        // Piece 1 of species FD on transect 1 reads "1 FD 1 11". Ordering by key puts rows a paste
        // has just added after those it left alone.
        return texts("SELECT TransectNum, TreeSpp, PieceNumber, Diameter FROM tblCWDList WHERE PlotID = ? "
                     "ORDER BY CwdListID",
                     {plot(plotNumber)});
    }
    qint64 lastKey(const QString& table, const QString& key)
    {
        // Table and column names cannot be bound as parameters, so they are put into the text. An
        // empty table gives a null maximum, which reads as 0.
        return gUserDatabase->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table)).toLongLong();
    }
    // Only the number and species vary. Every other column gets a fixed value that is not null, so
    // a column the paste forgets makes the comparison of source and target fail.
    void addWildlifeTree(const QString& plotNumber, int number, const QString& species)
    {
        gUserDatabase->execute(
            "INSERT INTO tblTreeAttributesWildlife (PlotID, TreeNum, TreeSpp, StandingFallen, DBH, MeasuredOrEstimatedDBH, "
            "RemainingBark, TopPercent, BottomPercent, BottomPosition, SlopeDistance, TreeLength, CrownClass, Ht2LiveCrown, "
            "Appearance, CrownCondition, BarkRetention, WoodCondition, LichenLoading, WildLifeUse) "
            "VALUES (?, ?, ?, 'S', 31.5, 'M', 80, 12, -3, 1.5, 9.5, 21.2, 'D', 7.5, '2', '3', '4', '5', '2', 'NE')",
            {plot(plotNumber), number, species});
    }
    // Every copied column of the plot's wildlife trees, by key.
    std::vector<QVariantList> wildlifeTrees(const QString& plotNumber)
    {
        // The plot's key and the row's own key are left out of the columns, as they must differ
        // between a source row and its pasted copy.
        std::vector<QVariantList> all;
        for (const db::Row& r : rows(
                 "SELECT TreeNum, TreeSpp, StandingFallen, DBH, MeasuredOrEstimatedDBH, RemainingBark, TopPercent, "
                 "BottomPercent, BottomPosition, SlopeDistance, TreeLength, CrownClass, Ht2LiveCrown, Appearance, "
                 "CrownCondition, BarkRetention, WoodCondition, LichenLoading, WildLifeUse FROM tblTreeAttributesWildlife "
                 "WHERE PlotID = ? ORDER BY TreeAttID",
                 {plot(plotNumber)}))
            all.push_back(r.values());
        return all;
    }
    // One value goes into both rating columns, PlotTypeFood and ContextSuitability. An argument
    // left empty is stored as null.
    void addRating(const QString& plotNumber, const QVariant& species, const QVariant& use, const QVariant& season,
                   const QVariant& food = {})
    {
        gUserDatabase->execute("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, HabitatUse, Season, "
                               "PlotTypeFood, ContextSuitability) VALUES (?, ?, ?, ?, ?, ?)",
                               {plot(plotNumber), species, use, season, food, food});
    }
    // "species|use|season|food|suitability" of each rating row, by key.
    QStringList ratings(const QString& plotNumber)
    {
        return texts("SELECT WildlifeSpecies, HabitatUse, Season, PlotTypeFood, ContextSuitability "
                     "FROM tblWildlifeHabitatList WHERE PlotID = ? ORDER BY WildHabListID",
                     {plot(plotNumber)}, u'|');
    }
    // The snapshot's text up to its first "--", which is the plot row without the child rows that
    // follow. It lets a test show that a paste changed the children but not the plot.
    QString plotRow(const QString& plotNumber) { return snapshot(plotNumber).section(QStringLiteral("--"), 0, 0); }
};

TEST_F(WoodyTreeWildlifeCopy, WoodyDebrisListsTheBoxesAndReplacesTheTransectPiecesButNotTheWildlifeFormsPieces)
{
    setPlot("S1", "CWDDate", "2004-06-15");
    setPlot("S1", "CWDSurveyor", "AB");
    for (const auto& [column, value] : std::vector<std::pair<QString, int>>{{"T1LineLengthObserved1", 10},
                                                                           {"T1LineLengthObserved2", 24},
                                                                           {"T1Azimuth", 45},
                                                                           {"T2LineLengthObserved1", 0},
                                                                           {"T2LineLengthObserved2", 24},
                                                                           {"T2Azimuth", 0}})
        setPlot("S1", column, value);
    addPiece("S1", 1, "FD", 1);
    addPiece("S1", 1, "U", 2);
    addPiece("S1", 1, "FD", 3);
    // One piece for each case at the paste: HW 7 on transect 1 is replaced, U 8 on transect 1
    // belongs to the wildlife form and stays, CW 9 stays because it is on transect 2.
    addPiece("T1", 1, "HW", 7);
    addPiece("T1", 1, "U", 8);
    addPiece("T1", 2, "CW", 9);

    auto* cwd = qobject_cast<trees::CoarseWoodyForm*>(open(w->cmdCWD(), "frmCoarseWoody"));
    ASSERT_NE(cwd, nullptr);
    copy(cwd);
    // Of the six transect numbers only two are listed: an observed length or azimuth of 0 and a
    // full length of 24 count as no data. The pieces are a single row, whatever their number.
    EXPECT_EQ(listed(), QStringList({"CWD1|_CWD Transect 1| ", "CWDDate|Date|06/15/2004", "Surveyor|Surveyor|AB",
                                     "T1Azimuth|T1 Azimuth|45", "T1LineLengthObserved1|T1 Line Length Observed1|10"}));
    EXPECT_EQ(ticks(), std::vector<bool>(5, true));
    EXPECT_EQ(copypaste::gCopyPaste.CopyFrom, "CWD");
    // The pieces are not held in the window; the paste reads them from the plot with this key.
    EXPECT_EQ(copypaste::gCopyPaste.OldID, plot("S1"));
    EXPECT_TRUE(cwd->cmdPaste()->isEnabled());
    EXPECT_EQ(cwd->lblCopy()->text(), "Copying Data");
    EXPECT_FALSE(cwd->lblCopy()->isHidden());

    find(cwd, "T1");
    const QString before = snapshot("T1");
    std::vector<ui::ShownBox> shown = pasteOnForm(cwd, {ui::vbNo});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(snapshot("T1"), before) << "No writes nothing";
    EXPECT_TRUE(cwd->cmdPaste()->isEnabled());
    EXPECT_EQ(cwd->lblCopy()->text(), "Copying Data");
    EXPECT_FALSE(cwd->lblCopy()->isHidden());

    // The highest key of the whole table before the paste. Pasted pieces must lie above it, which
    // shows they are new rows and not old ones rewritten or moved.
    const qint64 keyBefore = lastKey("tblCWDList", "CwdListID");
    shown = pasteOnForm(cwd, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    // The kept pieces 8 and 9 have the older keys and come first, followed by the source's 1 and
    // 3. Its piece 2 is species U and is not carried over.
    EXPECT_EQ(pieces("T1"), QStringList({"1 U 8 18", "2 CW 9 19", "1 FD 1 11", "1 FD 3 13"}))
        << "the source's transect-1 pieces in its order; the wildlife form's piece and transect 2 kept";
    EXPECT_GT(gUserDatabase->scalar("SELECT MIN(CwdListID) FROM tblCWDList WHERE PlotID = ? AND TreeSpp = 'FD'",
                                    {plot("T1")})
                  .toLongLong(),
              keyBefore);
    EXPECT_EQ(pieces("S1").size(), 3);
    // Only the first ten characters are read, so a time stored behind the date does not matter.
    EXPECT_EQ(QDate::fromString(stored("T1", "CWDDate").toString().left(10), Qt::ISODate), QDate(2004, 6, 15));
    EXPECT_EQ(stored("T1", "CWDSurveyor").toString(), "AB");
    EXPECT_EQ(stored("T1", "T1LineLengthObserved1").toDouble(), 10);
    EXPECT_EQ(stored("T1", "T1Azimuth").toInt(), 45);
    // T1 now has four pieces, but this grid shows just the two pasted ones, without the U piece
    // and the one on transect 2.
    EXPECT_EQ(cwd->grid(0)->rows(), 2) << "the form shows the pasted pieces";
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible()) << "the window stays open with its rows";
    EXPECT_EQ(listed().size(), 5);
    EXPECT_FALSE(cwd->cmdPaste()->isEnabled());
    EXPECT_TRUE(cwd->lblCopy()->isHidden());

    // An azimuth alone is no reason to ask.
    setPlot("U1", "T1Azimuth", 90);
    find(cwd, "U1");
    // The form's button is grey by now, but the window still has its rows, so the same copy can be
    // pasted again from there. U1's azimuth of 90 is replaced by 45 without a question.
    EXPECT_TRUE(pasteInWindow().empty());
    EXPECT_EQ(pieces("U1"), QStringList({"1 FD 1 11", "1 FD 3 13"}));
    EXPECT_EQ(stored("U1", "T1Azimuth").toInt(), 45);
}

TEST_F(WoodyTreeWildlifeCopy, WoodyDebrisFullLengthsAndPilesGoneSinceTheCopy)
{
    setPlot("S1", "T1LineLengthObserved2", 25);
    setPlot("S1", "T2LineLengthObserved2", 24);
    setPlot("S1", "T2Azimuth", 0);
    addPile("S1", 1);
    addPile("T1", 1);
    addPile("T1", 2);
    PlotForm* cwd = open(w->cmdCWD(), "frmCoarseWoody");
    copy(cwd);
    // 25 differs from the full length of 24 and is listed, while transect 2 with 24 and an azimuth
    // of 0 adds nothing.
    EXPECT_EQ(listed(), QStringList({"Piling|_CWD Piling| ", "T1LineLengthObserved2|T1 Line Length Observed2|25"}))
        << "a full length of 24 and the observed lengths the form shows as 0 are no data";

    // Deleted between copy and paste, to show that the child rows are read when pasting. The list
    // still has its ticked Piling row, so T1's two piles are removed and none take their place.
    gUserDatabase->execute("DELETE FROM tblCWDPile WHERE PlotID = ?", {plot("S1")});
    find(cwd, "T1");
    const std::vector<ui::ShownBox> shown = pasteInWindow({ui::vbYes});
    ASSERT_EQ(shown.size(), 1u) << "T1's piles are data";
    EXPECT_EQ(rows("SELECT 1 FROM tblCWDPile WHERE PlotID = ?", {plot("T1")}).size(), 0u)
        << "the source's piles as they stand at the paste: none";
    EXPECT_EQ(stored("T1", "T1LineLengthObserved2").toInt(), 25);
}

// A stored 0 means different things in the two columns. It counts as a value for BasalAreaFactor,
// both when copying and when deciding whether to ask, and as nothing for WildlifeTreeArea. U1 and
// E1 each hold one of these zeros to test the question.
TEST_F(WoodyTreeWildlifeCopy, TreeAttributesTakeTheStoredValuesAndReplaceTheWildlifeTrees)
{
    setPlot("S1", "BasalAreaFactor", 0);
    setPlot("S1", "WildlifeTreeArea", 0);
    setPlot("S1", "WildlifeTreeMinDBH", 12.5);
    // Tree 4 goes in before tree 2, so a paste that sorted or renumbered the trees would not match
    // the source.
    addWildlifeTree("S1", 4, "FD");
    addWildlifeTree("S1", 2, "PL");
    addWildlifeTree("T1", 1, "HW");
    setPlot("U1", "BasalAreaFactor", 0);
    setPlot("E1", "WildlifeTreeArea", 0);

    PlotForm* tree = open(w->cmdTreeAttributes(), "frmTreeAttributes");
    copy(tree);
    EXPECT_EQ(listed(), QStringList({"Grid|_Grid| ", "BasalAreaFactor|Basal Area Factor|0",
                                     "WildlifeTreeMinDBH|Wildlife Tree Min DBH|12.5"}))
        << "a basal area factor of 0 is a value; a plot size of 0 is none";
    EXPECT_EQ(copypaste::gCopyPaste.CopyFrom, "Tree");
    EXPECT_EQ(tree->lblCopy()->text(), "Copying Data");
    EXPECT_TRUE(tree->cmdPaste()->isEnabled());

    find(tree, "T1");
    std::vector<ui::ShownBox> shown = pasteOnForm(tree, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(wildlifeTrees("T1"), wildlifeTrees("S1")) << "the source's trees, every column and number";
    EXPECT_EQ(stored("T1", "BasalAreaFactor").toInt(), 0);
    // A null also reads as 0 through toInt, so the check above would pass even if nothing had been
    // written.
    EXPECT_FALSE(stored("T1", "BasalAreaFactor").isNull());
    EXPECT_EQ(stored("T1", "WildlifeTreeMinDBH").toDouble(), 12.5);
    ASSERT_NE(window(), nullptr);
    // This paste hides the window and does not unload it: window() still returns it, where the
    // habitat paste below leaves none.
    EXPECT_FALSE(window()->isVisible()) << "the window is hidden";
    EXPECT_FALSE(tree->cmdPaste()->isEnabled());
    EXPECT_TRUE(tree->lblCopy()->isHidden());

    find(tree, "S1");
    copy(tree);
    find(tree, "U1");
    shown = pasteOnForm(tree, {ui::vbNo});
    ASSERT_EQ(shown.size(), 1u) << "a stored basal area factor of 0 is data";
    // The No above wrote nothing and kept the copy, so it can be used again here without copying
    // anew.
    find(tree, "E1");
    EXPECT_TRUE(pasteOnForm(tree).empty()) << "a plot size of 0 is none";
    EXPECT_EQ(wildlifeTrees("E1").size(), 2u);
}

TEST_F(WoodyTreeWildlifeCopy, WildlifeHabitatCarriesTheListWithoutItsRatingsAndOnlyWhenTicked)
{
    // Three kinds of source row: a complete one, one with only a season and one with only a
    // rating. The last names no species, use or season.
    addRating("S1", "S1SP", "U1", "W", "3");
    addRating("S1", {}, {}, "W");
    addRating("S1", {}, {}, {}, "2");
    addRating("T1", "OLD", "X", "S", "1");
    addRating("T1", "OLD2", {}, {});
    addRating("U1", "KEEP", "Y", "F", "2");

    PlotForm* wild = open(w->cmdWildlifeHabitat(), "frmWild1998");
    copy(wild);
    EXPECT_EQ(listed(), QStringList({"WHA|Copy contents of WHA grid|"})) << "one row for the three rating rows";
    EXPECT_EQ(copypaste::gCopyPaste.CopyFrom, "Wild");
    EXPECT_EQ(wild->lblCopy()->text(), "Copying Data");
    EXPECT_TRUE(wild->cmdPaste()->isEnabled());

    find(wild, "T1");
    const QString plotBefore = plotRow("T1");
    std::vector<ui::ShownBox> shown = pasteOnForm(wild, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    // The two rows that name something arrive without the source's ratings, so the "3" of the
    // first is not carried over. The row with only a rating is dropped, and both of T1's old rows
    // are gone.
    EXPECT_EQ(ratings("T1"), QStringList({"S1SP|U1|W|-|-", "-|-|W|-|-"}))
        << "species, use and season of the rows that name one; the ratings of a new row";
    EXPECT_EQ(plotRow("T1"), plotBefore) << "the plot row is not written";
    EXPECT_EQ(window(), nullptr) << "the window is unloaded";
    EXPECT_FALSE(wild->cmdPaste()->isEnabled());
    EXPECT_TRUE(wild->lblCopy()->isHidden());

    find(wild, "S1");
    copy(wild);
    // WHA is the only row listed, so this leaves nothing ticked.
    toggle("WHA");
    find(wild, "U1");
    const QString before = snapshot("U1");
    shown = pasteOnForm(wild, {ui::vbOK});
    ASSERT_EQ(shown.size(), 1u);
    // U1 has a rating of its own, yet it gets the message and not the overwrite question, because
    // an unticked list would replace nothing.
    EXPECT_EQ(shown[0].text, "No row is ticked in the Paste Form window, so nothing was pasted into Plot Number U1, "
                             "Plot 3 of 4.")
        << "nothing to overwrite: no question";
    EXPECT_EQ(snapshot("U1"), before) << "an unticked list leaves the target's ratings";

    find(wild, "E1");
    copy(wild);
    // E1 has no ratings, so there is not even a WHA row to list.
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(window()->isVisible()) << "an empty window";
}

}  // namespace
