// The map unit builder driven like a user: the lists that need the levels
// above them, the site series list of every subzone, the unclassified site
// series and its association, new associations saved into the shared list,
// OK writing the unit to the plot and the caller's boxes (the site form as
// the program wires it, and page 1 of the ground-inspection form), and the
// refusals that keep the builder open.

#include "site_dialogs_fixture.h"

#include "forms/site/MapUnitBuilder.h"
#include "platform/ui/DataCombo.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using site::frmBuildMapUnit;

namespace {

const QString kTitle = QStringLiteral("Map Unit Builder");

// The builder's combos by role.
enum { kModifier2 = 0, kRegion = 1, kZone = 2, kSubzone = 3, kSiteSeries = 4, kStage = 5, kAssociation = 6, kModifier1 = 7 };

int rowOf(ui::DataCombo* combo, const QString& value)
{
    for (int row = 0; row < combo->rows(); ++row)
        if (combo->list().value(row) == value)
            return row;
    return -1;
}

class MapUnitBuilderTest : public SiteDialogsTest {
protected:
    // The builder on the site form's plot, shown beside the form.
    std::unique_ptr<frmBuildMapUnit> showBuilder(const site::SiteDialogCaller& caller)
    {
        auto builder = std::make_unique<frmBuildMapUnit>(caller, main.get());
        builder->show();
        waitForLists(builder.get());
        return builder;
    }
    // Sets the unit's levels as the program would, top down.
    static void setUnit(frmBuildMapUnit& b, const QString& region, const QString& zone, const QString& subzone,
                        const QString& siteSeries)
    {
        b.SSDBCombo1(kRegion)->setText(region);
        b.SSDBCombo1(kZone)->setText(zone);
        b.SSDBCombo1(kSubzone)->setText(subzone);
        b.SSDBCombo1(kSiteSeries)->setText(siteSeries);
    }
    int associationRows(const QString& symbol)
    {
        return gUserDatabase->scalar("SELECT count(*) FROM USysMapUnitList WHERE SiteSeriesSymbol = ?", {symbol}).toInt();
    }
    void addAssociation(const QString& subzone, const QString& symbol, const QString& description)
    {
        gUserDatabase->execute("INSERT INTO USysMapUnitList (Region, Zone, SubZone, SiteSeries, SiteSeriesSymbol, "
                               "SiteSeriesDescription, UserAdded) VALUES ('COAST', 'CWH', ?, '00', ?, ?, -1)",
                               {subzone, symbol, description});
    }
};

}  // namespace

