// A form switch as a screen reader's user meets it through the real
// program: the form that comes up says its frame, its first box, then the
// plot it shows, once; and it tells the reader little else, so that a
// reader keeps up with it.

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/groundinspection/GroundInspectionPage2.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/MensurationForm.h"
#include "forms/vegetation/VegForm.h"
#include "platform/db/Database.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"
#include "support/AccessibleEvents.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

class FormSwitchSpeech : public MainRoadTest {
protected:
    void TearDown() override
    {
        UnregisterPlotForm(gif::kPage1Name);
        UnregisterPlotForm(gif::kPage2Name);
        MainRoadTest::TearDown();
    }


    // Runs `change`, which brings `name` up, and checks what the reader was
    // told: the plot the form shows, once, after the box the keys are on
    // in that form, which was said.
    void expectSwitchSaid(const QString& name, const std::function<void()>& change)
    {
        AccessibleEvents heard;
        change();
        PlotForm* form = shownPlotForm(name);
        ASSERT_NE(form, nullptr) << "the form did not come up";
        ASSERT_TRUE(waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); }, QStringLiteral("the plot said")))
            << heard.heard().join(u'|').toStdString();
        QTest::qWait(50);  // anything said after the notice
        EXPECT_EQ(heard.of(QStringLiteral("notice")).join(u'|').toStdString(), form->plotShownWords().toStdString());
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys && form->isAncestorOf(keys)) << "the keys are on " << named(keys).toStdString();
        const QStringList said = heard.heard();
        qsizetype notice = -1;
        qsizetype focus = -1;
        for (qsizetype i = 0; i < said.size(); ++i) {
            if (said[i].startsWith(QStringLiteral("notice: ")))
                notice = i;
            else if (said[i].startsWith(QStringLiteral("focus: ")))
                focus = i;
        }
        EXPECT_LT(focus, notice) << "the box, then the plot: " << said.join(u'|').toStdString();
        EXPECT_EQ(heard.lastFocus().object, keys) << "last said: " << heard.lastFocus().name.toStdString();
    }

    void find(PlotForm* form, const QString& number)
    {
        ui::TestScript script;
        script.answerInput(number);
        form->cmdFind()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->cmdFind(), Qt::Key_Space);
    }
};

// The switch buttons by their keys between four forms, on three plots; the
// ground inspection form from the main window and its two pages.
TEST_F(FormSwitchSpeech, AFormSwitchSaysThePlotTheFormShows)
{
    MdiForm& w = startWithProject(databaseWithGroundPlots({"G1", "G2"}));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(openForm(w, &MdiForm::cmdSite, site::kSiteFormName), nullptr);
    const struct {
        const char* key;  // the switch button's access key
        Qt::Key letter;
        QString form;
    } switches[] = {
        {"Alt+E", Qt::Key_E, trees::kMensurationFormName},
        {"Alt+O", Qt::Key_O, soil::kSoilFormName},
        {"Alt+V", Qt::Key_V, veg::kVegFormName},
        {"Alt+S", Qt::Key_S, site::kSiteFormName},
    };
    for (const char* plot : {"R01", "R05", "R09"}) {
        SCOPED_TRACE(plot);
        find(LoadedPlotForm(site::kSiteFormName), QString::fromLatin1(plot));
        front(w);
        for (const auto& s : switches) {
            SCOPED_TRACE(s.key);
            expectSwitchSaid(s.form, [&] { QTest::keyClick(QApplication::focusWidget(), s.letter, Qt::AltModifier); });
            if (HasFatalFailure())
                return;
            front(w);
        }
    }
    QTest::mouseClick(LoadedPlotForm(site::kSiteFormName)->cmdMainMenu(), Qt::LeftButton);
    front(w);
    {
        SCOPED_TRACE("ground inspection form");
        expectSwitchSaid(gif::kPage1Name, [&] { QTest::mouseClick(w.cmdOrlanti(), Qt::LeftButton); });
    }
    if (HasFatalFailure())
        return;
    front(w);
    {
        SCOPED_TRACE("page 2");
        expectSwitchSaid(gif::kPage2Name, [&] {
            QPushButton* page2 = gif::LoadedGroundInspectionForm()->Command2();
            page2->setFocus(Qt::TabFocusReason);
            QTest::keyClick(page2, Qt::Key_Space);
        });
    }
    if (HasFatalFailure())
        return;
    front(w);
    {
        SCOPED_TRACE("back to page 1");
        expectSwitchSaid(gif::kPage1Name, [&] {
            QPushButton* back = gif::LoadedGroundInspectionPage2()->cmdMainMenu();
            back->setFocus(Qt::TabFocusReason);
            QTest::keyClick(back, Qt::Key_Space);
        });
    }
}

// Showing a form tells the reader of its frame, its first box and its
// plot, not of each of its controls: the first showing (the form made) and
// the next ones alike.
TEST_F(FormSwitchSpeech, ShowingAFormTellsTheReaderLittle)
{
    MdiForm& w = startWithProject(databaseWithGroundPlots({"G1", "G2"}));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(openForm(w, &MdiForm::cmdSite, site::kSiteFormName), nullptr);
    front(w);
    const struct {
        const char* name;
        Qt::Key letter;
        QString form;
    } switches[] = {
        {"Mensuration, made", Qt::Key_E, trees::kMensurationFormName},
        {"Site again", Qt::Key_S, site::kSiteFormName},
        {"Mensuration again", Qt::Key_E, trees::kMensurationFormName},
        {"Vegetation, made", Qt::Key_V, veg::kVegFormName},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        AccessibleEvents heard;
        QTest::keyClick(QApplication::focusWidget(), s.letter, Qt::AltModifier);
        ASSERT_NE(shownPlotForm(s.form), nullptr);
        ASSERT_TRUE(waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); }, QStringLiteral("the plot said")));
        QTest::qWait(50);
        // The frame, its first box and its plot, the loading of its lists
        // and what the form's own words say: a score, where every control
        // saying it came up and its name made hundreds.
        EXPECT_LE(heard.events().size(), 40u) << heard.heard().join(u'|').toStdString();
        front(w);
    }
}

}  // namespace
