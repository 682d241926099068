// Which plot a data form shows, as a screen reader's user meets it through
// the real program: each move of the navigator and Find says the plot shown
// (its number and its place), on every form of a full plot; and Tab reaches
// the form's plot number, read only, in the order of the layout.

#include "forms/PlotForm.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/MdiForm.h"
#include "support/AccessibleEvents.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

struct FormCase {
    const char* name;
    QPushButton* (MdiForm::*button)() const;
    QString formName;
};

const FormCase kForms[] = {
    {"Site", &MdiForm::cmdSite, site::kSiteFormName},
    {"Soil", &MdiForm::cmdSoil, soil::kSoilFormName},
    {"Vegetation", &MdiForm::cmdVeg, veg::kVegFormName},
    {"Mensuration", &MdiForm::cmdMensuration, trees::kMensurationFormName},
    {"Tree attributes", &MdiForm::cmdTreeAttributes, trees::kTreeAttributesFormName},
    {"Woody debris", &MdiForm::cmdCWD, trees::kCoarseWoodyFormName},
    {"Wildlife habitat", &MdiForm::cmdWildlifeHabitat, wildlife::kWildlifeFormName},
};

class PlotShownSpeech : public MainRoadTest {
protected:
    void TearDown() override
    {
        UnregisterPlotForm(trees::kCoarseWoodyFormName);
        MainRoadTest::TearDown();
    }

    // The form, the main window in front with it.
    PlotForm* open(MdiForm& w, const FormCase& c)
    {
        PlotForm* form = openForm(w, c.button, c.formName);
        if (form)
            front(w);
        return form;
    }

    // The project of twelve plots open, `check` run on each data form in
    // turn, the form left by its Main Menu button after it.
    void onEveryForm(const std::function<void(PlotForm*)>& check)
    {
        MdiForm& w = startWithProject(databaseWithTwelvePlots());
        ASSERT_FALSE(HasFatalFailure());
        for (const FormCase& c : kForms) {
            SCOPED_TRACE(c.name);
            PlotForm* form = open(w, c);
            ASSERT_NE(form, nullptr) << "the form did not come up";
            check(form);
            if (HasFatalFailure()) return;
            QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form gone")));
        }
    }
};

// The box a form shows its plot number in.
QLineEdit* plotNumberBox(PlotForm* form)
{
    for (QLineEdit* box : form->findChildren<QLineEdit*>())
        if (ui::tag(box) == u"PlotNumber" && box->isVisible())
            return box;
    return nullptr;
}

// The last notice heard, once one is.
QString lastNotice(const AccessibleEvents& heard, const QString& what)
{
    waitFor([&] { return !heard.of(QStringLiteral("notice")).isEmpty(); }, what);
    const QStringList notices = heard.of(QStringLiteral("notice"));
    return notices.isEmpty() ? QString() : notices.last();
}

// The navigator's four buttons, pressed with Space where the keys are on
// them, and Find, each say the plot it leaves the form on.
TEST_F(PlotShownSpeech, EveryMoveToAnotherPlotIsSaidOnEveryForm)
{
    struct Move {
        const char* name;
        std::function<void(PlotForm*)> press;
        const char* heard;
    };
    const auto byKey = [](QPushButton* (PlotForm::*button)() const) {
        return [button](PlotForm* form) {
            QPushButton* b = (form->*button)();
            b->setFocus(Qt::TabFocusReason);
            QTest::keyClick(b, Qt::Key_Space);
        };
    };
    const Move moves[] = {
        {">|", byKey(&PlotForm::cmdMoveLast), "Plot Number R12, Plot 12 of 12"},
        {"<", byKey(&PlotForm::cmdMovePrevious), "Plot Number R11, Plot 11 of 12"},
        {"|<", byKey(&PlotForm::cmdMoveFirst), "Plot Number R01, Plot 1 of 12"},
        {"> at the first", byKey(&PlotForm::cmdMoveNext), "Plot Number R02, Plot 2 of 12"},
        {"Find", [](PlotForm* form) {
             ui::TestScript script;
             script.answerInput(QStringLiteral("R07"));
             QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
             EXPECT_EQ(script.shown().size(), 1u) << "Find asked for the number";
         },
         "Plot Number R07, Plot 7 of 12"},
        {"Find of a number that is none", [](PlotForm* form) {
             ui::TestScript script;
             script.answerInput(QStringLiteral("R99"));
             script.answerMsgBox(ui::vbOK);
             QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
             EXPECT_EQ(script.shown().size(), 2u) << "the number not found was told";
         },
         "Plot Number R07, Plot 7 of 12"},
    };
    onEveryForm([&](PlotForm* form) {
        for (const Move& move : moves) {
            SCOPED_TRACE(move.name);
            AccessibleEvents heard;
            move.press(form);
            EXPECT_EQ(lastNotice(heard, QStringLiteral("the plot said")).toStdString(), move.heard);
            EXPECT_EQ(heard.of(QStringLiteral("notice")).size(), 1) << heard.heard().join(u'|').toStdString();
        }
    });
}

// Tab reaches the plot number in the order of the layout: a read-only text
// named by its caption, holding the number; Tab goes on past it as from any
// box.
TEST_F(PlotShownSpeech, TabReachesThePlotNumberAsReadOnlyText)
{
    onEveryForm([](PlotForm* form) {
        QLineEdit* box = plotNumberBox(form);
        ASSERT_NE(box, nullptr);
        const std::vector<QWidget*> order = ui::layoutTabOrder(form);
        const auto at = std::find(order.begin(), order.end(), box);
        ASSERT_TRUE(at != order.end()) << "the plot number is in the Tab order";
        // From the control before it, or back from the one after it where it
        // comes first (the Site form) or a grid, which keeps Tab for its
        // cells, comes before it.
        const auto isGrid = [](QWidget* control) { return qobject_cast<ui::DataGrid*>(control) != nullptr; };
        const bool forward = at != order.begin() && !isGrid(*(at - 1));
        QWidget* from = forward ? *(at - 1) : (at + 1 != order.end() ? *(at + 1) : nullptr);
        ASSERT_TRUE(from && !isGrid(from));
        from->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        AccessibleEvents heard;
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box);
        const HeardEvent said = heard.lastFocus();
        EXPECT_EQ(said.object, box);
        EXPECT_FALSE(said.name.trimmed().isEmpty()) << "named by its caption";
        EXPECT_TRUE(said.name.contains(QStringLiteral("Plot"), Qt::CaseInsensitive)) << said.name.toStdString();
        EXPECT_TRUE(said.state.readOnly);
        EXPECT_EQ(box->text(), "R01");
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box) << "Tab goes on";
    });
}

// Tab from a form's last control comes round to its first: the reader is
// told of the control the keys reach, and of nothing after it (the form's
// own window said last would leave the reader off the control).
TEST_F(PlotShownSpeech, TabComingRoundAFormSaysTheControlItReaches)
{
    onEveryForm([](PlotForm* form) {
        QWidget* last = form->cmdMainMenu();
        last->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), last);
        AccessibleEvents heard;
        QTest::keyClick(last, Qt::Key_Tab);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QWidget* reached = QApplication::focusWidget();
        ASSERT_TRUE(reached && reached != last && form->isAncestorOf(reached)) << "Tab comes round inside the form";
        const HeardEvent said = heard.lastFocus();
        EXPECT_EQ(said.object, reached) << "last said: " << said.name.toStdString() << " ("
                                        << (said.object ? said.object->metaObject()->className() : "nothing") << ")";
        EXPECT_EQ(heard.caretBeforeFocus().join(u'|').toStdString(), "");
    });
}

}  // namespace
