// Page 1 of the ground inspection form driven like a user: "&GIF" shows the
// first plot, the navigator counts the project's ground plots, every way out
// of a plot needs G or V chosen (Find does not), and each field is written
// as it is left, by the rule of its kind.

#include "gif_fixture.h"
#include "support/ModalDialog.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/OptionSet.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

void clickOption(ui::OptionSet* set, int position)
{
    QRadioButton* button = set->button(position);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

}  // namespace

TEST_F(GifTest, GifShowsTheFirstPlotAndEveryWayOutNeedsGOrV)
{
    ASSERT_TRUE(openGif());
    EXPECT_EQ(page->windowTitle(), "ORLANTI");
    EXPECT_EQ(gCurrentFormName, "frmORLANTI");
    EXPECT_EQ(nav(), "   Plot 1 of 3");
    EXPECT_EQ(page->Text1(7)->text(), "P1");
    EXPECT_EQ(page->Text1(4)->text(), "Frame");
    EXPECT_EQ(page->SSDBOptSet1(0)->value(), "-1") << "a stored -1 shows V";
    EXPECT_EQ(QApplication::focusWidget(), page->Text1(0));
    EXPECT_FALSE(main->Picture(1)->isVisible());
    EXPECT_TRUE(LayoutFits(page));
    EXPECT_FALSE(saveScreenshot(main.get(), QStringLiteral("ground_inspection_page1")).isEmpty());

    click(page->cmdMoveLast());
    EXPECT_EQ(nav(), "   Plot 3 of 3");
    EXPECT_EQ(page->Text1(7)->text(), "P3");
    EXPECT_EQ(page->SSDBOptSet1(0)->value(), "") << "P3 never chose";

    struct Case {
        QPushButton* button;
        QString message;
    };
    const QString leavingRecord =
        "Please choose the option G or V in the top left corner of the form before leaving record.";
    const Case cases[] = {
        {page->cmdMoveNext(), leavingRecord},
        {page->cmdMovePrevious(), leavingRecord},
        {page->cmdMoveFirst(), leavingRecord},
        {page->cmdAddNew(), "Please choose the option G or V in the top left corner of form before adding a new Plot."},
        {page->Command2(), "Please choose the option G or V in the top left corner of form before leaving form."},
        {page->cmdMainMenu(), "Please choose the option G or V in the top left corner of the form before leaving."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(c.button);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(nav(), "   Plot 3 of 3");
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), page->SSDBOptSet1(0));
    }

    // Find is not held back.
    {
        ui::TestScript script;
        script.answerInput("PX").answerMsgBox(ui::vbOK);
        click(page->cmdFind());
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text, "PlotNumber 'PX' was not found.");
        EXPECT_EQ(page->Text1(7)->text(), "P3");
    }
    {
        ui::TestScript script;
        script.answerInput("P2");
        QTest::keyClick(page->Text1(0), Qt::Key_F, Qt::AltModifier);  // "&Find"
        EXPECT_EQ(page->Text1(7)->text(), "P2");
        EXPECT_EQ(nav(), "   Plot 2 of 3");
        EXPECT_EQ(script.failures(), 0);
    }
    // The full plot P9 is no ground plot.
    click(page->cmdMoveLast());
    EXPECT_EQ(page->Text1(7)->text(), "P3");

    // With G chosen the page may be left for the main menu; it goes, and so
    // do the ground plots.
    clickOption(page->SSDBOptSet1(0), 0);
    EXPECT_EQ(stored("GroundVisual", "P3").toString(), "0");
    click(page->cmdMainMenu());
    EXPECT_TRUE(QTest::qWaitFor([] { return gif::LoadedGroundInspectionForm() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(main->Picture(1)->isVisible());
    EXPECT_FALSE(gGroundInspectionPlots);
    page = nullptr;
}

TEST_F(GifTest, EachKindOfFieldIsWrittenAsItIsLeft)
{
    ASSERT_TRUE(openGif());
    // A number box: a number is stored, letters are refused with the
    // shared message, an emptied box stores Null.
    typeInto(page->Text1(18), "1234");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("Elevation", "P1").toInt(), 1234);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(page->Text1(18), "abc");
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for Elevation to numeric characters.");
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == page->Text1(18); }, kalto::test::kStateBoundMs));
        EXPECT_EQ(page->Text1(18)->text(), "abc") << "the box keeps what was typed";
    }
    EXPECT_EQ(stored("Elevation", "P1").toInt(), 1234);
    typeInto(page->Text1(18), "");
    key(Qt::Key_Tab);
    EXPECT_TRUE(stored("Elevation", "P1").isNull());

    // SNR is upper-cased; SMR keeps the case typed.
    typeInto(page->SSDBCombo1(2), "c");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("NutrientRegime", "P1").toString(), "C");
    EXPECT_EQ(page->SSDBCombo1(2)->text(), "C");

    // G/V: "V" stores 1, "G" 0; Delete changes nothing.
    clickOption(page->SSDBOptSet1(0), 0);
    EXPECT_EQ(stored("GroundVisual", "P1").toString(), "0");
    clickOption(page->SSDBOptSet1(0), 1);
    EXPECT_EQ(stored("GroundVisual", "P1").toString(), "1");
    key(Qt::Key_Delete);
    EXPECT_EQ(stored("GroundVisual", "P1").toString(), "1");
    EXPECT_EQ(page->SSDBOptSet1(0)->value(), "-1");

    // Delete clears a set: Null in the meso slope set, the empty text in the
    // humus form set; the species listing set keeps its choice.
    struct Case {
        int set;
        QString field;
        bool emptyText;
    };
    for (const Case& c : {Case{1, "MesoSlopePosition", false}, Case{7, "HumusForm", true}}) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_FALSE(page->SSDBOptSet1(c.set)->value().isEmpty());
        focus(page->SSDBOptSet1(c.set));
        key(Qt::Key_Delete);
        EXPECT_EQ(page->SSDBOptSet1(c.set)->value(), "");
        const QVariant v = stored(c.field, "P1");
        EXPECT_EQ(v.isNull(), !c.emptyText);
        EXPECT_EQ(v.toString(), "");
    }
    EXPECT_EQ(page->SSDBOptSet1(11)->value(), "-1") << "PARTIAL as stored";
    focus(page->SSDBOptSet1(11));
    key(Qt::Key_Delete);
    EXPECT_EQ(stored("SppListing", "P1").toInt(), -1);
    clickOption(page->SSDBOptSet1(11), 0);
    EXPECT_EQ(stored("SppListing", "P1").toInt(), 0);

    // A date month first; a text that is no date asks, and whatever the
    // answer the stored date stays.
    EXPECT_EQ(page->MaskEdBox1()->text(), "03/05/2004");
    for (int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        ui::TestScript script;
        script.answerMsgBox(answer);
        typeInto(page->MaskEdBox1(), "31/31/2004");
        key(Qt::Key_Tab);
        ASSERT_GE(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Date Problem");
        EXPECT_EQ(script.shown()[0].text,
                  "The entry:31/31/2004 Does not appear to be a correct date format.\r\n Do you want to continue ?");
        EXPECT_EQ(stored("Date", "P1").toString(), "2004-03-05");
        // No keeps the user in the box; Yes lets the focus go on.
        if (answer == ui::vbNo) {
            EXPECT_TRUE(waitFor([this] { return QApplication::focusWidget() == page->MaskEdBox1(); },
                                QStringLiteral("the focus to go back to the date box")));
        }
        key(Qt::Key_Escape);
    }
}

