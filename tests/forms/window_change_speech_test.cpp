// What a screen reader is told as windows come and go through the real
// program: a modal box closing leaves the reader on the box with the keys,
// whenever the window system gets round to handing the main window the keys
// back.

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteForm.h"
#include "forms/site/SiteFormLayout.h"
#include "platform/db/Database.h"
#include "projects/PlotNumberDialog.h"
#include "shell/MdiForm.h"
#include "support/AccessibleEvents.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace kalto;
using namespace kalto::test;

namespace {

class WindowChangeSpeech : public MainRoadTest {
protected:
    void TearDown() override
    {
        UnregisterPlotForm(gif::kPage1Name);
        MainRoadTest::TearDown();
    }

};

struct ModalCase {
    const char* name;
    bool ground;  // the plot number builder of the ground inspection form
    bool add;     // a new plot made, else the builder cancelled
};

// The plot number builder closed over the Site form and the ground
// inspection form, a plot made or not; then the window system hands the
// main window the keys (late, as it may) and the toolkit says the window is
// active once more. The last the reader hears is the box with the keys.
TEST_F(WindowChangeSpeech, AfterAModalBoxClosesTheLastSaidIsTheBoxWithTheKeys)
{
    const ModalCase cases[] = {
        {"Site, new plot", false, true},
        {"Site, cancelled", false, false},
        {"Ground inspection, new plot", true, true},
    };
    MdiForm& w = startWithProject(databaseWithGroundPlots({"G1"}));
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlotForm* form = nullptr;
        QPushButton* add = nullptr;
        if (c.ground) {
            front(w);
            QTest::mouseClick(w.cmdOrlanti(), Qt::LeftButton);
            form = shownPlotForm(gif::kPage1Name);
            ASSERT_NE(form, nullptr) << "the form did not come up";
            add = gif::LoadedGroundInspectionForm()->cmdAddNew();
        } else {
            form = openForm(w, &MdiForm::cmdSite, site::kSiteFormName);
            ASSERT_NE(form, nullptr) << "the form did not come up";
            add = static_cast<site::SiteForm*>(form)->cmdNewPlot();
        }
        front(w);
        const QString number = (c.ground ? QStringLiteral("G") : QStringLiteral("P")) + QString::number(20 + ++n);
        AccessibleEvents heard;
        whenModal<frmPlotNumber>([&](frmPlotNumber* dialog) {
            auto* entry = dialog->findChild<QLineEdit*>(QStringLiteral("Text2"));
            entry->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(entry, number);
            if (c.add)
                QTest::keyClick(entry, Qt::Key_A, Qt::AltModifier);  // "&Add/Edit"
            else
                QTest::keyClick(entry, Qt::Key_C, Qt::AltModifier);  // "&Cancel"
        });
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        front(w);
        if (c.add) {
            ASSERT_TRUE(waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); },
                                QStringLiteral("the new plot said")));
        }
        QTest::qWait(50);  // what the program says once the box has gone
        // The window system's focus-in of the main window, after all that.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(w.windowHandle(), &focusIn);
        QTest::qWait(50);  // what follows it

        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys && form->isAncestorOf(keys)) << "the keys are on " << named(keys).toStdString();
        const QStringList said = heard.focusAndActivation();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.last().startsWith(QStringLiteral("focus: "))) << said.join(u'|').toStdString();
        EXPECT_EQ(heard.lastFocus().object, keys) << "last said: " << heard.lastFocus().name.toStdString();
        if (!c.ground) {
            QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form gone")));
        }
    }
}

}  // namespace
