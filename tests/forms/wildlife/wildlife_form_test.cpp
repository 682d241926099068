// The wildlife habitat form driven like a user: its pages and code lists at
// every visit, the wildlife tree summary rules, the non-habitat codes under
// validation, the three notes, a plot whose values cannot all be shown, and
// the window rules.

#include "wildlife_form_fixture.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/NotesForm.h"
#include "support/LayoutCheck.h"
#include "platform/ui/WindowRules.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using wildlife::WildlifeForm;

namespace {

// The codes of a list's rows, in order ("" for a blank row).
QStringList codes(const ui::ListData& list)
{
    QStringList out;
    for (int r = 0; r < list.rows(); ++r)
        out << list.value(r);
    return out;
}

QStringList listCodes(const QStringList& list)
{
    QStringList out;
    for (const QString& element : list)
        out << element.section(u'\t', 0, 0);
    return out;
}

}  // namespace

// Each visit starts on the "WHA" page, and after several visits every list
// holds each code once: below its blank row, the activity list without one.
TEST_F(WildlifeFormTest, EveryVisitShowsTheRatingsAndListsEachCodeOnce)
{
    ASSERT_TRUE(openWildlife());
    EXPECT_EQ(gCurrentFormName, "frmWild1998");
    EXPECT_EQ(QApplication::focusWidget(), wild->Text1(0)) << "opened with the focus in the surveyor";
    EXPECT_EQ(wild->shownPage(), wildlife::RatingsPage);
    EXPECT_TRUE(wild->Option1(wildlife::RatingsPage)->isChecked());
    EXPECT_FALSE(wild->Label3()->isVisible()) << "the lists are filled";

    // Left on another page each time, by "&Main Menu" and by a switch button.
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        choosePage(visit == 0 ? wildlife::ManagementPage : visit == 1 ? wildlife::WoodyDebrisPage : wildlife::UsePage);
        EXPECT_NE(wild->shownPage(), wildlife::RatingsPage);
        if (visit == 1) {
            click(wild->switchButton(QStringLiteral("frmSoil")));
            EXPECT_FALSE(wild->isVisible());
            PlotForm* soil = LoadedPlotForm(QStringLiteral("frmSoil"));
            ASSERT_NE(soil, nullptr);
            letTimerRun(soil);
            click(soil->switchButton(wildlife::kWildlifeFormName));  // the soil form's "&WHA"
        } else {
            click(wild->cmdMainMenu());
            EXPECT_FALSE(wild->isVisible());
            click(mainWildlifeButton);
        }
        ASSERT_EQ(wildlife::LoadedWildlifeForm(), wild) << "the same window, shown again";
        letListsFill();
        EXPECT_TRUE(wild->isVisible());
        EXPECT_EQ(wild->shownPage(), wildlife::RatingsPage);
        EXPECT_TRUE(wild->frmOption(wildlife::RatingsPage)->isVisible());
        EXPECT_FALSE(wild->frmOption(wildlife::ManagementPage)->isVisible());
    }

    struct Case {
        int dropDown;
        const QStringList* list;
    };
    const Case cases[] = {
        {0, &gListWildlifeSpecies}, {1, &gListSeason},         {2, &gListHabitatUse},        {3, &gListQualSuitCap},
        {4, &gListHabitatFeature},  {5, &gListImpact},         {6, &gListConfidence},        {8, &gListDescriptor},
        {9, &gListLifeStage},       {10, &gListPrimeLifeReq},  {11, &gListManagementTech},   {12, &gListManagementFeasibility},
        {13, &gListCwdDiameterClass}, {14, &gListCwdDecayClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropDown);
        const ui::ListData& list = wild->SSDBDropDown1(c.dropDown)->list();
        EXPECT_EQ(codes(list), QStringList{QString()} + listCodes(*c.list));
        EXPECT_EQ(list.cell(0, 1), list.columnCount() > 1 ? "(blank)" : "");
    }
    EXPECT_EQ(codes(wild->SSDBDropDown1(7)->list()), listCodes(gListActivity)) << "the activity list has no blank row";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QStringList& list = i < 2 ? gListNonHabitatDistance : gListNonHabitatType;
        EXPECT_EQ(codes(wild->SSDBCombo1(i)->list()), QStringList{QString()} + listCodes(list));
    }
    // The species list shows each name under its own caption.
    ui::DropDown* species = wild->SSDBDropDown1(0);
    EXPECT_EQ(species->columnCaption(1), "Common Name");
    EXPECT_EQ(species->columnCaption(2), "Scientific Name");
    const int moose = species->list().find(QStringLiteral("M-ALAL"));
    ASSERT_GE(moose, 0);
    EXPECT_EQ(species->list().cell(moose, 1), "moose");
    EXPECT_EQ(species->list().cell(moose, 2), "Alces alces");
}

