// The multiple site series dialog and the subdominant moisture regime
// dialog driven like a user: opened from the site form's narrow combos as
// the program wires them and from page 1 of the ground-inspection form,
// the percent boxes checked and rebalanced as they are left, Return's
// checks, and exactly their fields written to the caller's plot.

#include "site_dialogs_fixture.h"

#include "forms/PlotForm.h"
#include "forms/site/MultiSiteDialog.h"
#include "forms/site/SubDominantDialog.h"
#include "platform/ui/DataCombo.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/DefaultLocale.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kalto;
using namespace kalto::test;
using site::frmMultiSite;
using site::frmSubDominant;

namespace {

// Reads boxes 1 to 3 as text, not as numbers, so an empty box and one holding "0" compare as
// different and "33.5" is not confused with a rounded 34. Text(0) is the plot's own site series
// and Text(4) the range, so neither belongs in this list.
QStringList percentTexts(const frmMultiSite* d)
{
    return {d->Text(1)->text(), d->Text(2)->text(), d->Text(3)->text()};
}

}  // namespace

// Runs the whole path once: the plot is seeded in the database, the form opens on it, the dialog
// is filled from it and edited, and Return stores the result. The row is compared before and
// after, so a field written by mistake fails the test as surely as one left out.
TEST_F(SiteDialogsTest, MultipleSiteSeriesFromTheSiteFormWritesItsSixFieldsAndGivesTheFormBack)
{
    gUserDatabase->execute("UPDATE tblPlotData SET SiteSeriesPrcnt = 60, SiteSeries2 = '02', SiteSeries2Prcnt = 30 "
                           "WHERE PlotNumber = 'P01'");
    // A description with an apostrophe, stored in the shared list.
    gUserDatabase->execute("INSERT INTO USysMapUnitList (Region, Zone, SubZone, SiteSeries, SiteSeriesSymbol, "
                           "SiteSeriesDescription) VALUES ('COAST', 'CWH', 'dm', '13', 'DC', 'Devil''s club')");
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("OFF");
    tick(site->chkSite());
    // Taken after the box is ticked, so that whatever the tick itself stores in the plot is not
    // counted later as a change made by the dialog.
    const auto before = row("P01");

    // The first function opens the dialog and the second works it while it is up. Code after
    // whileOpen therefore sees the form as the closed dialog left it, which is why the disabled
    // state is tested inside and the enabled state only below.
    whileOpen<frmMultiSite>([&] { QTest::mouseClick(site->SSDBCombo1(5)->dropButton(), Qt::LeftButton); },
                            [&](frmMultiSite* d) {
        EXPECT_EQ(d->windowTitle(), "Multiple Site Series");
        EXPECT_FALSE(site->isEnabled()) << "the form waits, disabled";
        EXPECT_FALSE(main->mnuUtilities()->isEnabled());
        EXPECT_EQ(d->Text(0)->text(), "01");
        EXPECT_FALSE(d->Text(0)->isEnabled());
        EXPECT_EQ(percentTexts(d), (QStringList{"60", "30", ""}));
        EXPECT_EQ(d->cbo(0)->text(), "02");
        waitForLists(d);
        // The site series of the form's subzone, each once per list.
        ASSERT_EQ(d->cbo(0)->rows(), 11);
        EXPECT_EQ(d->cbo(0)->list().cell(0, 0), "01");
        EXPECT_EQ(d->cbo(0)->list().cell(0, 1), "FdHw - Kindbergia");
        // Row 10 is the last of the 11 and comes from the row inserted above. The doubled quote in
        // the SQL literal stores a single apostrophe, and that one character has to reach the list
        // unchanged.
        EXPECT_EQ(d->cbo(1)->list().cell(10, 1), "Devil's club");

        // 60 + 30 + 20 is 110, so the first box gives up the extra 10 and shows 50. The check runs
        // when the box is left, hence the Tab before the texts are read.
        typeInto(d->Text(3), "20");
        key(Qt::Key_Tab);
        EXPECT_EQ(percentTexts(d), (QStringList{"50", "30", "20"}));
        typeInto(d->cbo(0), "04");
        // 50 + 25 + 20 is only 95. A total under 100 is left alone, so the first percentage is
        // still stored as 50 below and is not raised to fill the gap.
        typeInto(d->Text(2), "25");
        typeInto(d->cbo(1), "13");
        typeInto(d->Text(4), "01-04");
        click(d->cmdReturn());
    });

    EXPECT_TRUE(site->isEnabled());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    const auto after = row("P01");
    // The two lists are compared in order, so the names must stand alphabetically, as changed()
    // gives them here. SiteSeries is absent because the dialog shows it in a disabled box and must
    // not write it.
    EXPECT_EQ(changed(before, after), (QStringList{"SiteSeries2", "SiteSeries2Prcnt", "SiteSeries3", "SiteSeries3Prcnt",
                                                   "SiteSeriesPrcnt", "SiteSeriesRange"}));
    EXPECT_EQ(after["SiteSeriesPrcnt"].toInt(), 50);
    EXPECT_EQ(after["SiteSeries2"].toString(), "04");
    EXPECT_EQ(after["SiteSeries2Prcnt"].toInt(), 25);
    EXPECT_EQ(after["SiteSeries3"].toString(), "13");
    EXPECT_EQ(after["SiteSeries3Prcnt"].toInt(), 20);
    EXPECT_EQ(after["SiteSeriesRange"].toString(), "01-04");
    EXPECT_EQ(after["SiteSeries"].toString(), "01");
}

