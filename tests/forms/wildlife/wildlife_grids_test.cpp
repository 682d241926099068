// The wildlife habitat form's three grids driven like a user: the rating
// rules of the plot in context, a new species starting its ratings afresh,
// the comment buttons and their flags, the sex and count columns, the plot
// key of new rows, and a plot change with a grid that cannot be read.

#include "wildlife_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/NotesForm.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using wildlife::kManagementGrid;
using wildlife::kRatingsGrid;
using wildlife::kUseGrid;

namespace {

const QString kM1 = QStringLiteral(
    "The suitability of a plot-in-context must be an average or weighted average of the FD, SH, and TH Ratings.  "
    "Therefore it cannot be below the lowest rating nor higher than the highest rating.  "
    "Please correct the plot-in-context ratings.");
const QString kM2 = QStringLiteral(
    "If one of the primary life requisites is rated 6 then, by definition, suitability must be 6.  "
    "Please correct the plot-in-context ratings.");
const QString kM3 =
    QStringLiteral("No rating should be lower than 1 or greater than 6.  Please correct the plot-in-context ratings.");

std::string joined(const QStringList& list) { return list.join(QStringLiteral(" / ")).toStdString(); }

}  // namespace

// Food 3, security 5 and no thermal rating take a suitability between them;
// a 6 makes the suitability 6 at once; nothing is rated below 1.
TEST_F(WildlifeFormTest, RatingsOfThePlotInContextFollowTheirRules)
{
    // Off, so that a 0 outside the rating list reaches the rules.
    setSwitch(QStringLiteral("Wildlife"), QStringLiteral("0"));
    addRow("tblWildlifeHabitatList", "P01",
           {{"WildlifeSpecies", "M-ALAL"}, {"ContextFood", "3"}, {"ContextSecurity", "5"}, {"PlotTypeFood", "1"}});
    ASSERT_TRUE(openWildlife());
    ui::DataGrid* grid = wild->SSDBGrid1(kRatingsGrid);
    ASSERT_EQ(grid->rows(), 1);
    struct Case {
        const char* column;
        QString typed;
        QString message;      // empty: taken
        QString suitability;  // the row's suitability afterwards
    };
    const Case cases[] = {
        {"ContextSuitability", "4", {}, "4"},
        {"ContextSuitability", "2", kM1, "4"},
        {"ContextSuitability", "6", kM1, "4"},
        {"ContextThermal", "0", kM3, "4"},
        {"PlotTypeThermal", "0", {}, "4"},  // the plot-type ratings have no rule
        {"ContextFood", "6", {}, "6"},
        {"ContextSuitability", "5", kM2, "6"},
        {"ContextSecurity", "2", {}, "6"},
        {"ContextSuitability", "1", kM1, "6"},
        {"ContextThermal", "", {}, "6"},  // an emptied rating runs no rule
        // A rating is a number, whether or not the lists are checked.
        {"PlotTypeFood", "abc", "Please limit your entry for PlotTypeFood to numeric characters.", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed.toStdString());
        typeCell(grid, 0, QString::fromLatin1(c.column), c.typed);
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown().empty());
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
            EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
            EXPECT_EQ(grid->col(), grid->column(QString::fromLatin1(c.column))->index()) << "the user stays in the cell";
            key(Qt::Key_Escape);  // the cell as it was
        }
        EXPECT_EQ(grid->column(QStringLiteral("ContextSuitability"))->text(), c.suitability);
    }
    // Leaving the grid writes the row.
    focus(wild->Text1(0));
    EXPECT_EQ(joined(rows("tblWildlifeHabitatList", "P01",
                          {"ContextFood", "ContextSecurity", "ContextThermal", "ContextSuitability", "PlotTypeThermal"})),
              "6|2|<null>|6|0");

    // Food 6 and thermal 0: the suitability is 6, and no entry of it passes.
    typeCell(grid, 0, QStringLiteral("ContextThermal"), QStringLiteral("0"));
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->column(QStringLiteral("ContextSuitability"))->text(), "6");
    typeCell(grid, 0, QStringLiteral("ContextSuitability"), QString());
    key(Qt::Key_Tab);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    typeCell(grid, 0, QStringLiteral("ContextSuitability"), QStringLiteral("6"));
    key(Qt::Key_Tab);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, kM3);
}