TEST_F(MapUnitBuilderTest, ListsBelowTheRegionNeedTheLevelsAboveThem)
{
    ASSERT_TRUE(openSite());
    click(site->cmdMoveNext());  // P02: no unit yet
    site->lblValidation()->setText("OFF");
    auto b = showBuilder(siteCaller());
    EXPECT_EQ(b->SSDBCombo1(kRegion)->text(), "");
    struct Case {
        const char* region;
        const char* zone;
        int entered;
        const char* message;
        int focusGoesTo;
    };
    const Case cases[] = {
        {"", "", kZone, "Please choose a Forest Region first.", kRegion},
        {"", "", kSubzone, "Please choose a Forest Region first.", kRegion},
        {"COAST", "", kSiteSeries, "Please choose a Zone first.", kZone},
        {"COAST", "CWH", kAssociation, "Please choose a 00 SiteSeries first.", kSiteSeries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        focus(b->Text1(3));
        setUnit(*b, c.region, c.zone, "", "");
        const int rowsBefore = b->SSDBCombo1(c.entered)->rows();
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(b->SSDBCombo1(c.entered)->lineEdit(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(script.shown()[0].title, kTitle);
        EXPECT_EQ(script.shown()[0].icon, ui::vbInformation);
        EXPECT_TRUE(hasFocusIn(b->SSDBCombo1(c.focusGoesTo)));
        EXPECT_EQ(b->SSDBCombo1(c.entered)->rows(), rowsBefore) << "the list is left as it was";
    }

    // With its levels chosen, a list is read when its combo is entered.
    focus(b->Text1(3));
    setUnit(*b, "COAST", "", "", "");
    focus(b->SSDBCombo1(kZone));
    ASSERT_EQ(b->SSDBCombo1(kZone)->rows(), 4);
    EXPECT_EQ(b->SSDBCombo1(kZone)->list().cell(0, 1), "(blank)");
    EXPECT_EQ(b->SSDBCombo1(kZone)->list().cell(1, 0), "CDF");
}

TEST_F(MapUnitBuilderTest, EverySubzonesSiteSeriesListStartsWithTheBlankAndTheUnclassifiedRow)
{
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("OFF");
    auto b = showBuilder(siteCaller());
    std::vector<QStringList> units;
    for (const db::Row& r : gUserDatabase->query("SELECT DISTINCT Region, Zone, SubZone FROM USysMapUnitList"))
        units.push_back({r[0].toString(), r[1].toString(), r[2].toString()});
    ASSERT_EQ(units.size(), 19u);
    units.push_back({"COAST", "CWH", ""});    // no subzone chosen
    units.push_back({"COAST", "CWH", "zz"});  // a subzone the list does not hold
    for (const QStringList& u : units) {
        SCOPED_TRACE(u.join('/').toStdString());
        focus(b->Text1(3));
        setUnit(*b, u[0], u[1], u[2], "");
        focus(b->SSDBCombo1(kSiteSeries));
        ui::DataCombo* list = b->SSDBCombo1(kSiteSeries);
        const int dataRows = gUserDatabase->scalar(
            "SELECT count(*) FROM (SELECT DISTINCT SiteSeries, SiteSeriesSymbol FROM USysMapUnitList "
            "WHERE Region = ? AND Zone = ? AND SubZone = ?)", {u[0], u[1], u[2]}).toInt();
        ASSERT_EQ(list->rows(), 2 + dataRows);
        EXPECT_EQ(QStringList({list->list().cell(0, 0), list->list().cell(0, 1), list->list().cell(0, 2)}),
                  QStringList({"", "", "(blank)"}));
        EXPECT_EQ(QStringList({list->list().cell(1, 0), list->list().cell(1, 1), list->list().cell(1, 2)}),
                  QStringList({"00", "", "Unclassified site units"}));
    }
}

TEST_F(MapUnitBuilderTest, UnclassifiedSiteSeriesNeedsAnAssociationAndTheSymbolWalkKeepsTheListRow)
{
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("OFF");
    auto b = showBuilder(siteCaller());
    ui::DataCombo* siteSeries = b->SSDBCombo1(kSiteSeries);
    const auto okRefused = [&] {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(b->cmdOK());
        EXPECT_EQ(script.shown().size(), 1u);
        if (script.shown().empty())
            return;
        EXPECT_EQ(script.shown()[0].text, "You must select a Site Association when you are using a Site Series of '00'");
        EXPECT_EQ(script.shown()[0].title, kTitle);
        EXPECT_TRUE(b->isVisible());
    };

    // A subzone without any "00" row sends the user to the associations.
    pickRow(siteSeries, 1);
    EXPECT_EQ(siteSeries->text(), "00");
    EXPECT_TRUE(hasFocusIn(b->SSDBCombo1(kAssociation)));
    EXPECT_EQ(b->Text1(2)->text(), "");
    okRefused();

    // With an association stored under "00", its own row brings its symbol.
    addAssociation("dm", "AB", "Fd - Moss");
    pickRow(siteSeries, 1);  // the unclassified row again, list read afresh
    ASSERT_EQ(siteSeries->list().cell(2, 1), "AB");
    EXPECT_EQ(b->Text1(2)->text(), "") << "no association chosen yet";
    okRefused();

    // A new symbol the list shows already: Retry keeps the box, Cancel empties it.
    click(b->Command1(4));
    ASSERT_TRUE(b->fraSSSNew()->isVisible());
    EXPECT_TRUE(hasFocusIn(b->Text1(1)));
    typeInto(b->Text1(1), " AB ");
    for (int answer : {ui::vbRetry, ui::vbCancel}) {
        ui::TestScript script;
        script.answerMsgBox(answer);
        focus(b->Text1(3));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "This Site Series Symbol already exists.  Do you want to Retry?.");
        EXPECT_EQ(script.shown()[0].title, "Warning");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbRetryCancel);
        EXPECT_EQ(hasFocusIn(b->Text1(1)), answer == ui::vbRetry);
        EXPECT_EQ(b->Text1(1)->text(), answer == ui::vbRetry ? " AB " : "");
    }
    EXPECT_EQ(siteSeries->row(), 1) << "the walk left the unclassified row current";
    okRefused();
    {
        ui::TestScript script;
        typeInto(b->Text1(1), "ab");  // another symbol: case counts
        focus(b->Text1(3));
        EXPECT_TRUE(script.shown().empty());
    }

    pickRow(siteSeries, 2);
    EXPECT_EQ(b->Text1(2)->text(), "AB");
    click(b->cmdOK());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(stored("SiteSeries", "P01").toString(), "00");
    EXPECT_EQ(stored("SiteSeriesSymbol", "P01").toString(), "AB");
}

TEST_F(MapUnitBuilderTest, ANewAssociationIsCheckedAndStoredInTheSharedList)
{
    ASSERT_TRUE(openSite());
    click(site->cmdMoveNext());  // P02: no unit yet
    site->lblValidation()->setText("OFF");
    auto b = showBuilder(siteCaller());
    const int listRows = gUserDatabase->scalar("SELECT count(*) FROM USysMapUnitList").toInt();
    click(b->Command1(4));
    ASSERT_TRUE(b->fraSSSNew()->isVisible());

    struct Case {
        const char* symbol;
        QString description;
        const char* region;
        const char* zone;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"", "", "", "", "A New Symbol is required.", "Map Unit Builder"},
        {"ABCD", "Fd - Moss", "", "", "Please limit your entry for SiteSeriesSymbol to 3 characters.", "Invalid Data Entry"},
        {"ZZ", "", "", "", "A Site Association is required.", "Map Unit Builder"},
        {"ZZ", QString(51, 'd'), "", "", "Please limit your entry for SiteSeriesDescription to 50 characters.",
         "Invalid Data Entry"},
        {"ZZ", "Fd's moss", "", "", "Descriptions cannot contain an apostrophe, Please correct.", "Kalto 5"},
        {"ZZ", "Fd - Moss", "", "", "Please choose a Forest Region first.", "Map Unit Builder"},
        {"ZZ", "Fd - Moss", "COAST", "", "Please choose a Zone first.", "Map Unit Builder"},
        {"ZZ", "Fd - Moss", "COAST", "CWH", "Please choose a 00 SiteSeries first.", "Map Unit Builder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        focus(b->Text1(3));
        setUnit(*b, c.region, c.zone, "", "");
        b->Text1(1)->setText(c.symbol);
        b->Text1(0)->setText(c.description);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        altKey(Qt::Key_S);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(script.shown()[0].title, c.title);
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM USysMapUnitList").toInt(), listRows);
        EXPECT_EQ(b->Text1(1)->text(), c.symbol) << "kept for correction";
    }

    // Saved under its unit: every user database sees it from now on.
    focus(b->Text1(3));
    setUnit(*b, "COAST", "CWH", "dm", "00");
    b->Text1(1)->setText("ZZ");
    b->Text1(0)->setText("Fd - Moss");
    {
        ui::TestScript script;
        click(b->cmdSave());
        EXPECT_TRUE(script.shown().empty());
    }
    const db::DatabasePtr second = install.openNewUserDatabase(QStringLiteral("second.mdb"));
    EXPECT_EQ(second->scalar("SELECT count(*) FROM USysMapUnitList WHERE Region = 'COAST' AND Zone = 'CWH' "
                             "AND SubZone = 'dm' AND SiteSeries = '00' AND SiteSeriesSymbol = 'ZZ' "
                             "AND SiteSeriesDescription = 'Fd - Moss' AND UserAdded = -1").toInt(), 1);
    EXPECT_EQ(b->Text1(2)->text(), "ZZ");
    EXPECT_EQ(b->SSDBCombo1(kAssociation)->text(), "Fd - Moss");
    EXPECT_FALSE(b->fraSSSNew()->isVisible());
    EXPECT_EQ(b->Text1(1)->text(), "");

    // The same symbol again in the same unit is refused.
    click(b->Command1(4));
    b->Text1(1)->setText("ZZ");
    b->Text1(0)->setText("Fd - Other");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        altKey(Qt::Key_S);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "There is already a Site Series Symbol for this QEL Unit. Please choose another Symbol.");
    }
    EXPECT_EQ(associationRows("ZZ"), 1);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM USysMapUnitList WHERE coalesce(Region, '') = '' "
                                    "OR coalesce(Zone, '') = '' OR coalesce(SiteSeries, '') = ''").toInt(), 0);

    // Cancel leaves the plot alone and the association stored.
    click(b->Command1(2));
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(stored("SiteSeriesSymbol", "P02").isNull());
    EXPECT_EQ(associationRows("ZZ"), 1);
}