// Leaving a summary box holds the lichen loading class to 0 to 5, and counts the trees as the dead ones plus the live ones.
TEST_F(WildlifeFormTest, SummaryBoxesHoldTheLichenClassAndCountTheTrees)
{
    ASSERT_TRUE(openWildlife());
    choosePage(wildlife::TreeAttributesPage);
    struct Case {
        int box;
        QString typed;
        bool refused;
        const char* field;
        QVariant stored;
    };
    const Case cases[] = {
        // One range on entry and on leaving: the classes 0 to 5.
        {8, "5", false, "WildlifeTreeAvLichenLoading", 5},
        {8, "0", false, "WildlifeTreeAvLichenLoading", 0},
        {8, "5.4", true, "WildlifeTreeAvLichenLoading", 0},
        {8, "-0.5", true, "WildlifeTreeAvLichenLoading", 0},
        {4, "3", false, "WildlifeTreeNoOfDead", 3},
        {8, "", false, "WildlifeTreeAvLichenLoading", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(wild->Text2(c.box), c.typed);
        ui::TestScript script;
        if (c.refused)
            script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        if (c.refused) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text,
                      "Please limit your entry for WildlifeTreeAvLichenLoading to numbers from 0 to 5.");
            EXPECT_EQ(QApplication::focusWidget(), wild->Text2(8));
            key(Qt::Key_Escape);  // the stored value again
        } else {
            EXPECT_TRUE(script.shown().empty());
        }
        const QVariant value = stored(QString::fromLatin1(c.field), "P01");
        if (c.stored.isNull())
            EXPECT_TRUE(value.isNull());
        else
            EXPECT_FLOAT_EQ(value.toFloat(), c.stored.toFloat());
    }
    EXPECT_EQ(wild->Text2(3)->text(), "3") << "three dead and no live tree";
    EXPECT_EQ(stored("WildlifeTreeNoTrees", "P01").toInt(), 3);
    typeInto(wild->Text2(5), QStringLiteral("4"));
    key(Qt::Key_Tab);
    EXPECT_EQ(wild->Text2(3)->text(), "7");
    EXPECT_EQ(stored("WildlifeTreeNoTrees", "P01").toInt(), 7);

    // A lichen class out of range stops the box being left: it is not
    // written, and the user is sent to the lichen box.
    gUserDatabase->execute("UPDATE tblPlotData SET WildlifeTreeAvLichenLoading = 7, BasalAreaFactor = 2 WHERE PlotNumber = 'P02'");
    showPlot(QStringLiteral("P02"));
    EXPECT_EQ(wild->Text2(8)->text(), "7");
    typeInto(wild->Text2(0), QStringLiteral("5"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    key(Qt::Key_Tab);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), wild->Text2(8));
    EXPECT_EQ(stored("BasalAreaFactor", "P02").toInt(), 2) << "the box left is not written";
}

// With validation ON a non-habitat code outside its list is questioned:
// No keeps the user in the combo; Yes hands over to the validation tool,
// and the code is stored only when the tool has switched validation OFF.
TEST_F(WildlifeFormTest, UnlistedNonHabitatCodeIsStoredOnlyWithValidationOff)
{
    ASSERT_TRUE(openWildlife());
    ui::DataCombo* type1 = wild->SSDBCombo1(2);
    const QString question = kNotInListText + QStringLiteral(
        "\n\nWarning:  The validation for this form.\n\nDo you wish to turn the validation off?");
    bool toolSwitchesOff = false;
    int toolShowings = 0;
    validationToolTargets().showModal = [&] {
        ++toolShowings;
        if (toolSwitchesOff)
            wild->validationSwitched(false);
    };
    struct Case {
        int answer;
        bool switchesOff;
        bool stored;
    };
    const Case cases[] = {{ui::vbNo, false, false}, {ui::vbYes, false, false}, {ui::vbYes, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.switchesOff);
        wild->validationSwitched(true);
        toolShowings = 0;
        toolSwitchesOff = c.switchesOff;
        focus(type1);
        type1->setText(QStringLiteral("XX"));  // typed with the list not yet taking only its codes
        ui::TestScript script;
        script.answerMsgBox(c.answer);
        focus(wild->Text1(0));
        ASSERT_GE(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, question);
        EXPECT_EQ(script.shown()[0].title, "Data Validation");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbYesNo);
        EXPECT_EQ(script.shown()[0].icon, ui::vbQuestion);
        EXPECT_EQ(toolShowings, c.answer == ui::vbYes ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(stored("NonHabitatType1", "P01").toString(), "XX");
            EXPECT_EQ(QApplication::focusWidget(), wild->Text1(0));
        } else {
            EXPECT_TRUE(stored("NonHabitatType1", "P01").isNull());
            EXPECT_EQ(QApplication::focusWidget(), type1->lineEdit()) << "the user stays in the combo";
            key(Qt::Key_Escape);
        }
    }
    // With validation OFF a code is stored without a question.
    EXPECT_EQ(wild->lblValidation()->text(), "OFF");
    typeInto(wild->SSDBCombo1(0), QStringLiteral("9"));
    ui::TestScript none;
    key(Qt::Key_Tab);
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(stored("NonHabitatDistance1", "P01").toString(), "9");
}