// Another species empties the row's ratings and context values; its use,
// season, features, life requisites and notes stay. The same species
// picked again keeps everything.
TEST_F(WildlifeFormTest, AnotherSpeciesStartsItsRatingsAfresh)
{
    addRow("tblWildlifeHabitatList", "P01",
           {{"WildlifeSpecies", "M-ALAL"}, {"HabitatUse", "FD"}, {"Season", "W"}, {"PlotTypeFood", "2"},
            {"PlotTypeSecurity", "3"}, {"PlotTypeThermal", "4"}, {"PlotTypeComments", "browse"},
            {"ContextHabitatFeature1", "SN"}, {"ContextConfidence1", "1"}, {"ContextDistance1", "0.5"},
            {"ContextFC_LR1", "F"}, {"ContextImpact1", "1"}, {"ContextHabitatFeature2", "WT"},
            {"ContextConfidence2", "2"}, {"ContextDistance2", "1.25"}, {"ContextFC_LR2", "S"}, {"ContextImpact2", "2"},
            {"ContextFood", "2"}, {"ContextSecurity", "3"}, {"ContextThermal", "4"}, {"ContextSuitability", "3"},
            {"ContextComments", "edge"}});
    const QStringList kept = {"HabitatUse", "Season", "PlotTypeComments", "ContextHabitatFeature1", "ContextFC_LR1",
                              "ContextHabitatFeature2", "ContextFC_LR2", "ContextComments"};
    const QStringList emptied = {"PlotTypeFood",       "PlotTypeSecurity",   "PlotTypeThermal", "ContextConfidence1",
                                 "ContextDistance1",   "ContextImpact1",     "ContextConfidence2", "ContextDistance2",
                                 "ContextImpact2",     "ContextFood",        "ContextSecurity", "ContextThermal",
                                 "ContextSuitability"};
    const QString keptBefore = rows("tblWildlifeHabitatList", "P01", kept).join(u'/');
    const QString emptiedBefore = rows("tblWildlifeHabitatList", "P01", emptied).join(u'/');
    ASSERT_TRUE(openWildlife());
    ui::DataGrid* grid = wild->SSDBGrid1(kRatingsGrid);
    EXPECT_EQ(grid->column(QStringLiteral("ContextDistance1"))->cellText(0), "0.500");

    // The same species, its code typed in small letters (taken with validation OFF).
    wild->validationSwitched(false);
    typeCell(grid, 0, QStringLiteral("WildlifeSpecies"), QStringLiteral("m-alal"));
    key(Qt::Key_Tab);
    focus(wild->Text1(0));
    EXPECT_EQ(rows("tblWildlifeHabitatList", "P01", emptied).join(u'/'), emptiedBefore) << "the same species keeps them";
    wild->validationSwitched(true);

    typeCell(grid, 0, QStringLiteral("WildlifeSpecies"), QStringLiteral("M-CECA"));
    key(Qt::Key_Tab);
    for (const QString& column : emptied)
        EXPECT_EQ(grid->column(column)->text(), "") << column.toStdString();
    focus(wild->Text1(0));
    EXPECT_EQ(joined(rows("tblWildlifeHabitatList", "P01", {"WildlifeSpecies"})), "M-CECA");
    EXPECT_EQ(rows("tblWildlifeHabitatList", "P01", kept).join(u'/'), keptBefore);
    EXPECT_EQ(joined(rows("tblWildlifeHabitatList", "P01", emptied)), QStringList(13, "<null>").join(u'|').toStdString());
}

// Each comment button opens its own notes field of the row; its flag reads
// "Y" while the row has notes. A new row holding entries is written first.
TEST_F(WildlifeFormTest, CommentButtonsEditTheirOwnNotesAndShowTheirFlags)
{
    addRow("tblWildlifeHabitatList", "P01", {{"WildlifeSpecies", "M-ALAL"}, {"ContextComments", "edge"}});
    addRow("tblWildlifeHabitatUse", "P01", {{"UseSpecies", "M-ALAL"}, {"EUComments", "tracks"}});
    addRow("tblWildlifeManagement", "P01", {{"ManagementSpecies", "M-ALAL"}});
    ASSERT_TRUE(openWildlife());
    struct Case {
        int grid;
        int page;
        int button;         // the column index of the button
        const char* field;  // the notes it edits
        const char* flag;
        QString before;
        QString typed;
    };
    const Case cases[] = {
        {kRatingsGrid, wildlife::RatingsPage, 8, "PlotTypeComments", "Com", "", "browse"},
        {kRatingsGrid, wildlife::RatingsPage, 24, "ContextComments", "Com.", "edge", ""},
        {kUseGrid, wildlife::UsePage, 8, "PlotUseComments", "Com.", "", "pellets"},
        {kUseGrid, wildlife::UsePage, 20, "EUComments", "Com..", "tracks", "tracks and beds"},
        {kManagementGrid, wildlife::ManagementPage, 9, "ManagementComments", "Com.", "", "thin"},
    };
    const char* const tables[] = {"", "tblWildlifeHabitatUse", "tblWildlifeManagement", "tblWildlifeHabitatList"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        choosePage(c.page);
        ui::DataGrid* grid = wild->SSDBGrid1(c.grid);
        ASSERT_EQ(grid->column(c.button)->name(), c.flag);
        EXPECT_EQ(grid->column(c.button)->cellText(0), c.before.isEmpty() ? "" : "Y");
        QString shown;
        whenModal<NotesForm>([&](NotesForm* notes) {
            shown = notes->Text(0)->toPlainText();
            notes->Text(0)->setPlainText(c.typed);
            notes->close();
        });
        clickCell(grid, 0, c.button);
        EXPECT_EQ(shown, c.before);
        EXPECT_EQ(grid->column(c.button)->text(), c.typed.isEmpty() ? "" : "Y");
        focus(wild->Text1(0));  // the row is written as the grid is left
        EXPECT_EQ(joined(rows(QString::fromLatin1(tables[c.grid]), "P01", {c.field})),
                  c.typed.isEmpty() ? "<null>" : c.typed.toStdString());
    }

    // A new management row with a species: the button writes it first, and
    // the notes go with it.
    choosePage(wildlife::ManagementPage);
    ui::DataGrid* grid = wild->SSDBGrid1(kManagementGrid);
    typeCell(grid, 1, QStringLiteral("ManagementSpecies"), QStringLiteral("M-CECA"));
    key(Qt::Key_Tab);
    whenModal<NotesForm>([](NotesForm* notes) {
        notes->Text(0)->setPlainText(QStringLiteral("burn"));
        notes->close();
    });
    clickCell(grid, 1, 9);
    focus(wild->Text1(0));
    EXPECT_EQ(joined(rows("tblWildlifeManagement", "P01", {"ManagementSpecies", "ManagementComments"})),
              "M-ALAL|thin / M-CECA|burn");
}

