// How the lists name a project's plots: twins, plots without a number among
// them, by their kind and place.
#include "projects/PlotChoices.h"
#include "support/TestInstall.h"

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
