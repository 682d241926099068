// The frame of the data forms, driven like a user on the test form: moving
// between plots, Find, an empty plot list, switching forms, Main Menu,
// activation, the Edit menu and adding a plot.

#include "frame_test_form.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/OptionSet.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/NotesForm.h"
#include "shell/UserDatabase.h"
#include "support/QueryPlans.h"

#include <QApplication>
#include <QTableView>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace kalto;
using kalto::test::FrameTest;
using kalto::test::FrameTestForm;

namespace {

const QString kFindPrompt = QStringLiteral("Please enter PlotNumber you wish to search for");

}  // namespace

TEST_F(FrameTest, NavigatorCountsThroughThePlotsAndStopsAtBothEnds)
{
    form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(navigator(), "   Plot 1 of 12");
    EXPECT_EQ(form->txtSurveyor->text(), "Ann");
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P01")));

    click(form->cmdMovePrevious());  // "<" on the first plot stays
    EXPECT_EQ(navigator(), "   Plot 1 of 12");
    EXPECT_EQ(form->txtPlotID()->text(), QString::number(plotId("P01")));

    QStringList seen;
    for (int i = 0; i < 13; ++i) {  // one ">" more than there are plots
        click(form->cmdMoveNext());
        seen << navigator();
    }
    EXPECT_EQ(seen.first(), "   Plot 2 of 12");
    EXPECT_EQ(seen.at(10), "   Plot 12 of 12");
    EXPECT_EQ(seen.at(11), "   Plot 12 of 12") << "\">\" on plot 12 of 12 stays";
    EXPECT_EQ(seen.last(), "   Plot 12 of 12");
    EXPECT_EQ(form->txtPlotID()->text(), QString::number(plotId("O'Hara")));
    EXPECT_EQ(main->txtPlotID()->text(), form->txtPlotID()->text());

    click(form->cmdMoveFirst());
    EXPECT_EQ(navigator(), "   Plot 1 of 12");
    click(form->cmdMoveLast());
    EXPECT_EQ(navigator(), "   Plot 12 of 12");
    click(form->cmdMovePrevious());
    EXPECT_EQ(navigator(), "   Plot 11 of 12");
    EXPECT_EQ(form->grids.last(), QString::number(plotId("P11"))) << "the child grids follow the plot";
}

TEST_F(FrameTest, RefillShowsEachFieldWithNullAsEmpty)
{
    form = open();
    EXPECT_EQ(form->txtSurveyor->text(), "Ann");
    EXPECT_EQ(form->txtElevation->text(), "1200");
    EXPECT_EQ(form->cboModifier->text(), "j");
    EXPECT_EQ(form->dateBox->text(), "03/15/2004") << "dates are shown month first";
    EXPECT_TRUE(form->chkQelUnit->isChecked());
    EXPECT_EQ(form->optMeso->value(), "MD");
    EXPECT_EQ(form->lblNotes()->text(), "N");
    EXPECT_EQ(form->grdOrganic->rows(), 1);

    click(form->cmdMoveNext());
    EXPECT_EQ(form->txtSurveyor->text(), "Ben");
    EXPECT_EQ(form->txtElevation->text(), "");
    EXPECT_EQ(form->cboModifier->text(), "");
    EXPECT_EQ(form->dateBox->text(), "");
    EXPECT_FALSE(form->chkQelUnit->isChecked());
    EXPECT_EQ(form->optMeso->value(), "");
    EXPECT_EQ(form->txtNotes()->toPlainText(), "old notes");
    EXPECT_EQ(form->lblNotes()->text(), "Y");
    EXPECT_EQ(form->grdOrganic->rows(), 0);
}

// Merely looking at plots never writes: moving through all of them, finding
// one, switching forms and back, tabbing through every box and opening and
// closing the notes leave every stored value as it was, Nulls included.
TEST_F(FrameTest, ViewingPlotsWritesNothing)
{
    const QString before = dump();
    form = open();
    for (int i = 0; i < 12; ++i) {
        focus(form->txtSurveyor);
        for (int k = 0; k < 6; ++k)
            key(Qt::Key_Tab);
        click(form->cmdMoveNext());
    }
    click(form->cmdMoveFirst());
    click(form->cmdMoveNext());
    click(form->cmdMoveNext());  // P03: an empty text and empty notes
    {
        ui::TestScript script;
        script.answerInput(QStringLiteral("P02"));
        click(form->cmdFind());
    }
    test::whenModal<NotesForm>([](NotesForm* notes) { QTest::keyClick(notes->Text(0), Qt::Key_Escape); });
    click(form->cmdNotes());
    click(form->switchButton("frmSite1"));
    auto* site = qobject_cast<FrameTestForm*>(LoadedPlotForm("frmSite1"));
    ASSERT_NE(site, nullptr);
    letTimerRun(site);
    click(site->switchButton("frmSoil"));
    letTimerRun(form);
    EXPECT_EQ(dump(), before);
}

