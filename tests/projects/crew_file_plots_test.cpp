// The plot commands on a file as crews meet it (CrewFile.h): its twins that
// case, blanks, a control character, a character drawn blank or the
// composing of a letter alone tell apart, on every kind of file.
#include "EditingDialogDriving.h"
#include "CrewFileFixture.h"

#include "projects/PlotChoices.h"
#include "projects/ProjectChoices.h"
#include "shell/PlotKeys.h"

using namespace kalto;
using namespace kalto::test;

namespace {

class CrewFilePlots : public OnCrewFile {};

}  // namespace

// A number or a name typed, however it is written, finds every plot or
// project the key rule reads as it, on the file as it is, read-only (which
// keeps every key as stored) and with another tool's user_version; "(no
// name)" finds the project without a name and the one another tool named so.
TEST_F(CrewFilePlots, ATypedKeyFindsEveryTwinOnEveryKindOfFile)
{
    const struct {
        QString typed;
        QString plots;  // PlotIDs of project 1 found
    } plotCases[] = {
        {"p1", "1 2 5"},
        {QString::fromUtf8("P\u00011 "), "1 2 5"},
        {QString::fromUtf8("\u00E41"), "3 4"},
        {QString::fromUtf8("a\u03081"), "3 4"},
        {QString::fromUtf8("p\u28001"), "6 7"},
        {QString::fromUtf8("P\u00A01"), "6 7"},
        {QString::fromUtf8("\u200B"), ""},
    };
    const struct {
        QString typed;
        QString projects;
    } projectCases[] = {
        {"gam ma", "1 2"},
        {QString::fromUtf8("GAM\u2800MA"), "1 2"},
        {" (NO NAME) ", "3 4"},
    };
    for (const CrewFileKind kind : {CrewFileKind::AsItIs, CrewFileKind::ReadOnly, CrewFileKind::OtherToolsVersion}) {
        SCOPED_TRACE(CrewFileKindName(kind));
        ASSERT_NE(startOn(kind), nullptr);
        for (const auto& c : plotCases) {
            QStringList ids;
            for (const qint64 id : PlotsNumbered(*gUserDatabase, 1, c.typed)) ids << QString::number(id);
            EXPECT_EQ(ids.join(' ').toStdString(), c.plots.toStdString()) << c.typed.toStdString();
        }
        for (const auto& c : projectCases) {
            QStringList ids;
            for (const qint64 id : ProjectsNamed(*gUserDatabase, c.typed)) ids << QString::number(id);
            EXPECT_EQ(ids.join(' ').toStdString(), c.projects.toStdString()) << c.typed.toStdString();
        }
        // Twins are listed apart, each with its place, a character that
        // shows nothing by its code; the plots without a number are twins
        // of one another.
        QStringList shown;
        for (const PlotChoice& p : ProjectPlotChoices(*gUserDatabase, 1))
            if (p.twin) shown << PlotShown(p);
        EXPECT_EQ(str(shown), str(QStringList{"P1 (Long Form, Plot 1 of 11)", "p1  (Long Form, Plot 2 of 11)",
                                              QString::fromUtf8("\u00C41 (Long Form, Plot 3 of 11)"),
                                              QString::fromUtf8("A\u03081 (Long Form, Plot 4 of 11)"),
                                              "P<U+0001>1 (Long Form, Plot 5 of 11)",
                                              "P 1 (Long Form, Plot 6 of 11)",
                                              QString::fromUtf8("P\u28001 (Long Form, Plot 7 of 11)"),
                                              "(Long Form, Plot 8 of 11)", "(Long Form, Plot 9 of 11)",
                                              "<U+200B> (Long Form, Plot 10 of 11)", "(Long Form, Plot 11 of 11)"}));
        leave();
    }
}