TEST_F(MapUnitBuilderTest, OkFromTheSiteFormWritesTheNineFieldsAndTheFormsBoxes)
{
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("OFF");
    gUserDatabase->execute("UPDATE tblPlotData SET SiteModifier2 = 'k' WHERE PlotNumber = 'P01'");
    gFullPlots->refresh();
    const auto before = row("P01");
    QString symbol;

    // "Map &Unit Builder" by its access key, which wins over the main menu's "&Utilities".
    focus(site->Text1(1));
    whileOpen<frmBuildMapUnit>([&] { altKey(Qt::Key_U); }, [&](frmBuildMapUnit* b) {
        EXPECT_EQ(b->Tag(), "frmSite1");
        EXPECT_FALSE(main->mnuUtilities()->isEnabled());
        waitForLists(b);
        EXPECT_EQ(b->SSDBCombo1(kRegion)->text(), "COAST");
        EXPECT_EQ(b->SSDBCombo1(kSiteSeries)->text(), "01");
        EXPECT_EQ(b->Text1(2)->text(), "HK");

        // Picking a region empties everything below it.
        pickRow(b->SSDBCombo1(kRegion), rowOf(b->SSDBCombo1(kRegion), "NORTHERN"));
        EXPECT_EQ(b->SSDBCombo1(kRegion)->text(), "NORTHERN");
        for (int below : {kZone, kSubzone, kSiteSeries, kAssociation})
            EXPECT_EQ(b->SSDBCombo1(below)->text(), "");
        EXPECT_EQ(b->Text1(2)->text(), "");

        // Codes take their case when their combo is left.
        typeInto(b->SSDBCombo1(kZone), "sbs");
        key(Qt::Key_Tab);
        EXPECT_EQ(b->SSDBCombo1(kZone)->text(), "SBS");
        typeInto(b->SSDBCombo1(kSubzone), "MK1");
        key(Qt::Key_Tab);
        EXPECT_EQ(b->SSDBCombo1(kSubzone)->text(), "mk1");
        ASSERT_TRUE(hasFocusIn(b->SSDBCombo1(kSiteSeries)));
        pickRow(b->SSDBCombo1(kSiteSeries), rowOf(b->SSDBCombo1(kSiteSeries), "05"));
        symbol = b->SSDBCombo1(kSiteSeries)->columnText(1);
        ASSERT_FALSE(symbol.isEmpty());
        EXPECT_EQ(b->Text1(2)->text(), symbol);
        typeInto(b->SSDBCombo1(kModifier1), "A");
        typeInto(b->SSDBCombo1(kStage), "3A");
        key(Qt::Key_Tab);
        EXPECT_EQ(b->SSDBCombo1(kModifier1)->text(), "a");
        EXPECT_EQ(b->SSDBCombo1(kStage)->text(), "3a");
        typeInto(b->SSDBCombo1(kModifier2), "");
        typeInto(b->Text1(3), "SBSmk1/05");
        click(b->cmdOK());
    });

    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    const auto after = row("P01");
    EXPECT_EQ(changed(before, after), (QStringList{"MapUnit", "Region", "SiteModifier1", "SiteModifier2", "SiteSeries",
                                                   "SiteSeriesSymbol", "StructuralStage", "SubZone", "Zone"}));
    const std::pair<int, QString> boxes[] = {
        {28, "NORTHERN"}, {25, "SBS"}, {26, "mk1"}, {27, "05"}, {29, "3a"}, {16, "a"}, {30, ""}, {2, symbol}, {14, "SBSmk1/05"},
    };
    const char* const fields[] = {"Region", "Zone", "SubZone", "SiteSeries", "StructuralStage", "SiteModifier1",
                                  "SiteModifier2", "SiteSeriesSymbol", "MapUnit"};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        SCOPED_TRACE(fields[i]);
        EXPECT_EQ(after[fields[i]].toString(), boxes[i].second);
        EXPECT_EQ(site->Text1(boxes[i].first)->text(), boxes[i].second);
    }
}