// Each notes button edits its own notes, with the form's tag naming them
// while the notes window is open; its marker reads "Y" or "N". The bottom
// bar's "&Notes" works by its access key also from a grid.
TEST_F(WildlifeFormTest, EachNotesButtonEditsItsOwnNotes)
{
    gUserDatabase->execute("UPDATE tblPlotData SET WildlifeTreeComments = 'old trees' WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openWildlife());
    struct Case {
        int index;
        int page;
        const char* field;
        const char* tag;
        QString before;
        QString typed;
    };
    const Case cases[] = {
        {0, wildlife::RatingsPage, "WHAComments", "WildMain", "", "moose browse"},
        {1, wildlife::TreeAttributesPage, "WildlifeTreeComments", "TreeAttributes", "old trees", ""},
        {2, wildlife::WoodyDebrisPage, "WhaCWDNotes", "CWDWHA", "", "logs rotten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        choosePage(c.page);
        EXPECT_EQ(wild->lblNotes(c.index)->text(), c.before.isEmpty() ? "N" : "Y");
        QString tagWhileOpen;
        QString shownText;
        whenModal<NotesForm>([&](NotesForm* notes) {
            tagWhileOpen = ui::tag(wild);
            shownText = notes->Text(0)->toPlainText();
            notes->Text(0)->setPlainText(c.typed);
            notes->close();
        });
        if (c.index == 0) {
            // From inside the ratings grid, by the access key.
            clickCell(wild->SSDBGrid1(wildlife::kRatingsGrid), 0, 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        } else {
            click(wild->cmdNotes(c.index));
        }
        EXPECT_EQ(tagWhileOpen, c.tag);
        EXPECT_EQ(shownText, c.before);
        EXPECT_EQ(ui::tag(wild), "Wild") << "the tag is the window's own again";
        EXPECT_EQ(wild->txtNotes(c.index)->toPlainText(), c.typed);
        EXPECT_EQ(wild->lblNotes(c.index)->text(), c.typed.isEmpty() ? "N" : "Y");
        EXPECT_EQ(stored(QString::fromLatin1(c.field), "P01").toString(), c.typed);
    }
    EXPECT_EQ(wild->SSDBGrid1(wildlife::kRatingsGrid)->rows(), 0) << "no grid row was made for the notes";
}

// A value the form cannot show leaves its box empty, not holding the
// value of the plot shown before; nothing of that plot is written.
TEST_F(WildlifeFormTest, AValueThatCannotBeShownLeavesNoOtherPlotsValue)
{
    gUserDatabase->execute("UPDATE tblPlotData SET WildlifeTreeAvDBH = 31, WildlifeHabitatSurveyor = 'Dee' WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openWildlife());
    EXPECT_EQ(wild->Text2(6)->text(), "31");
    // The plots as an older database holds them, without the average DBH.
    gUserDatabase->execute("ALTER TABLE tblPlotData DROP COLUMN WildlifeTreeAvDBH");
    gFullPlots->requery();
    click(wild->cmdMoveNext());
    EXPECT_EQ(wild->txtPlotNumber()->text(), "P02");
    EXPECT_EQ(wild->Text2(6)->text(), "") << "no value of P01 is left standing";
    EXPECT_EQ(wild->Text1(0)->text(), "");
    choosePage(wildlife::TreeAttributesPage);
    focus(wild->Text2(6));
    focus(wild->Text2(7));
    EXPECT_TRUE(stored("WildlifeHabitatSurveyor", "P02").isNull());
}

TEST_F(WildlifeFormTest, WindowFitsOnEveryPageAndTabsInLayoutOrder)
{
    ASSERT_TRUE(openWildlife());
    for (int page : {wildlife::RatingsPage, wildlife::UsePage, wildlife::ManagementPage, wildlife::TreeAttributesPage,
                     wildlife::WoodyDebrisPage}) {
        SCOPED_TRACE(page);
        choosePage(page);
        EXPECT_TRUE(LayoutFits(wild));
        saveScreenshot(wild, QStringLiteral("frmWild1998_page%1").arg(page));
    }
    focus(wild->Text1(0));
    QStringList visited;
    for (int i = 0; i < 9; ++i) {
        if (i > 0)
            key(Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        visited << (w ? w->objectName() : QString());
    }
    EXPECT_EQ(visited.join(u' ').toStdString(),
              "Text1(0) MaskEdBox1 txtPlotNumber SSDBCombo1(2) SSDBCombo1(3) SSDBCombo1(0) SSDBCombo1(1) Option1(1) Text3(0)");
    // The pieces need the sampled length first.
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    key(Qt::Key_Tab);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Please enter a Sampled transect before continuing.");
    EXPECT_EQ(script.shown()[0].title, "Wildlife Habitat Form");
    EXPECT_EQ(QApplication::focusWidget(), wild->Text3(0));
}
