// The three classification dialogs pass the layout check and tab through
// their controls in layout order.

#include "site_dialogs_fixture.h"

#include "forms/site/MapUnitBuilder.h"
#include "forms/site/MultiSiteDialog.h"
#include "forms/site/SubDominantDialog.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/WindowRules.h"
#include "support/LayoutCheck.h"

#include <QPushButton>

using namespace kalto;
using namespace kalto::test;

namespace {

QStringList tabNames(QWidget* window)
{
    QStringList names;
    for (QWidget* w : ui::layoutTabOrder(window))
        names << w->objectName();
    return names;
}

}  // namespace

TEST_F(SiteDialogsTest, ClassificationDialogsFitAndTabInLayoutOrder)
{
    ASSERT_TRUE(openSiteOnP01());
    {
        site::frmMultiSite d(siteCaller(), main.get());
        d.show();
        waitForLists(&d);
        EXPECT_TRUE(LayoutFits(&d));
        EXPECT_EQ(tabNames(&d), (QStringList{"Text(0)", "Text(1)", "cbo(0)", "Text(2)", "cbo(1)", "Text(3)", "Text(4)", "cmdReturn"}));
        EXPECT_EQ(d.cbo(0)->accessibleName(), "Site Series 2");
        saveScreenshot(&d, "frmMultiSite");
    }
    {
        site::frmSubDominant d(siteCaller(), main.get());
        d.show();
        waitForLists(&d);
        EXPECT_TRUE(LayoutFits(&d));
        EXPECT_EQ(tabNames(&d), (QStringList{"txtMoistureD", "cboMoistureSub", "txtMoistureRange", "cmdReturn"}));
        saveScreenshot(&d, "frmSubDominant");
    }
    {
        site::frmBuildMapUnit b(siteCaller(), main.get());
        b.show();
        waitForLists(&b);
        EXPECT_TRUE(LayoutFits(&b));
        // Column by column: the unit's levels, then the symbol, the
        // association and the map unit; then the buttons.
        EXPECT_EQ(tabNames(&b), (QStringList{"SSDBCombo1(1)", "SSDBCombo1(2)", "SSDBCombo1(3)", "SSDBCombo1(4)",
                                             "SSDBCombo1(7)", "SSDBCombo1(0)", "SSDBCombo1(5)", "Text1(2)",
                                             "SSDBCombo1(6)", "Text1(1)", "Text1(0)", "Text1(3)", "Command1(6)",
                                             "Command1(4)", "cmdSave", "Command1(0)", "Command1(2)", "cmdOK"}));
        saveScreenshot(&b, "frmBuildMapUnit");
        b.Command1(4)->click();  // the new-association frame
        b.Command1(6)->click();  // the help list over the window's top
        EXPECT_TRUE(LayoutFits(&b));
        saveScreenshot(&b, "frmBuildMapUnit-frame");
    }
}
