// A window that takes the keyboard opens in front of the window the user
// was typing in: the real validation tool over the multiple site series
// dialog, as the program wires it.
#include "site_dialogs_fixture.h"

#include "app/Wiring.h"
#include "forms/site/MultiSiteDialog.h"
#include "platform/ui/DataCombo.h"
#include "support/ModalDialog.h"
#include "validation/ValidationTool.h"

#include <QPushButton>
#include <QWindow>
#include <QTest>
#include <QToolButton>

using namespace kalto;
using namespace kalto::test;
using site::frmMultiSite;

TEST_F(SiteDialogsTest, UnknownCodeInTheMultipleSiteSeriesDialogBringsTheValidationToolInFront)
{
    app::ConnectValidationWindows(*main);
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("OFF");
    tick(site->chkSite());  // the plot has multiple site series
    site->lblValidation()->setText("ON");

    whileOpen<frmMultiSite>([&] { QTest::mouseClick(site->SSDBCombo1(5)->dropButton(), Qt::LeftButton); },
                            [&](frmMultiSite* d) {
        waitForLists(d);
        bool toolUp = false;
        // whenModal acts only once the tool is the active window.
        whenModal<validation::frmValidation>([&](validation::frmValidation* tool) {
            toolUp = true;
            EXPECT_EQ(QApplication::activeWindow(), tool);
            // The window system stacks a window over the one it stands for:
            // the dialog typed in, not the main window behind that dialog.
            ASSERT_TRUE(tool->windowHandle() && d->windowHandle());
            EXPECT_EQ(tool->windowHandle()->transientParent(), d->windowHandle()) << "in front of the dialog";
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && tool->isAncestorOf(focused)) << "the keys go to the tool";
            // The next keys reach it: its "&Return" by its access key.
            QTest::keyClick(focused, Qt::Key_R, Qt::AltModifier);
            EXPECT_TRUE(waitFor([tool] { return !tool->isVisible(); }, QStringLiteral("the tool to close on Alt+R")));
        });
        typeInto(d->cbo(1), "99");
        key(Qt::Key_Tab);
        EXPECT_TRUE(toolUp) << "the validation tool came up";
        EXPECT_TRUE(waitFor([d] { return QApplication::activeWindow() == d; },
                            QStringLiteral("the dialog to be active again")));
        d->done(QDialog::Rejected);
    });
}