TEST_F(MapUnitBuilderTest, OkThatCannotWriteKeepsTheBuilderOpenAndCancelWritesNothing)
{
    ASSERT_TRUE(openSiteOnP01());
    const auto before = row("P01");
    auto b = showBuilder(siteCaller());
    typeInto(b->Text1(3), QString(51, 'm'));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        altKey(Qt::Key_O);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for MapUnit to 50 characters.");
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_TRUE(hasFocusIn(b->Text1(3)));
    }
    EXPECT_TRUE(b->isVisible());

    typeInto(b->Text1(3), "CWHdm/01");
    refusePlotWrites();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(b->cmdOK());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The map unit could not be saved."));
    }
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(site->Text1(14)->text(), "") << "the form's boxes show only what was written";

    click(b->Command1(2));
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(changed(before, row("P01")).isEmpty());
}

TEST_F(MapUnitBuilderTest, FromTheGroundInspectionPageItWritesThatPagesPlotAndBoxes)
{
    gUserDatabase->execute("UPDATE tblPlotData SET Region = 'northern', Zone = 'sbs', MapUnit = 'old' WHERE PlotNumber = 'G01'");
    gGroundInspectionPlots->refresh();
    pageValidation->setText("ON");
    const auto fullBefore = row("P01");
    const auto before = row("G01");
    const QString stage = gListStructuralStage.at(0).section('\t', 0, 0);

    whileOpen<frmBuildMapUnit>([&] { site::ShowMapUnitBuilder(pageCaller()); }, [&](frmBuildMapUnit* b) {
        EXPECT_EQ(b->Tag(), "frmORLANTI");
        waitForLists(b);
        EXPECT_EQ(b->SSDBCombo1(kRegion)->text(), "northern");
        EXPECT_EQ(b->Text1(3)->text(), "old");

        // The page's validation is on: a code not in its list is refused.
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            typeInto(b->SSDBCombo1(kStage), "zz");
            key(Qt::Key_Tab);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, "Validation for the Orlanti form is on. If you want to turn it off, "
                                              "please go back to the Orlanti form.");
            EXPECT_EQ(b->SSDBCombo1(kStage)->text(), "");
            EXPECT_TRUE(hasFocusIn(b->SSDBCombo1(kStage)));
        }
        pickRow(b->SSDBCombo1(kStage), 1);
        typeInto(b->Text1(3), "");
        click(b->cmdOK());
    });

    EXPECT_TRUE(changed(fullBefore, row("P01")).isEmpty()) << "the full plot is not the caller's";
    const auto after = row("G01");
    EXPECT_EQ(changed(before, after), (QStringList{"MapUnit", "Region", "SiteModifier1", "SiteModifier2", "SiteSeriesSymbol",
                                                   "StructuralStage", "Zone"}));
    EXPECT_EQ(after["Region"].toString(), "NORTHERN");
    EXPECT_EQ(after["Zone"].toString(), "SBS");
    EXPECT_EQ(after["StructuralStage"].toString(), stage);
    EXPECT_EQ(after["MapUnit"].toString(), "");
    EXPECT_EQ(pageBox(25)->text(), "NORTHERN");
    EXPECT_EQ(pageBox(20)->text(), "SBS");
    EXPECT_EQ(pageBox(24)->text(), stage);
    EXPECT_EQ(pageBox(52)->text(), "");
}