TEST_F(FrameTest, FindAsksForThePlotNumberAndKeepsThePlotWhenThereIsNone)
{
    form = open();
    click(form->cmdMoveNext());
    click(form->cmdMoveNext());  // on P03
    const qint64 p03 = plotId("P03");
    struct Case {
        const char* name;
        std::optional<QString> answer;  // nullopt: Cancel
        QString shownPlot;
        QString message;  // empty: none
    };
    const Case cases[] = {
        {"absent number", QStringLiteral("zz"), "P03", "PlotNumber 'zz' was not found."},
        {"empty answer", QString(), "P03", {}},
        {"cancel", std::nullopt, "P03", {}},
        {"apostrophe", QStringLiteral("O'Hara"), "O'Hara", {}},
        {"found", QStringLiteral("P07"), "P07", {}},
        {"blanks only", QStringLiteral("   "), "P07", {}},
        {"absent after moving", QStringLiteral("P99"), "P07", "PlotNumber 'P99' was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestScript script;
        if (c.answer)
            script.answerInput(*c.answer);
        else
            script.cancelInput();
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        click(form->cmdFind());
        ASSERT_EQ(script.shown().size(), c.message.isEmpty() ? 1u : 2u);
        EXPECT_EQ(script.shown()[0].kind, ui::BoxKind::Input);
        EXPECT_EQ(script.shown()[0].text, kFindPrompt);
        EXPECT_EQ(script.shown()[0].title, "Find Plotnumber");
        if (!c.message.isEmpty()) {
            EXPECT_EQ(script.shown()[1].text, c.message);
            EXPECT_EQ(script.shown()[1].buttons, ui::vbOKOnly);
            EXPECT_EQ(script.shown()[1].icon, 0);
        }
        EXPECT_EQ(form->txtPlotID()->text(), QString::number(plotId(c.shownPlot)));
    }
    EXPECT_NE(p03, 0);

    // A number stored with a blank after it, as an earlier build left it and
    // opening the file trims it: every screen shows it as P08, and Find finds
    // it so, also with format characters around what is typed, through the
    // index on the numbers.
    const qint64 p08 = plotId("P08");
    gUserDatabase->execute("UPDATE tblPlotData SET PlotNumber = 'P08 ' WHERE PlotID = ?", {p08});
    ASSERT_TRUE(TrimKeysOnOpening(*gUserDatabase));
    const test::StatementLog statements(*gUserDatabase);
    for (const QString& typed : {QStringLiteral("P08"), QStringLiteral(" p08  "), QStringLiteral("P08\u200B"),
                                 QStringLiteral("\uFEFFp08\u2060")}) {
        SCOPED_TRACE(typed.toStdString());
        click(form->cmdMoveFirst());
        ui::TestScript script;
        script.answerInput(typed);
        click(form->cmdFind());
        EXPECT_EQ(script.shown().size(), 1u) << "no not-found message";
        EXPECT_EQ(form->txtPlotID()->text(), QString::number(p08));
    }
    EXPECT_EQ(test::KeyLookupsNotIndexed(*gUserDatabase, statements.statements()).join("\n").toStdString(), "");

    // A leave check that fails stops Find before it asks.
    form->allowLeave = false;
    const int checks = form->leaveChecks;
    ui::TestScript none;
    click(form->cmdFind());
    EXPECT_EQ(form->leaveChecks, checks + 1);
    EXPECT_TRUE(none.shown().empty());
}

// After the last plot was deleted the form shows empty boxes and says so;
// moving, finding and typing do nothing and fail nowhere.
TEST_F(FrameTest, EmptyPlotListShowsEmptyBoxesAndNeverFails)
{
    form = open();
    gUserDatabase->execute("DELETE FROM tblPlotData");
    gFullPlots->requery();
    gFullPlotCount = 0;
    form->ReadGlobalRec();
    EXPECT_EQ(navigator(), "   Plot 0 of 0");
    EXPECT_EQ(form->txtSurveyor->text(), "");
    EXPECT_EQ(form->dateBox->text(), "");
    EXPECT_FALSE(form->chkQelUnit->isChecked());
    EXPECT_EQ(form->txtPlotID()->text(), "");
    EXPECT_EQ(main->txtPlotID()->text(), "");

    for (QPushButton* b : {form->cmdMoveFirst(), form->cmdMovePrevious(), form->cmdMoveNext(), form->cmdMoveLast()}) {
        click(b);
        EXPECT_EQ(navigator(), "   Plot 0 of 0");
    }
    {
        ui::TestScript script;
        script.answerInput(QStringLiteral("P01")).answerMsgBox(ui::vbOK);
        click(form->cmdFind());
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text, "PlotNumber 'P01' was not found.");
    }
    EXPECT_EQ(navigator(), "   Plot 0 of 0");
    typeInto(form->txtSurveyor, QStringLiteral("nobody"));
    key(Qt::Key_Tab);
    click(form->chkQelUnit);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 0);
}

