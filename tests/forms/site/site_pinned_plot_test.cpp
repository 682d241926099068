// The site form's classification dialogs write into the plot they were
// opened for: the form cannot move to another plot while one is up, and a
// dialog writes by the plot's key even when the plots are moved under it.

#include "site_dialogs_fixture.h"

#include "forms/site/MapUnitBuilder.h"
#include "forms/site/MultiSiteDialog.h"
#include "forms/site/SiteForm.h"
#include "forms/site/SubDominantDialog.h"
#include "platform/ui/DataCombo.h"
#include "shell/Globals.h"
#include "support/ModalDialog.h"

#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

TEST_F(SiteDialogsTest, EachDialogWritesIntoThePlotItWasOpenedFor)
{
    ASSERT_TRUE(openSiteOnP01());
    tick(site->chkMoisture());
    tick(site->chkSite());
    struct Case {
        const char* name;
        std::function<void()> open;
        QString field;
    };
    const Case cases[] = {
        {"map unit builder", [this] { click(site->cmdMapUnitBuilder()); }, "MapUnit"},
        {"multiple site series", [this] { site->SSDBCombo1(5)->dropDown(); }, "SiteSeriesRange"},
        {"subdominant moisture regime", [this] { site->SSDBCombo1(8)->dropDown(); }, "MoistureRegimeRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto otherBefore = row("P02");
        whileOpen<QDialog>(c.open, [&](QDialog* d) {
            for (QPushButton* b : {site->cmdMoveFirst(), site->cmdMovePrevious(), site->cmdMoveNext(),
                                   site->cmdMoveLast(), site->cmdFind()})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            site->moveNext();
            EXPECT_EQ(site->Text1(23)->text(), "P01") << "the form stays on the dialog's plot";
            // Moved under the dialog all the same: it still writes P01.
            gFullPlots->moveNext();
            if (auto* builder = qobject_cast<site::frmBuildMapUnit*>(d)) {
                typeInto(builder->Text1(3), "U1");
                click(builder->cmdOK());
            } else if (auto* more = qobject_cast<site::frmMultiSite*>(d)) {
                typeInto(more->Text(4), "U1");
                click(more->cmdReturn());
            } else if (auto* sub = qobject_cast<site::frmSubDominant*>(d)) {
                typeInto(sub->txtMoistureRange(), "U1");
                click(sub->cmdReturn());
            }
        });
        EXPECT_EQ(row("P01")[c.field].toString(), "U1");
        EXPECT_TRUE(changed(otherBefore, row("P02")).isEmpty());
        EXPECT_TRUE(site->cmdMoveNext()->isEnabled());
        gFullPlots->moveFirst();
    }
}