TEST_F(GifTest, ShowingAPlotWritesNothingButItsSiteSeriesFlag)
{
    ASSERT_TRUE(openGif());
    EXPECT_EQ(page->SSDBOptSet1(1)->value(), "CR");
    EXPECT_EQ(page->Text1(18)->text(), "500");
    EXPECT_TRUE(page->cmdMoreSiteSeries()->isEnabled());
    const QString before = dump();

    // P2's meso slope code matches no button: none is chosen and, with the
    // plot left untouched, nothing of P1 is carried over or written.
    click(page->cmdMoveNext());
    ASSERT_EQ(page->Text1(7)->text(), "P2");
    EXPECT_EQ(page->SSDBOptSet1(1)->value(), "");
    EXPECT_EQ(page->Text1(18)->text(), "");
    EXPECT_EQ(page->SSDBOptSet1(0)->value(), "0");
    EXPECT_TRUE(page->chkSiteSeriesFlag()->isChecked()) << "255 is ticked";
    EXPECT_TRUE(page->cmdMoreSiteSeries()->isEnabled());
    EXPECT_EQ(stored("SiteSeriesFlag", "P2").toInt(), 1);
    EXPECT_EQ(stored("MesoSlopePosition", "P2").toString(), "zz");

    click(page->cmdMoveNext());
    ASSERT_EQ(page->Text1(7)->text(), "P3");
    EXPECT_EQ(stored("SiteSeriesFlag", "P3").toInt(), 0);
    EXPECT_FALSE(page->cmdMoreSiteSeries()->isEnabled());
    click(page->chkSiteSeriesFlag());
    EXPECT_TRUE(page->cmdMoreSiteSeries()->isEnabled());
    EXPECT_EQ(stored("SiteSeriesFlag", "P3").toInt(), 1);

    QString after = dump();
    // Only the two flags moved.
    const QStringList a = before.split(u'\n');
    const QStringList b = after.split(u'\n');
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    EXPECT_EQ(differing, 2);
}