TEST_F(FrameTest, ActivationReadsTheSwitchAndRefillsAndMainMenuReturns)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    // A value that is missing or no number reads as ON, the safer reading.
    const Case cases[] = {{"1", "ON"}, {"0", "OFF"}, {"", "ON"}, {"abc", "ON"}, {"255", "ON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        setSwitch("Soil", c.stored);
        form = open();
        EXPECT_EQ(form->lblValidation()->text(), c.shown);
        EXPECT_FALSE(main->mnuUtilities()->isEnabled()) << "the soil-like form disables Utilities";
        EXPECT_FALSE(form->cmdPaste()->isEnabled());
        EXPECT_TRUE(form->lblLoading()->isHidden()) << "the loading label goes once the lists are in";

        click(form->cmdMainMenu());
        EXPECT_TRUE(main->mnuUtilities()->isEnabled());
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(main->Picture(1)->isVisible());
    }

    // A form opened again shows the current plot, moved meanwhile elsewhere.
    gFullPlots->moveLast();
    form = open();
    EXPECT_EQ(navigator(), "   Plot 12 of 12");

    // Its leave check can keep the user on the form.
    form->allowLeave = false;
    click(form->cmdMainMenu());
    EXPECT_TRUE(form->isVisible());

    // "V&alidation" makes the tool visible.
    click(form->Command1());
    EXPECT_EQ(toolMadeVisible, 1);
    EXPECT_EQ(form->Command1()->text(), "V&alidation");
}

TEST_F(FrameTest, SwitchButtonsCarryCaptionsColoursAndTargets)
{
    form = open();
    struct Case {
        const char* target;
        const char* name;
        const char* caption;
        QColor colour;
    };
    const Case cases[] = {
        {"frmSite1", "cmdSite", "&Site", QColor(255, 192, 192)},
        {"frmSoil", "cmdSoil", "S&oil", QColor(255, 224, 192)},
        {"frmVeg1", "cmdVeg", "&Veg", QColor(192, 255, 192)},
        {"frmMensuration", "cmdMW", "M&en", QColor(192, 255, 255)},
        {"frmTreeAttributes", "cmdTreeAttributes", "&Tree", QColor(128, 255, 128)},
        {"frmCoarseWoody", "cmdCWD", "&CWD", QColor(255, 192, 255)},
        {"frmWild1998", "WHA", "&WHA", QColor(255, 255, 192)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        QPushButton* b = form->switchButton(c.target);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), c.name);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->palette().color(QPalette::Button), c.colour);
        EXPECT_EQ(b->isEnabled(), QString(c.target) != "frmSoil") << "the form's own button is disabled";
    }
    EXPECT_EQ(form->cmdMainMenu()->palette().color(QPalette::Button), QColor(192, 192, 255));

    // A site-index project: the wildlife forms' buttons are disabled at activation.
    click(form->cmdMainMenu());
    gWildlifeFormsHidden = true;
    form = open();
    for (const char* target : {"frmTreeAttributes", "frmCoarseWoody", "frmWild1998"})
        EXPECT_FALSE(form->switchButton(target)->isEnabled()) << target;
    EXPECT_TRUE(form->switchButton("frmVeg1")->isEnabled());
    click(form->cmdMainMenu());
    gWildlifeFormsHidden = false;
    form = open();
    EXPECT_TRUE(form->switchButton("frmCoarseWoody")->isEnabled());
}