TEST_F(SiteDialogsTest, PercentBoxesAreCheckedAndRebalancedAsTheyAreLeft)
{
    ASSERT_TRUE(openSiteOnP01());
    // One plot state and one entry. The percentages are kept as text so that a missing one can be
    // bound as Null, which is a different starting point from a stored 0.
    struct Case {
        const char* stored[3];  // the plot's percentages, nullptr for Null
        int box;                // 1 to 3
        const char* typed;
        QStringList shown;
    };
    // The box just typed in keeps its number and the others make room. In the second case 50 + 80
    // + 30 is 160, which is 60 too many: the third box gives up all its 30 and the first the other
    // 30, leaving 20, 80 and 0. A total of exactly 100, as in 40, 30, 30, moves nothing, and boxes
    // that were Null or left empty end up showing 0.
    const Case cases[] = {
        {{"60", "30", nullptr}, 3, "20", {"50", "30", "20"}},
        {{"50", nullptr, "30"}, 2, "80", {"20", "80", "0"}},
        {{"80", "0", nullptr}, 1, "100", {"100", "0", "0"}},
        {{nullptr, nullptr, "100"}, 1, "33.3", {"33.3", "0", "66.7"}},
        {{"100", nullptr, nullptr}, 3, "33.3", {"66.7", "0", "33.3"}},
        {{"40", "30", "30"}, 2, "30", {"40", "30", "30"}},
        {{nullptr, nullptr, nullptr}, 2, "", {"0", "0", "0"}},
        {{"0", "0", "0"}, 1, "0", {"0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gUserDatabase->execute("UPDATE tblPlotData SET SiteSeriesPrcnt = ?, SiteSeries2Prcnt = ?, SiteSeries3Prcnt = ? "
                               "WHERE PlotNumber = 'P01'",
                               {c.stored[0] ? QVariant(c.stored[0]) : QVariant(), c.stored[1] ? QVariant(c.stored[1]) : QVariant(),
                                c.stored[2] ? QVariant(c.stored[2]) : QVariant()});
        // The UPDATE went straight to the database, past the open recordset. The refresh has to
        // come before the dialog is built, or the dialog could start from the percentages of the
        // previous case.
        gFullPlots->refresh();
        // A new dialog for each case, so no text or focus carries over. It is shown without being
        // run modally, which lets the test type into it directly instead of going through
        // whileOpen.
        frmMultiSite d(siteCaller(), main.get());
        d.show();
        // No answer is scripted because no message box is expected; the check at the end of the
        // case confirms that rebalancing is silent.
        ui::TestScript script;
        typeInto(d.Text(c.box), c.typed);
        key(Qt::Key_Tab);
        EXPECT_EQ(percentTexts(&d), c.shown);
        EXPECT_TRUE(script.shown().empty());
    }

    // Typed one after the other, decimal parts adding up to 100 exactly.
    gUserDatabase->execute("UPDATE tblPlotData SET SiteSeriesPrcnt = NULL, SiteSeries2Prcnt = NULL, "
                           "SiteSeries3Prcnt = NULL WHERE PlotNumber = 'P01'");
    gFullPlots->refresh();
    frmMultiSite d(siteCaller(), main.get());
    d.show();
    // The first two add up to 65.67 and the third brings the total to exactly 100. None of the
    // three has an exact binary form, so a sum in floating point may miss 100 by a tiny error;
    // taking that error for an excess would rewrite the first box.
    const char* const parts[] = {"0.01", "65.66", "34.33"};
    for (int box = 1; box <= 3; ++box) {
        typeInto(d.Text(box), parts[box - 1]);
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(percentTexts(&d), (QStringList{"0.01", "65.66", "34.33"})) << "no box is rewritten";

    // Refused entries stay in their box, with the focus.
    struct Refusal {
        const char* typed;
        const char* message;
    };
    // Numbers are read as the number boxes read them: "1e2" is no 100, nor
    // "12,5" twelve and a half where the point is the decimal separator.
    test::DefaultLocale c{QLocale::c()};
    // Two kinds of refusal: text that reads as a number but lies outside 0 to 100, and text that
    // does not read as a number at all. Both ends of the range are themselves allowed, as the 0
    // and 100 typed in the cases above show.
    const Refusal refusals[] = {
        {"-1", "Please limit your entry to a number from 0 to 100."},
        {"-5", "Please limit your entry to a number from 0 to 100."},
        {"100.5", "Please limit your entry to a number from 0 to 100."},
        {"abc", "Please limit your entry to numeric characters."},
        {"1e2", "Please limit your entry to numeric characters."},
        {"12,5", "Please limit your entry to numeric characters."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(d.Text(2), r.typed);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, r.message);
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
        EXPECT_TRUE(hasFocusIn(d.Text(2)));
        EXPECT_EQ(d.Text(2)->text(), r.typed);
        // The same dialog serves all the refusals, so box 1 still holds the 0.01 typed earlier.
        // Had 100.5 been accepted even for a moment, rebalancing would have changed it.
        EXPECT_EQ(d.Text(1)->text(), "0.01") << "nothing rebalanced";
    }
}

TEST_F(SiteDialogsTest, ReturnRefusesWholePercentagesOverAHundredAndWritesNothing)
{
    ASSERT_TRUE(openSiteOnP01());
    const auto before = row("P01");
    frmMultiSite d(siteCaller(), main.get());
    d.show();
    // The third 33.5 makes the total 100.5, so the first box drops by the half to 33. With
    // decimals the boxes now add up to exactly 100 and leaving them raises no objection; only
    // Return, which counts in whole percentages, finds them too high.
    for (int box = 1; box <= 3; ++box) {
        typeInto(d.Text(box), "33.5");
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(percentTexts(&d), (QStringList{"33", "33.5", "33.5"})) << "the last box left rebalanced the first";
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // Return rounds each percentage before adding, a half going to the even neighbour: 33.5
        // becomes 34, while 32.5 further down becomes 32. The total is therefore 101 here,
        // although the boxes show 100.
        click(d.cmdReturn());
        ASSERT_EQ(script.shown().size(), 1u) << "33 + 34 + 34 is over 100";
        EXPECT_EQ(script.shown()[0].text, "The total of Site1 - Site3 percent cannot be over 100%. Please correct.");
        EXPECT_EQ(script.shown()[0].title, "Multiple Site Series");
        EXPECT_EQ(script.shown()[0].icon, 0);
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(changed(before, row("P01")).isEmpty());

    // A range too long is refused on Return by its access key, too.
    typeInto(d.Text(1), "32.5");
    key(Qt::Key_Tab);
    // Lowering the boxes in this order keeps the total at or under 100 throughout: 99.5 after the
    // first, 98.5 after the second and 100 after the third. No box is rebalanced on the way, so
    // the halves stay as typed.
    typeInto(d.Text(2), "32.5");
    key(Qt::Key_Tab);
    typeInto(d.Text(3), "35");
    typeInto(d.Text(4), "01-02-03-4");  // 10 characters
    // Exactly 10 characters is the longest range accepted, so leaving the box here must pass
    // without a message. The text typed next has 11.
    key(Qt::Key_Tab);
    typeInto(d.Text(4), "01-02-03-04");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        // The access key is pressed with the focus still in the range box, so the box has not been
        // left by Tab as before. The length must be checked on this way out too, or the long range
        // would reach the plot.
        altKey(Qt::Key_R);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry to 10 characters.");
        EXPECT_TRUE(hasFocusIn(d.Text(4)));
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(changed(before, row("P01")).isEmpty());

    // 32.5, 32.5 and 35 are 32, 32 and 35: 99 goes through.
    typeInto(d.Text(4), "01-03");
    {
        ui::TestScript script;
        altKey(Qt::Key_R);
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_FALSE(d.isVisible());
    const auto after = row("P01");
    EXPECT_EQ(after["SiteSeriesPrcnt"].toInt(), 32);
    EXPECT_EQ(after["SiteSeries2Prcnt"].toInt(), 32);
    EXPECT_EQ(after["SiteSeries3Prcnt"].toInt(), 35);
    EXPECT_EQ(after["SiteSeriesRange"].toString(), "01-03");
}

// The same dialog is used with validation off and then on. The two settings refuse an entry by
// different means: a message box about the length when off, the validation tool when on.
TEST_F(SiteDialogsTest, SiteSeriesCombosFollowTheCallersValidation)
{
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("OFF");
    frmMultiSite d(siteCaller(), main.get());
    d.show();
    waitForLists(&d);
    EXPECT_FALSE(d.cbo(0)->listOnly());

    // Off: any code of up to 5 characters; 6 are refused.
    typeInto(d.cbo(0), "ZZ");
    key(Qt::Key_Tab);
    EXPECT_FALSE(hasFocusIn(d.cbo(0)));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(d.cbo(0), "ABCDEF");
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry to 5 characters.");
        EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
        EXPECT_TRUE(hasFocusIn(d.cbo(0)));
    }

    // On: a code not in the list brings up the validation tool instead.
    site->lblValidation()->setText("ON");
    // The refusal above left the focus in this combo, so its text can be replaced directly and the
    // next Tab still counts as leaving it.
    d.cbo(0)->setText("ZZ");
    {
        ui::TestScript script;
        key(Qt::Key_Tab);
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_TRUE(hasFocusIn(d.cbo(0)));
    // The messages collect in this list, so it is emptied before checking that a code from the
    // list passes without bringing up the tool.
    toolShown.clear();
    typeInto(d.cbo(0), "03");
    key(Qt::Key_Tab);
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_FALSE(hasFocusIn(d.cbo(0)));
}

// Typing into a list-only combo is never cut short: a code its list lacks
// stays in the box and is refused, with the tool's message, when left.
TEST_F(SiteDialogsTest, ACodeOutsideTheListStaysTypedUntilTheToolRefusesIt)
{
    // The combos list the site series of the form's subzone. The change is made before the form
    // opens, so that the form shows a subzone with no site series and the lists come out empty.
    gUserDatabase->execute("UPDATE tblPlotData SET SubZone = 'xx' WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("ON");
    frmMultiSite d(siteCaller(), main.get());
    d.show();
    waitForLists(&d);
    ASSERT_EQ(d.cbo(0)->rows(), 0) << "no site series in that subzone";
    EXPECT_TRUE(d.cbo(0)->listOnly());
    toolShown.clear();
    typeInto(d.cbo(0), "03");
    // Checked before the combo is left, to tell apart text cut short while typing from text
    // altered by the refusal. The same check after the Tab covers the second.
    EXPECT_EQ(d.cbo(0)->text(), "03");
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_TRUE(hasFocusIn(d.cbo(0)));
    EXPECT_EQ(d.cbo(0)->text(), "03");
}

// Opens the dialog for the other kind of caller. Site series, zone, subzone and validation must
// come from the page, and the result must go to G01 while the full plot P01 stays untouched.
TEST_F(SiteDialogsTest, MultipleSiteSeriesFromTheGroundInspectionPageWritesItsPlot)
{
    gUserDatabase->execute("UPDATE tblPlotData SET SiteSeries2 = '07' WHERE PlotNumber = 'G01'");
    const auto fullBefore = row("P01");
    const auto before = row("G01");
    pageValidation->setText("ON");

    whileOpen<frmMultiSite>([&] { site::ShowMultipleSiteSeries(pageCaller()); }, [&](frmMultiSite* d) {
        EXPECT_FALSE(page->isEnabled());
        EXPECT_EQ(d->Text(0)->text(), "05") << "the page's own site series box";
        EXPECT_EQ(percentTexts(d), (QStringList{"0", "0", "0"})) << "unrecorded percentages show as 0";
        EXPECT_EQ(d->cbo(0)->text(), "07");
        waitForLists(d);
        // The page's region is its plot's; zone and subzone its boxes'.
        ASSERT_EQ(d->cbo(0)->rows(), 10);
        EXPECT_EQ(d->cbo(0)->list().cell(0, 1), "Sxw - Huckleberry");

        // The page's validation decides.
        d->cbo(1)->setText("99");
        // Setting the text from code does not move the focus. Without this line the Tab would
        // leave some other box and the unknown code would never be checked.
        focus(d->cbo(1));
        key(Qt::Key_Tab);
        EXPECT_EQ(toolShown, QStringList{kNotInListText});
        typeInto(d->cbo(1), "06");
        typeInto(d->Text(1), "70");
        key(Qt::Key_Tab);
        typeInto(d->Text(2), "30");
        click(d->cmdReturn());
    });

    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(changed(fullBefore, row("P01")).isEmpty()) << "the full plot is not the caller's";
    const auto after = row("G01");
    // SiteSeries2 is missing because its 07 is written back unchanged. SiteSeries3Prcnt and
    // SiteSeriesRange are listed although nobody typed in them: Return stores a 0 and an empty
    // text there, and both count as changes.
    EXPECT_EQ(changed(before, after), (QStringList{"SiteSeries2Prcnt", "SiteSeries3", "SiteSeries3Prcnt", "SiteSeriesPrcnt",
                                                   "SiteSeriesRange"}));
    EXPECT_EQ(after["SiteSeriesPrcnt"].toInt(), 70);
    EXPECT_EQ(after["SiteSeries2Prcnt"].toInt(), 30);
    EXPECT_EQ(after["SiteSeries3"].toString(), "06");
    EXPECT_EQ(after["SiteSeries3Prcnt"].toInt(), 0);
    EXPECT_EQ(after["SiteSeriesRange"].toString(), "");
}

// A write the database refuses is reported in plain words; the dialog stays
// up with what was typed, and Return writes it once the database takes it.
TEST_F(SiteDialogsTest, ARefusedWriteIsReportedAndTheDialogKeepsItsEntries)
{
    ASSERT_TRUE(openSiteOnP01());
    // Both boxes are ticked before any write is refused, since ticking may itself write to the
    // plot.
    tick(site->chkMoisture());
    tick(site->chkSite());
    struct Case {
        // What differs between the two dialogs: the combo that opens each, the start of its
        // message, and the range box, given by its object name, with the field it is stored in.
        ui::DataCombo* combo;
        QString message;
        QString range;  // the range box and the field it goes to
        QString field;
    };
    const Case cases[] = {
        {site->SSDBCombo1(5), "The multiple site series could not be saved.", "Text(4)", "SiteSeriesRange"},
        {site->SSDBCombo1(8), "The subdominant moisture regime could not be saved.", "txtMoistureRange",
         "MoistureRegimeRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Set up again on each pass, because the end of the previous one drops the trigger so that
        // its second Return can succeed.
        refusePlotWrites();
        const auto before = row("P01");
        QStringList shown;
        whileOpen<QDialog>([&] { c.combo->dropDown(); }, [&](QDialog* d) {
            // Looked up by object name through the plain QDialog, so one body can drive two
            // otherwise unrelated dialog classes.
            auto* range = d->findChild<QLineEdit*>(c.range);
            ASSERT_NE(range, nullptr);
            typeInto(range, "01-03");
            {
                ui::TestScript script;
                script.answerMsgBox(ui::vbOK);
                altKey(Qt::Key_R);
                // The texts are copied out because the script ends with this block, while they are
                // checked only after the dialog has closed.
                for (const ui::ShownBox& box : script.shown())
                    shown << box.text;
            }
            EXPECT_TRUE(d->isVisible()) << "the dialog stays up";
            EXPECT_EQ(range->text(), "01-03") << "with what was typed";
            EXPECT_FALSE(site->isEnabled());
            EXPECT_TRUE(changed(before, row("P01")).isEmpty());
            // The database takes it now.
            gUserDatabase->execute("DROP TRIGGER testRefuseWrites");
            // The range is not typed again: this Return has to write what the dialog kept after
            // the refusal. It also closes the dialog, which lets whileOpen come back.
            altKey(Qt::Key_R);
        });
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(c.message)) << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains("UPDATE")) << "plain words, no statement";
        EXPECT_TRUE(site->isEnabled());
        EXPECT_TRUE(main->mnuUtilities()->isEnabled());
        EXPECT_EQ(row("P01")[c.field].toString(), "01-03");
    }
}

// --- Subdominant moisture regime ----------------------------------------------------------------

TEST_F(SiteDialogsTest, SubdominantMoistureWritesItsTwoFieldsOnly)
{
    ASSERT_TRUE(openSiteOnP01());
    ASSERT_EQ(site->SSDBCombo1(7)->text(), "3");
    site->lblValidation()->setText("OFF");
    tick(site->chkMoisture());
    const auto before = row("P01");

    whileOpen<frmSubDominant>([&] { QTest::mouseClick(site->SSDBCombo1(8)->dropButton(), Qt::LeftButton); },
                              [&](frmSubDominant* d) {
        EXPECT_EQ(d->windowTitle(), "SubDominant SMR and Range of SMR");
        EXPECT_FALSE(site->isEnabled());
        EXPECT_EQ(d->txtMoistureD()->text(), "3") << "the form's moisture regime";
        EXPECT_FALSE(d->txtMoistureD()->isEnabled());
        waitForLists(d);
        EXPECT_EQ(d->cboMoistureSub()->rows(), gListMoisture.size());

        {
            ui::TestScript script;
            // Two answers for three entries: ABCD is over the limit of 3 and the 10-character
            // range over its limit of 9, while ABC in between is accepted silently. The limit of 9
            // is one less than for the site series range.
            script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
            typeInto(d->cboMoistureSub(), "ABCD");
            key(Qt::Key_Tab);
            typeInto(d->cboMoistureSub(), "ABC");
            key(Qt::Key_Tab);
            typeInto(d->txtMoistureRange(), "1234567890");
            key(Qt::Key_Tab);
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_EQ(script.shown()[0].text, "Please limit your entry to 3 characters.");
            EXPECT_EQ(script.shown()[0].title, "Invalid Data Entry");
            EXPECT_EQ(script.shown()[1].text, "Please limit your entry to 9 characters.");
            EXPECT_TRUE(hasFocusIn(d->txtMoistureRange()));
        }
        typeInto(d->txtMoistureRange(), "2-4");
        altKey(Qt::Key_R);
    });

    EXPECT_TRUE(site->isEnabled());
    const auto after = row("P01");
    // MoistureRegime itself must not appear here; the dialog only shows it, in a disabled box.
    EXPECT_EQ(changed(before, after), (QStringList{"MoistureRegimeRange", "MoistureRegimeSub"}));
    EXPECT_EQ(after["MoistureRegimeSub"].toString(), "ABC");
    EXPECT_EQ(after["MoistureRegimeRange"].toString(), "2-4");
}

TEST_F(SiteDialogsTest, SubdominantMoistureWithValidationOnTakesCodesOfTheList)
{
    gUserDatabase->execute("UPDATE tblPlotData SET MoistureRegimeSub = '4', MoistureRegimeRange = '3-5' WHERE PlotNumber = 'P01'");
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("ON");
    frmSubDominant d(siteCaller(), main.get());
    d.show();
    waitForLists(&d);
    EXPECT_EQ(d.cboMoistureSub()->text(), "4");
    EXPECT_EQ(d.txtMoistureRange()->text(), "3-5");
    EXPECT_TRUE(d.cboMoistureSub()->listOnly());

    // Not in the list: the validation tool, and no length check.
    {
        ui::TestScript script;
        // Four characters would also break the limit of 3 that applies with validation off. With
        // it on, only the tool may object, so the script expects no message box.
        d.cboMoistureSub()->setText("ABCD");
        focus(d.cboMoistureSub());
        key(Qt::Key_Tab);
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_TRUE(hasFocusIn(d.cboMoistureSub()));
    // Back from the tool, the list holds each code once.
    QApplication::setActiveWindow(main.get());
    QApplication::setActiveWindow(&d);
    waitForLists(&d);
    EXPECT_EQ(d.cboMoistureSub()->rows(), gListMoisture.size());

    // Emptied, both fields are written as empty texts.
    typeInto(d.cboMoistureSub(), "");
    typeInto(d.txtMoistureRange(), "");
    click(d.cmdReturn());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(stored("MoistureRegimeSub", "P01").toString(), "");
    // A Null also turns into an empty string, so the comparison above cannot tell the two apart.
    // This check shows that an empty text was really stored.
    EXPECT_FALSE(stored("MoistureRegimeSub", "P01").isNull());
    EXPECT_EQ(stored("MoistureRegimeRange", "P01").toString(), "");
}

// Esc leaves either dialog as a Cancel would: the dialog goes, nothing of
// what was typed is written, and the form is given back.
TEST_F(SiteDialogsTest, EscClosesBothDialogsAndLeavesThePlotAsItWas)
{
    ASSERT_TRUE(openSiteOnP01());
    site->lblValidation()->setText("OFF");
    tick(site->chkSite());
    tick(site->chkMoisture());
    const auto before = row("P01");

    whileOpen<frmMultiSite>([&] { QTest::mouseClick(site->SSDBCombo1(5)->dropButton(), Qt::LeftButton); },
                            [&](frmMultiSite* d) {
        waitForLists(d);
        typeInto(d->Text(4), "01-04");
        key(Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << "Esc closes the multiple site series dialog";
    });
    // The form must be enabled again before the next click: a disabled form takes no mouse input,
    // and the second dialog would not open.
    EXPECT_TRUE(site->isEnabled());
    whileOpen<frmSubDominant>([&] { QTest::mouseClick(site->SSDBCombo1(8)->dropButton(), Qt::LeftButton); },
                              [&](frmSubDominant* d) {
        waitForLists(d);
        typeInto(d->cboMoistureSub(), "4");
        key(Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << "Esc closes the subdominant dialog";
    });
    EXPECT_TRUE(site->isEnabled());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    // One comparison covers both dialogs, since the row was read before either opened. The names
    // of changed fields are printed so that a failure shows which dialog wrote.
    EXPECT_TRUE(changed(before, row("P01")).isEmpty()) << changed(before, row("P01")).join(u' ').toStdString();
}