TEST_F(GifTest, F2AndF3PageTheSheetAndTheHintGoes)
{
    ASSERT_TRUE(openGif());
    QScrollBar* scroll = page->VScroll1();
    ASSERT_GT(scroll->maximum(), 0) << "the sheet is taller than the window";
    EXPECT_TRUE(page->Label3()->isVisible());
    focus(page->Text1(0));
    key(Qt::Key_F2);
    EXPECT_EQ(scroll->value(), 0) << "no part of a step at the top";
    key(Qt::Key_F3);
    const int step = scroll->value();
    EXPECT_GT(step, 0);
    EXPECT_EQ(page->Frame1()->y(), -step);
    key(Qt::Key_F3);
    EXPECT_EQ(scroll->value(), 2 * step);
    key(Qt::Key_F2);
    EXPECT_EQ(scroll->value(), step);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !page->Label3()->isVisible(); }, kalto::test::kStateBoundMs));
}

TEST_F(GifTest, AnEcosectionNotInItsListWaitsUntilValidationIsOff)
{
    setSwitch(QStringLiteral("Orlanti"), QStringLiteral("1"));
    ASSERT_TRUE(openGif());
    ASSERT_EQ(page->lblValidation()->text(), "ON");
    // A listed code typed in small letters is taken (the SNR in capitals).
    ui::DataCombo* snr = page->SSDBCombo1(2);
    typeInto(snr, "c");
    EXPECT_EQ(snr->text(), "c") << "nothing typed vanishes";
    key(Qt::Key_Tab);
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(snr->text(), "C");
    EXPECT_EQ(stored("NutrientRegime", "P1").toString(), "C");

    ui::DataCombo* ecosection = page->SSDBCombo1(0);
    EXPECT_TRUE(ecosection->listOnly()) << "it takes list entries only while validation is ON";
    typeInto(ecosection, "zz");
    EXPECT_EQ(ecosection->text(), "zz") << "the user's keys are kept";
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_TRUE(stored("Ecosection", "P1").isNull());
    EXPECT_TRUE(QTest::qWaitFor([ecosection] { return ecosection->isAncestorOf(QApplication::focusWidget()); }, kalto::test::kStateBoundMs));

    page->validationSwitched(false);  // the tool's switch, turned off
    EXPECT_FALSE(ecosection->listOnly());
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("Ecosection", "P1").toString(), "ZZ");
    EXPECT_EQ(toolShown.size(), 1);

    // A right click on a box or on the sheet offers the main window's Edit menu.
    EXPECT_TRUE(popsEditMenu(page->Text1(5)));
    EXPECT_TRUE(popsEditMenu(page->Frame1()));
}

// The humus form set stores the codes of the program's humus list, which the
// soil form, the checks and the reports read: "R" Mor, "D" Moder, "L" Mull.
TEST_F(GifTest, HumusFormCaptionsStoreAndShowTheHumusListsCodes)
{
    ASSERT_TRUE(openGif());
    ui::OptionSet* humus = page->SSDBOptSet1(7);
    ASSERT_GE(humus->selectedIndex(), 0);
    EXPECT_EQ(humus->caption(humus->selectedIndex()), "Mull") << "the stored L";
    struct Case {
        int position;
        QString caption;
        QString code;
    };
    for (const Case& c : {Case{0, "Mor", "R"}, Case{1, "Moder", "D"}, Case{2, "Mull", "L"}}) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(humus->caption(c.position), c.caption);
        clickOption(humus, c.position);
        EXPECT_EQ(stored("HumusForm", "P1").toString(), c.code);
    }
    gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET HumusForm = 'R' WHERE PlotNumber = 'P1'"));
    click(page->cmdMoveNext());
    click(page->cmdMovePrevious());
    ASSERT_EQ(page->Text1(7)->text(), "P1");
    ASSERT_GE(humus->selectedIndex(), 0);
    EXPECT_EQ(humus->caption(humus->selectedIndex()), "Mor") << "a stored R shows Mor again";
}

// The project's name is shown whole in its display-only box: a name of the
// usual length is not cut.
TEST_F(GifTest, ProjectIdBoxShowsTheWholeName)
{
    gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = 'North Ridge 2025'");
    gCurrentProjectName = QStringLiteral("North Ridge 2025");
    ASSERT_TRUE(openGif());
    EXPECT_EQ(page->Text1(4)->text(), "North Ridge 2025");
    EXPECT_TRUE(page->Text1(4)->isReadOnly());
    EXPECT_TRUE(LayoutFits(page));
}
