// The Site form moving between plots: the navigator, the leave check before
// Find, "&Main Menu" and the switch buttons (never before navigation), and
// the plot number builder in add mode and in edit mode from the plot number
// box; the locked map-unit boxes open the map unit builder.

#include "site_form_fixture.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DateBox.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

const QString kDpSlope = QStringLiteral("For Slope Position DP % Slope must be blank or 0");

int plotRows()
{
    return gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData")).toInt();
}

void settleDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST_F(SiteFormTest, NavigatorShowsThePlotsPositionAndTheMainWindowItsPlotID)
{
    ASSERT_TRUE(openSite());
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 12");
    click(site->cmdMoveNext());
    click(site->cmdMoveNext());
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 3 of 12");
    EXPECT_EQ(site->Text1(23)->text(), "P03");
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P03")));
    EXPECT_TRUE(hasFocusIn(site->Text1(23))) << "each move focuses the plot number";

    struct Step {
        QPushButton* button;
        const char* navigator;
        const char* number;
    };
    const Step steps[] = {
        {site->cmdMoveLast(), "   Plot 12 of 12", "O'Hara"},
        {site->cmdMoveNext(), "   Plot 12 of 12", "O'Hara"},  // stays on the last
        {site->cmdMovePrevious(), "   Plot 11 of 12", "P11"},
        {site->cmdMoveFirst(), "   Plot 1 of 12", "P01"},
        {site->cmdMovePrevious(), "   Plot 1 of 12", "P01"},  // stays on the first
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button->objectName().toStdString());
        click(s.button);
        EXPECT_EQ(site->lblDataNavigator()->text(), s.navigator);
        EXPECT_EQ(site->Text1(23)->text(), s.number);
        EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId(s.number)));
    }
    EXPECT_EQ(site->Text1(1)->text(), "Ann");
}

TEST_F(SiteFormTest, LeaveCheckGuardsFindMainMenuAndTheSwitchesButNotNavigation)
{
    gUserDatabase->execute("UPDATE tblPlotData SET SlopeGradient = 3, MesoSlopePosition = 'DP' WHERE PlotNumber = 'P03'");
    ASSERT_TRUE(openSite());
    {
        ui::TestScript script;  // any message would be unscripted
        ASSERT_TRUE(showPlot("P03"));
        click(site->cmdMoveNext());
        click(site->cmdMovePrevious());
        EXPECT_TRUE(script.shown().empty()) << "navigation runs no leave check";
        EXPECT_EQ(script.failures(), 0);
    }
    for (QPushButton* button : {site->cmdFind(), site->cmdMainMenu(), site->switchButton("frmSoil")}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(button);
        ASSERT_EQ(script.shown().size(), 1u) << "the message, and no search box";
        EXPECT_EQ(script.shown()[0].text, kDpSlope);
        EXPECT_EQ(script.shown()[0].title, "Kalto 5");
        EXPECT_EQ(script.shown()[0].icon, 0);
        EXPECT_TRUE(site->isVisible());
        EXPECT_EQ(site->Text1(23)->text(), "P03");
    }

    // Corrected, the user may go on.
    typeInto(site->Text1(20), "0");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("SlopeGradient", "P03").toInt(), 0);
    {
        ui::TestScript script;
        script.answerInput("P07");
        click(site->cmdFind());
        EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 7 of 12");
        script.answerInput("zz").answerMsgBox(ui::vbOK);
        click(site->cmdFind());
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[1].title, "Find Plotnumber");
        EXPECT_EQ(script.shown()[1].text, "Please enter PlotNumber you wish to search for");
        EXPECT_EQ(script.shown()[2].text, "PlotNumber 'zz' was not found.");
        EXPECT_EQ(site->Text1(23)->text(), "P07");
        script.cancelInput();
        click(site->cmdFind());
        EXPECT_EQ(site->Text1(23)->text(), "P07");
        script.answerInput("O'Hara");
        click(site->cmdFind());
        EXPECT_EQ(site->Text1(23)->text(), "O'Hara");
    }

    // A switch button shows its form on the same plot and hides this one.
    main->mnuPaste()->setEnabled(true);
    click(site->switchButton("frmSoil"));
    EXPECT_FALSE(site->isVisible());
    EXPECT_EQ(gCurrentFormName, "frmSoil");
    EXPECT_FALSE(main->mnuPaste()->isEnabled());
    PlotForm* soil = LoadedPlotForm("frmSoil");
    ASSERT_NE(soil, nullptr);
    EXPECT_TRUE(soil->isVisible());

    // Back as another form's "&Site" does, then to the main menu.
    ASSERT_TRUE(openSite());
    EXPECT_EQ(site->Text1(23)->text(), "O'Hara");
    main->mnuUtilities()->setEnabled(false);
    click(site->cmdMainMenu());
    EXPECT_FALSE(site->isVisible());
    EXPECT_TRUE(main->Picture(1)->isVisible());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
}

