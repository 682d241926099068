// How the lists name a project's plots: twins, plots without a number among
// them, by their kind and place.
#include "projects/PlotChoices.h"
#include "platform/text/CharactersShown.h"
#include "shell/UserDatabase.h"
#include "support/QueryPlans.h"
#include "support/TestInstall.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::test;

// Plots whose numbers show nothing (stored empty, blanks, a character that
// shows nothing, Null) are told apart by their places in every list, as
// twins are, a character that shows nothing named by its code before the
// place; a plot alone of its number is its number.
TEST(PlotChoices, PlotsWithoutANumberAreNamedByTheirPlaces)
{
    TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0), ('South', 0)");
    const struct {
        QVariant number;
        bool ground;
        const char* shown;
    } plots[] = {
        {QString(""), false, "(Long Form, Plot 1 of 5)"},
        {QStringLiteral("  "), false, "(Long Form, Plot 2 of 5)"},
        {QStringLiteral(u"\u200B"), true, "<U+200B> (GIF Form, Plot 1 of 1)"},
        {QVariant(), false, "(Long Form, Plot 3 of 5)"},
        {QStringLiteral("P1"), false, "P1 (Long Form, Plot 4 of 5)"},
        {QStringLiteral("p1 "), false, "p1  (Long Form, Plot 5 of 5)"},
    };
    for (const auto& p : plots)
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, ?, ?)", {p.number, p.ground ? -1 : 0});
    // Alone in its project: no twin.
    db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (2, '', 0), (2, 'P1', 0)");
    std::vector<PlotChoice> listed = ProjectPlotChoices(*db, 1);
    ASSERT_EQ(listed.size(), std::size(plots));
    std::sort(listed.begin(), listed.end(), [](const PlotChoice& a, const PlotChoice& b) { return a.plotId < b.plotId; });
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(plots[i].shown);
        EXPECT_EQ(PlotShown(listed[i]), QString::fromUtf8(plots[i].shown));
        const std::optional<PlotChoice> one = PlotChoiceOf(*db, listed[i].plotId);
        ASSERT_TRUE(one);
        EXPECT_EQ(PlotShown(*one), QString::fromUtf8(plots[i].shown)) << "the same named alone";
        EXPECT_EQ(one->kindTwin, !plots[i].ground);
    }
    for (const PlotChoice& alone : ProjectPlotChoices(*db, 2)) {
        EXPECT_FALSE(alone.twin);
        EXPECT_EQ(PlotShown(alone), alone.number);
        EXPECT_FALSE(PlotChoiceOf(*db, alone.plotId)->twin);
    }
}

// A list of one kind's plots (Delete Plot, Rename Plot) holds what the list
// of every plot holds for that kind, in the same order with the same places
// and the same twins of its kind, whatever tells twins apart (letter case,
// a letter beyond ASCII, a character that shows nothing, blanks), and reads
// through that kind's index, also in a file an earlier build made.
TEST(PlotChoices, OneKindIsListedAsTheWholeListShowsItThroughItsIndex)
{
    TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0), ('South', 0)");
    const struct {
        QVariant number;
        QVariant kind;
    } plots[] = {
        {QStringLiteral("A1"), 0},          {QStringLiteral("P1"), -1},          {QStringLiteral("a1"), 0},
        {QString(""), 0},                   {QStringLiteral("P1"), 0},           {QStringLiteral(u"\u00C41"), 0},
        {QStringLiteral(u"\u00E41"), 0},     {QStringLiteral(u"B\u200B2"), 1},    {QStringLiteral("b2 "), -1},
        {QStringLiteral("C3"), QVariant()}, {QStringLiteral("c3"), 0},           {QStringLiteral("Q 4"), 0},
        {QStringLiteral("q 4"), -1},        {QStringLiteral("D5"), 0},
    };
    for (const auto& p : plots)
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, ?, ?)", {p.number, p.kind});
    db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (2, 'a1', 0), (2, 'D5', 0), (2, 'd5', -1)");

    const auto shown = [](const std::vector<PlotChoice>& list) {
        QStringList lines;
        for (const PlotChoice& p : list)
            lines << QStringLiteral("%1 %2 %3 of %4%5")
                         .arg(p.plotId)
                         .arg(CharactersShown(p.number))
                         .arg(p.place)
                         .arg(p.ofKind)
                         .arg(p.kindTwin ? QStringLiteral(" twin") : QString());
        return lines.join(QStringLiteral(" | ")).toStdString();
    };
    const std::vector<PlotChoice> all = ProjectPlotChoices(*db, 1);
    for (const bool ground : {false, true}) {
        SCOPED_TRACE(ground ? "ground inspection plots" : "full plots");
        std::vector<PlotChoice> ofKind;
        std::copy_if(all.begin(), all.end(), std::back_inserter(ofKind),
                     [&](const PlotChoice& p) { return p.groundInspection == ground; });
        ASSERT_FALSE(ofKind.empty());
        EXPECT_EQ(shown(KindPlotChoices(*db, 1, ground)), shown(ofKind));
    }
    EXPECT_EQ(shown(KindPlotChoices(*db, 1, false)),
              "1 A1 1 of 9 twin | 3 a1 2 of 9 twin | 4  3 of 9 | 5 P1 4 of 9 | 6 \u00C41 5 of 9 twin | "
              "7 \u00E41 6 of 9 twin | 11 c3 7 of 9 | 12 Q 4 8 of 9 | 14 D5 9 of 9");

    // A file of an earlier build, without the kinds' indexes, gets them.
    for (const char* index : {"idx_tblPlotData_FullPlotNumbers", "idx_tblPlotData_GroundPlotNumbers"})
        db->execute(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    EXPECT_TRUE(AddKeyIndexes(*db));
    const QString full = PlanLines(*db, QStringLiteral("SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = ? "
                                                       "AND Orlanti = 0 ORDER BY PlotID"))
                             .join(QStringLiteral(" / "));
    EXPECT_EQ(full.toStdString(), "SEARCH tblPlotData USING COVERING INDEX idx_tblPlotData_FullPlotNumbers (ProjectID=? AND Orlanti=?)");
    const QString ground = PlanLines(*db, QStringLiteral("SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = ? "
                                                         "AND Orlanti <> 0 ORDER BY PlotID"))
                               .join(QStringLiteral(" / "));
    EXPECT_EQ(ground.toStdString(), "SEARCH tblPlotData USING COVERING INDEX idx_tblPlotData_GroundPlotNumbers (ProjectID=?)");
}