TEST_F(FrameTest, SiteButtonShowsTheSamePlotOnTheSiteForm)
{
    form = open();
    for (int i = 0; i < 4; ++i)
        click(form->cmdMoveNext());  // P05
    main->mnuPaste()->setEnabled(true);
    gCurrentFormName = "frmSoil";
    click(form->switchButton("frmSite1"));

    auto* site = qobject_cast<FrameTestForm*>(LoadedPlotForm("frmSite1"));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(gCurrentFormName, "frmSite1");
    EXPECT_TRUE(site->isVisible());
    EXPECT_FALSE(form->isVisible()) << "the form left is hidden";
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 5 of 12");
    EXPECT_EQ(site->txtPlotID()->text(), QString::number(plotId("P05")));
    EXPECT_EQ(QApplication::focusWidget(), site->txtElevation) << "the target's first field has the focus";
    EXPECT_FALSE(main->mnuPaste()->isEnabled());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled()) << "Utilities follows the form in front: on for the site form";

    // The site form does not refill itself: a plot chosen elsewhere reaches
    // it only through the main window's PlotID.
    letTimerRun(site);
    click(site->switchButton("frmSoil"));
    letTimerRun(form);
    click(form->cmdMoveNext());  // P06, also in the main window
    click(form->switchButton("frmSite1"));
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 6 of 12");

    // A failed leave check keeps the user where he is; so does a form that
    // does not exist yet.
    site->allowLeave = false;
    click(site->switchButton("frmSoil"));
    EXPECT_TRUE(site->isVisible());
    site->allowLeave = true;
    click(site->switchButton("frmVeg1"));
    EXPECT_TRUE(site->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmSite1");
}

TEST_F(FrameTest, RightClickPopsUpTheEditMenuWhoseCopyFollowsTheFormInFront)
{
    form = open();
    gCurrentFormName = "frmSoil";
    for (QWidget* target : std::initializer_list<QWidget*>{form->txtSurveyor, form->cboModifier, form->lblDataNavigator(),
                                                            form->grdOrganic->view()->viewport(), form}) {
        SCOPED_TRACE(target->objectName().toStdString());
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        EXPECT_TRUE(main->mnuEdit()->isVisible());
        main->mnuEdit()->hide();
    }
    EXPECT_TRUE(main->mnuCopy()->isEnabled());
    EXPECT_FALSE(main->mnuPaste()->isEnabled());
    main->mnuCopy()->trigger();
    EXPECT_EQ(copies, QStringList{"frmSoil"});
    click(form->cmdCopy());
    EXPECT_EQ(copies, (QStringList{"frmSoil", "frmSoil"})) << "the form's button runs the same copy";
    EXPECT_FALSE(main->mnuPaste()->isEnabled()) << "Paste Form is never enabled";

    // Copy Form of a window that has no copy does nothing.
    gCurrentFormName = "frmTable";
    main->mnuCopy()->trigger();
    EXPECT_EQ(copies.size(), 2);
}

TEST_F(FrameTest, AddingAPlotGoesThroughThePlotNumberBuilderAndShowsIt)
{
    form = open();
    test::whenModal<QDialog>([](QDialog* builder) {
        EXPECT_EQ(builder->objectName(), "frmPlotNumber");
        QTest::keyClicks(builder->findChild<QLineEdit*>("Text2"), "P13");
        QTest::mouseClick(builder->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    EXPECT_TRUE(form->addPlot());
    EXPECT_FALSE(gPlotDialogAddNew);
    EXPECT_EQ(navigator(), "   Plot 13 of 13");
    EXPECT_EQ(form->txtPlotID()->text(), QString::number(plotId("P13")));
    EXPECT_EQ(form->txtSurveyor->text(), "");
    EXPECT_FALSE(main->cmdSite()->isHidden()) << "the main window's buttons are back";

    // Cancelled: no plot is left behind and the form shows the last plot.
    test::whenModal<QDialog>([](QDialog* builder) { builder->reject(); });
    EXPECT_FALSE(form->addPlot());
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 13);
    EXPECT_EQ(navigator(), "   Plot 13 of 13");
}