TEST_F(SiteFormTest, AddANewPlotNumberEmptiesTheFormForTheNewPlot)
{
    ASSERT_TRUE(openSite());
    ASSERT_EQ(site->Text1(1)->text(), "Ann");
    whenModal<frmPlotNumber>([](frmPlotNumber* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("Text2"), "P13");
        dialog->findChild<QPushButton*>("Command1")->click();
    });
    click(site->cmdNewPlot());
    EXPECT_EQ(plotRows(), 13);
    EXPECT_EQ(gFullPlotCount, 13);
    EXPECT_FALSE(gPlotDialogAddNew);
    EXPECT_EQ(site->Text1(23)->text(), "P13");
    EXPECT_EQ(site->window()->focusWidget(), site->Text1(23)) << "the new number has the focus";
    EXPECT_EQ(site->Text1(1)->text(), "") << "nothing of the plot shown before";
    EXPECT_EQ(site->MaskEdBox1()->text(), "");
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 13 of 13");
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P13")));
    EXPECT_FALSE(main->cmdSite()->isHidden()) << "the main window's buttons are back (under the form)";
    EXPECT_EQ(stored("SiteSurveyor", "P01").toString(), "Ann");

    // Typed into the new plot, stored with it.
    typeInto(site->Text1(1), "Dee");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("SiteSurveyor", "P13").toString(), "Dee");

    // Cancelled: the blank plot goes, the form shows the plot it was on.
    click(site->cmdMoveFirst());
    whenModal<frmPlotNumber>([](frmPlotNumber* dialog) { dialog->findChild<QPushButton*>("cmdCancel")->click(); });
    click(site->cmdNewPlot());
    EXPECT_EQ(plotRows(), 13);
    EXPECT_EQ(gFullPlotCount, 13);
    EXPECT_EQ(site->Text1(23)->text(), "P01");
    EXPECT_EQ(site->Text1(1)->text(), "Ann");
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 1 of 13");
    EXPECT_EQ(main->txtPlotID()->text(), QString::number(plotId("P01")));
}

TEST_F(SiteFormTest, PlotNumberBoxRenumbersThePlotBesideTheForm)
{
    ASSERT_TRUE(openSite());
    click(site->cmdMoveNext());  // P02: Ben, with notes
    const qint64 p02 = plotId("P02");
    QTest::mouseDClick(site->Text1(23), Qt::LeftButton);
    frmPlotNumber* editor = site->plotNumberEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the builder does not wait";
    EXPECT_EQ(editor->findChild<QLineEdit*>("Text2")->text(), "P02");
    EXPECT_EQ(site->Text1(23)->text(), "P02") << "the locked box itself is unchanged";

    // Only one builder: a second double click and "Add a New &Plot Number"
    // bring it forward.
    QTest::mouseDClick(site->Text1(23), Qt::LeftButton);
    click(site->cmdNewPlot());
    EXPECT_EQ(site->plotNumberEditor(), editor);
    EXPECT_EQ(plotRows(), 12);

    QLineEdit* text = editor->findChild<QLineEdit*>("Text2");
    text->selectAll();
    QTest::keyClicks(text, "P02b");
    editor->findChild<QPushButton*>("Command1")->click();
    settleDeletes();
    EXPECT_EQ(site->plotNumberEditor(), nullptr);
    EXPECT_EQ(gUserDatabase->scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?", {p02}).toString(), "P02b");
    EXPECT_EQ(site->Text1(23)->text(), "P02b");
    EXPECT_EQ(site->Text1(1)->text(), "Ben") << "the plot keeps showing its fields";
    EXPECT_EQ(site->lblNotes()->text(), "Y");
    EXPECT_EQ(stored("SiteNotes", "P02b").toString(), "old notes");
    EXPECT_EQ(site->lblDataNavigator()->text(), "   Plot 2 of 12");
    EXPECT_EQ(gFullPlotCount, 12);

    // A key typed into the box opens it too; its Cancel changes nothing.
    const QString before = dump();
    focus(site->Text1(23));
    key(Qt::Key_X);
    editor = site->plotNumberEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(site->Text1(23)->text(), "P02b");
    editor->findChild<QPushButton*>("cmdCancel")->click();
    settleDeletes();
    EXPECT_EQ(site->plotNumberEditor(), nullptr);
    EXPECT_EQ(dump(), before);
}

TEST_F(SiteFormTest, MapUnitBoxesOpenTheMapUnitBuilder)
{
    ASSERT_TRUE(openSite());
    int opened = 0;
    site::siteFormTargets().mapUnitBuilder = [&opened] { ++opened; };
    QTest::mouseDClick(site->Text1(25), Qt::LeftButton);  // Zone
    EXPECT_EQ(opened, 1);
    QTest::mouseDClick(site->Text1(19), Qt::LeftButton);  // Elevation: nothing
    EXPECT_EQ(opened, 1);
    focus(site->Text1(28));  // Forest Region
    key(Qt::Key_A);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(site->Text1(28)->text(), "");
    key(Qt::Key_Tab);  // moves on, opens nothing
    EXPECT_EQ(opened, 2);
    click(site->cmdMapUnitBuilder());
    EXPECT_EQ(opened, 3);
}