// The sex columns take "F", "M", "U" or nothing while validation is ON;
// counts take numbers; a new row belongs to the plot shown.
TEST_F(WildlifeFormTest, EvidenceOfUseTakesListedSexesAndNumericCounts)
{
    ASSERT_TRUE(openWildlife());
    showPlot(QStringLiteral("P03"));
    choosePage(wildlife::UsePage);
    ui::DataGrid* grid = wild->SSDBGrid1(kUseGrid);
    struct Case {
        const char* column;
        QString typed;
        int toolShown;    // the validation tool's not-in-list showings
        QString message;  // the field's check
    };
    const Case cases[] = {
        {"UseSpecies", "M-ALAL", 0, {}},
        {"PlotSex", "q", 1, {}},
        {"PlotSex", "f", 0, {}},  // the code "F"
        {"EUSex1", "X", 1, {}},
        {"EuSex2", "U", 0, {}},
        {"PlotNumberCount", "two", 0, "Please limit your entry for PlotNumberCount to numeric characters."},
        {"PlotNumberCount", "2", 0, {}},
        {"PlotActivity", "zz", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed.toStdString());
        toolShown.clear();
        typeCell(grid, 0, QString::fromLatin1(c.column), c.typed);
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        EXPECT_EQ(toolShown.size(), c.toolShown);
        ASSERT_EQ(script.shown().size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(script.shown()[0].text, c.message);
        }
        if (c.toolShown || !c.message.isEmpty()) {
            EXPECT_EQ(grid->col(), grid->column(QString::fromLatin1(c.column))->index()) << "refused: the user stays";
            key(Qt::Key_Escape);
        }
    }
    focus(wild->Text1(0));
    EXPECT_EQ(joined(rows("tblWildlifeHabitatUse", "P03", {"UseSpecies", "PlotSex", "EUSex1", "EuSex2", "PlotNumberCount",
                                                            "PlotActivity"})),
              "M-ALAL|F|<null>|U|2|<null>");
}

// A plot change loads every grid for the new plot; one that cannot be read
// is emptied with one message, and the others still follow the plot.
TEST_F(WildlifeFormTest, PlotChangeLoadsEveryGridAndEmptiesOneThatCannotBeRead)
{
    for (const char* plot : {"P01", "P02"}) {
        const QString species = QString::fromLatin1(plot) == u"P01" ? QStringLiteral("M-ALAL") : QStringLiteral("M-CECA");
        addRow("tblWildlifeHabitatList", plot, {{"WildlifeSpecies", species}});
        addRow("tblWildlifeHabitatUse", plot, {{"UseSpecies", species}});
        addRow("tblWildlifeManagement", plot, {{"ManagementSpecies", species}});
        addRow("tblCWDList", plot, {{"TreeSpp", "U"}, {"TransectNum", 1}, {"PieceNumber", 4}, {"Diameter", 10}});
    }
    ASSERT_TRUE(openWildlife());
    EXPECT_EQ(joined(gridRows(wild->SSDBGrid1(kManagementGrid), {"ManagementSpecies"})), "M-ALAL");

    // The management recommendations are held where the form cannot read them.
    gUserDatabase->execute("ALTER TABLE tblWildlifeManagement RENAME TO tblWildlifeManagementAway");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    click(wild->cmdMoveNext());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section(u'\n', 0, 0).toStdString(),
              "The management recommendations of the plot could not be shown.");
    EXPECT_EQ(wild->txtPlotNumber()->text(), "P02");
    EXPECT_EQ(wild->SSDBGrid1(kManagementGrid)->rows(), 0) << "no recommendation of P01 is left standing";
    EXPECT_EQ(joined(gridRows(wild->SSDBGrid1(kRatingsGrid), {"WildlifeSpecies"})), "M-CECA");
    EXPECT_EQ(joined(gridRows(wild->SSDBGrid1(kUseGrid), {"UseSpecies"})), "M-CECA");
    EXPECT_EQ(wild->SSDBGrid2()->rows(), 1);
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P02")));
}
