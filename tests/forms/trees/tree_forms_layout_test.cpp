// Both tree forms pass the layout check at their drawn size, also while the
// loading label and the copy label are shown, and tab in layout order from
// their first box.

#include "tree_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

TEST_F(TreeFormTest, TreeFormsFitTheirWindows)
{
    struct Case {
        QString form;
        QStringList tabs;  // the object names Tab visits from the first box
    };
    const Case cases[] = {
        {trees::kMensurationFormName, {"txtMenSurveyor", "txtPlotNumber", "grid"}},
        {trees::kTreeAttributesFormName, {"txtWildSurveyor", "txtPlotNumber", "txtMha", "Text1(0)", "Text1(1)", "Text1(2)", "grid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        ASSERT_TRUE(OpenPlotForm(c.form));
        auto* form = qobject_cast<trees::TreeGridForm*>(LoadedPlotForm(c.form));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Label1()->isVisible()) << "the lists are being filled";
        form->lblCopy()->setText(QStringLiteral("Copying Data"));
        form->lblCopy()->show();
        EXPECT_TRUE(LayoutFits(form));
        form->lblCopy()->hide();
        letTimerRun(form);
        EXPECT_TRUE(LayoutFits(form));
        EXPECT_FALSE(saveScreenshot(form, c.form).isEmpty());

        QStringList visited;
        for (int i = 0; i < c.tabs.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            while (focus && focus->parentWidget() != form)
                focus = focus->parentWidget();
            visited << (focus ? focus->objectName() : QString());
            keyIn(Qt::Key_Tab);
        }
        EXPECT_EQ(visited, c.tabs);
        form->hideForm();
    }
}