TEST_F(MapUnitBuilderTest, StoredAssociationsWithApostrophesAreShownAndResetBringsThePlotBack)
{
    addAssociation("dm", "DC", "Devil's club");
    gUserDatabase->execute("UPDATE tblPlotData SET Region = 'COAST', Zone = 'CWH', SubZone = 'dm', SiteSeries = '00', "
                           "SiteSeriesSymbol = 'DC' WHERE PlotNumber = 'P02'");
    ASSERT_TRUE(openSite());
    click(site->cmdMoveNext());
    site->lblValidation()->setText("OFF");
    auto b = showBuilder(siteCaller());
    EXPECT_EQ(b->SSDBCombo1(kAssociation)->text(), "Devil's club");
    EXPECT_EQ(b->Text1(2)->text(), "DC");

    // Its list, and the symbol of a picked association.
    b->Text1(2)->clear();
    pickRow(b->SSDBCombo1(kAssociation), 0);
    ASSERT_EQ(b->SSDBCombo1(kAssociation)->rows(), 1);
    EXPECT_EQ(b->SSDBCombo1(kAssociation)->text(), "Devil's club");
    EXPECT_EQ(b->Text1(2)->text(), "DC");

    // An association not in its list is refused whatever the validation.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(b->SSDBCombo1(kAssociation), "Skunk cabbage");
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "Entry must be in the list. If you want to add a new Site Association, please click the Add New button.");
        EXPECT_EQ(b->SSDBCombo1(kAssociation)->text(), "");
    }

    // Reset shows the plot's stored unit again.
    b->SSDBCombo1(kRegion)->setText("SOUTHERN");
    EXPECT_EQ(b->SSDBCombo1(kZone)->text(), "");
    click(b->Command1(0));
    EXPECT_EQ(b->SSDBCombo1(kRegion)->text(), "COAST");
    EXPECT_EQ(b->SSDBCombo1(kSubzone)->text(), "dm");
    EXPECT_EQ(b->SSDBCombo1(kAssociation)->text(), "Devil's club");
    EXPECT_EQ(b->Text1(2)->text(), "DC");

    // Show Help shows the list at the top edge; entering the association hides it.
    click(b->Command1(6));
    EXPECT_TRUE(b->List1()->isVisible());
    EXPECT_EQ(b->List1()->y(), 0);
    EXPECT_EQ(b->List1()->count(), 12);
    EXPECT_EQ(b->Command1(6)->text(), "Hide &Help");
    // Its lines wrap to the window and read whole, and the button that
    // hides it stays free.
    EXPECT_EQ(b->List1()->horizontalScrollBar()->maximum(), 0) << "nothing beyond the right edge";
    EXPECT_EQ(b->List1()->verticalScrollBar()->maximum(), 0) << "every line shown";
    EXPECT_TRUE(b->rect().contains(b->List1()->geometry()));
    EXPECT_FALSE(b->List1()->geometry().intersects(QRect(b->Command1(6)->mapTo(b.get(), QPoint(0, 0)), b->Command1(6)->size())));
    focus(b->SSDBCombo1(kAssociation));
    EXPECT_FALSE(b->List1()->isVisible());
    EXPECT_EQ(b->Command1(6)->text(), "Hide &Help");
}
