// The Soil form among the other windows: the switch buttons with their leave
// check, "&CWD" releasing the form, Copy Form turning Paste Form on, the
// site-index project without woody debris, and the terrain builder opened
// from the form and handing the user back.

#include "soil_form_fixture.h"
#include "support/ModalDialog.h"

#include "app/Wiring.h"
#include "forms/site/TerrainBuilder.h"
#include "platform/ui/DataCombo.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

const QString kCoarseWoody = QStringLiteral("frmCoarseWoody");

}  // namespace

class SoilSwitchingTest : public SoilFormTest {
protected:
    void SetUp() override
    {
        SoilFormTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterPlotForm(kCoarseWoody, [] {
            PlotFormDefinition d = soilLikeDefinition();
            d.formName = kCoarseWoody;
            d.formKey = QStringLiteral("CWD");
            return new FrameTestForm(d);
        });
        app::ConnectTerrainWindows(*main);
    }
    void TearDown() override
    {
        if (site::TerrainBuilder* b = site::LoadedTerrainBuilder())
            b->unload();
        if (PlotForm* f = LoadedPlotForm(kCoarseWoody))
            delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
        UnregisterPlotForm(kCoarseWoody);
        gWildlifeFormsHidden = false;
        SoilFormTest::TearDown();
    }
};

// "&CWD" releases the soil form; the next "S&oil" makes it afresh.
TEST_F(SoilSwitchingTest, WoodyDebrisButtonReleasesTheForm)
{
    ASSERT_TRUE(openSoil());
    const QPointer<soil::SoilForm> first = soil;
    click(soil->cmdCopy());
    EXPECT_TRUE(soil->cmdPaste()->isEnabled()) << "Copy Form turns Paste Form on";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(gCurrentFormName, kCoarseWoody);
    EXPECT_TRUE(LoadedPlotForm(kCoarseWoody)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, kalto::test::kStateBoundMs)) << "the soil form is released";
    EXPECT_EQ(soil::LoadedSoilForm(), nullptr);

    ASSERT_TRUE(openSoil());
    EXPECT_NE(soil, nullptr);
    EXPECT_FALSE(soil->cmdPaste()->isEnabled());
    EXPECT_EQ(gCurrentFormName, "frmSoil");
    EXPECT_EQ(soil->Text1(7)->text(), "P01");

    // A site-index project has no woody debris form.
    click(soil->cmdMainMenu());
    gWildlifeFormsHidden = true;
    ASSERT_TRUE(openSoil());
    EXPECT_FALSE(soil->switchButton(kCoarseWoody)->isEnabled());
    EXPECT_FALSE(soil->switchButton("frmTreeAttributes")->isEnabled());
    EXPECT_TRUE(soil->switchButton("frmSite1")->isEnabled());
}

// The switch buttons ask the leave check first; the site form then shows the
// same plot.
TEST_F(SoilSwitchingTest, SwitchButtonsAskTheLeaveCheckFirst)
{
    gUserDatabase->execute("UPDATE tblPlotData SET RootRestrictingDepth = 30 WHERE PlotNumber = 'P04'");
    ASSERT_TRUE(openSoil());
    showPlot("P04");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbRetry);
        click(soil->switchButton("frmSite1"));
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_TRUE(soil->isVisible());
    EXPECT_TRUE(hasFocusIn(soil->Text1(3)));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbCancel);
        click(soil->switchButton("frmSite1"));
    }
    EXPECT_FALSE(soil->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmSite1");
    EXPECT_EQ(main->txtPlotID()->text().toLongLong(), plotId("P04"));
    EXPECT_EQ(stored("RootRestrictingDepth", "P04").toInt(), 30);
}

// "&Build Terrain" and the locked terrain boxes open the terrain builder on
// the plot shown, without the leave check; the builder hands back a form
// refilled with the strings it stored.
TEST_F(SoilSwitchingTest, TerrainBuilderOpensOnThePlotShownAndHandsBack)
{
    gUserDatabase->execute("UPDATE tblPlotData SET RootRestrictingDepth = 30, TerrainSTexture1 = 's', "
                           "TerrainSMaterial1 = 'F' WHERE PlotNumber = 'P02'");
    ASSERT_TRUE(openSoil());
    showPlot("P02");
    const auto waitForBuilder = [] {
        site::TerrainBuilder* b = site::LoadedTerrainBuilder();
        EXPECT_NE(b, nullptr);
        if (b) {
            EXPECT_TRUE(QTest::qWaitFor([b] { return !b->Timer1()->isActive(); }, kalto::test::kStateBoundMs));
        }
        return b;
    };

    click(soil->cmdBuildTerrain());  // no question about the depth
    site::TerrainBuilder* builder = waitForBuilder();
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(builder->isVisible());
    EXPECT_FALSE(soil->isVisible());
    EXPECT_EQ(builder->lblCalledFrom()->text(), "Called from full Plot");
    EXPECT_EQ(gCurrentPlotID, plotId("P02"));
    click(builder->cmdBuildCode());  // "&Return"
    ASSERT_TRUE(QTest::qWaitFor([] { return !site::LoadedTerrainBuilder(); }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(soil->isVisible());
    EXPECT_EQ(stored("TerrainSurficial", "P02").toString(), "sF");
    EXPECT_EQ(soil->txtTerrain(0)->text(), "sF");

    // A double click, and a key typed, in a terrain box.
    QTest::mouseDClick(soil->txtTerrain(1), Qt::LeftButton);
    builder = waitForBuilder();
    ASSERT_NE(builder, nullptr);
    click(builder->cmdReturn());  // "&Cancel"
    ASSERT_TRUE(QTest::qWaitFor([] { return !site::LoadedTerrainBuilder(); }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(soil->isVisible());
    focus(soil->txtTerrain(2));
    QTest::keyClick(soil->txtTerrain(2), Qt::Key_A);
    builder = waitForBuilder();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(soil->txtTerrain(2)->text(), "") << "the locked box takes no key";
}
