// The Site form driven like a user on a plot: every control of the table at
// its place, a plot shown with its date and its three flags normalised once,
// the form emptied for a new plot, the entry rules of single boxes, the
// date, the combos with their lists, the flag boxes, the substrate group,
// the two narrow dialog combos and the right-click Edit menu.

#include "site_form_fixture.h"

#include "forms/site/SiteFormLayout.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/ListData.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/DefaultLocale.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using site::SiteControl;
using site::SiteControlKind;

namespace {

QColor backgroundOf(const QWidget* w)
{
    return w->palette().color(qobject_cast<const QLineEdit*>(w) ? QPalette::Base : QPalette::Window);
}

void clickListRow(ui::DataCombo* combo, int row)
{
    QTest::mouseClick(combo->dropButton(), Qt::LeftButton);
    ASSERT_TRUE(combo->isDroppedDown());
    QTableView* view = combo->popup()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

}  // namespace

TEST_F(SiteFormTest, EveryControlStandsAtItsPlaceWithItsTagTooltipAndLock)
{
    ASSERT_TRUE(openSite());
    EXPECT_EQ(site->objectName(), "frmSite1");
    EXPECT_EQ(site->windowTitle(), "Site");
    int checked = 0;
    for (const SiteControl& item : site::siteFormControls()) {
        if (item.kind == SiteControlKind::Timer)
            continue;
        SCOPED_TRACE(item.name.toStdString());
        const QList<QWidget*> found = site->findChildren<QWidget*>(item.name, Qt::FindDirectChildrenOnly);
        ASSERT_EQ(found.size(), 1) << "one control of that name";
        QWidget* w = found.first();
        const QRect at(ui::twipsToPixels(item.place.left), ui::twipsToPixels(item.place.top),
                       ui::twipsToPixels(item.place.width), ui::twipsToPixels(item.place.height));
        EXPECT_EQ(w->geometry(), at);
        EXPECT_EQ(ui::tag(w), item.tag);
        if (!item.toolTip.isEmpty()) {
            EXPECT_EQ(w->toolTip(), item.toolTip);
        }
        if (item.name != u"Label2") {  // shown only while the lists fill
            EXPECT_EQ(w->isHidden(), !item.visible);
        }
        if (auto* box = qobject_cast<QLineEdit*>(w); box && item.kind == SiteControlKind::TextBox && item.visible) {
            EXPECT_EQ(box->isReadOnly(), item.locked);
        }
        const bool captioned = item.kind == SiteControlKind::Button || item.kind == SiteControlKind::Label;
        if (captioned && !item.text.isEmpty() && item.name != u"lblValidation") {
            EXPECT_EQ(w->property("text").toString(), item.text);
        }
        if (item.background && item.kind != SiteControlKind::Button) {
            EXPECT_EQ(backgroundOf(w), *item.background);
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);

    // The plot number box: locked, bright yellow, bold and centred.
    QLineEdit* number = site->Text1(23);
    EXPECT_TRUE(number->isReadOnly());
    EXPECT_EQ(backgroundOf(number), QColor(255, 255, 0));
    EXPECT_TRUE(number->font().bold());
    EXPECT_EQ(number->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(hasFocusIn(number)) << "the form opens on the plot number";
    EXPECT_FALSE(site->switchButton("frmSite1")->isEnabled());
    EXPECT_FALSE(site->cmdPaste()->isEnabled());
    EXPECT_EQ(site->cmdMoveNext()->text(), "&>");
    EXPECT_EQ(site->lblValidation()->text(), "ON");
}

TEST_F(SiteFormTest, PlotShowsItsDateAndItsFlagsAreNormalisedOnce)
{
    gUserDatabase->execute(
        "UPDATE tblPlotData SET \"Date\" = '2004-03-07', QelUnitFlag = 255, MoistureRegimeFlag = NULL, "
        "SiteSeriesFlag = 1, PolygonMapUnit = 'PM', Location = 'Creek' WHERE PlotNumber = 'P04'");
    gUserDatabase->execute("UPDATE tblPlotData SET SiteSeriesFlag = 2 WHERE PlotNumber = 'P05'");
    ASSERT_TRUE(openSite());
    countWrites();
    ASSERT_TRUE(showPlot("P04"));
    EXPECT_EQ(site->MaskEdBox1()->text(), "03/07/2004");
    EXPECT_EQ(site->Text1(3)->text(), "Creek");
    EXPECT_EQ(site->Text1(22)->text(), "") << "the hidden polygon box is never filled";
    EXPECT_EQ(stored("QelUnitFlag", "P04").toInt(), 1);
    EXPECT_FALSE(stored("MoistureRegimeFlag", "P04").isNull());
    EXPECT_EQ(stored("MoistureRegimeFlag", "P04").toInt(), 0);
    EXPECT_EQ(stored("SiteSeriesFlag", "P04").toInt(), 1);
    EXPECT_EQ(writes(), 2) << "only the 255 and the Null were written";
    EXPECT_TRUE(site->chkBio()->isChecked());
    EXPECT_FALSE(site->chkMoisture()->isChecked());
    EXPECT_TRUE(site->chkSite()->isChecked());

    site->ReadGlobalRec();
    EXPECT_EQ(writes(), 2) << "a second refill writes nothing";

    click(site->cmdMoveNext());  // P05: a grayed flag
    EXPECT_EQ(site->chkSite()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(site->MaskEdBox1()->text(), "") << "a Null date shows nothing";
    EXPECT_EQ(writes(), 2) << "flags already 0, 1 or 2 are left alone";
}

TEST_F(SiteFormTest, ClearTxtsEmptiesTheFormAndWritesNothing)
{
    gUserDatabase->execute("UPDATE tblPlotData SET NutrientRegime = 'A', SubstrateRocks = 40, SiteNotes = 'wet', "
                           "SiteSeriesFlag = 1 WHERE PlotNumber = 'P01'");
    gFullPlots->refresh();
    ASSERT_TRUE(openSite());
    site->Text1(22)->setText("PM");
    ASSERT_EQ(site->Text1(1)->text(), "Ann");
    ASSERT_EQ(site->lblNotes()->text(), "Y");
    const QString before = dump();
    const QString navigator = site->lblDataNavigator()->text();
    const QString plotId = site->txtPlotID()->text();

    site->ClearTxts();
    for (const SiteControl& item : site::siteFormControls()) {
        if (!item.cleared || item.kind == SiteControlKind::CheckBox)
            continue;
        SCOPED_TRACE(item.name.toStdString());
        QWidget* w = site->findChild<QWidget*>(item.name);
        ASSERT_NE(w, nullptr);
        const QString text = item.name == u"txtNotes" ? site->txtNotes()->toPlainText() : w->property("text").toString();
        EXPECT_EQ(text, "");
    }
    EXPECT_EQ(site->Text1(22)->text(), "");
    EXPECT_FALSE(site->chkBio()->isChecked());
    EXPECT_FALSE(site->chkSite()->isChecked());
    EXPECT_EQ(site->lblNotes()->text(), "N");
    EXPECT_EQ(site->txtPlotID()->text(), plotId);
    EXPECT_EQ(site->lblDataNavigator()->text(), navigator);

    // Walking through the emptied boxes writes nothing either.
    focus(site->Text1(1));
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Tab);
    focus(site->txtSubstrate(1));
    leaveTo(site->Text1(19));
    EXPECT_EQ(dump(), before);

    // The notes box writes its text, except while a plot is being added.
    gPlotDialogAddNew = true;
    site->txtNotes()->setPlainText("while adding");
    EXPECT_EQ(site->lblNotes()->text(), "Y");
    EXPECT_EQ(stored("SiteNotes", "P01").toString(), "wet");
    gPlotDialogAddNew = false;
    site->txtNotes()->setPlainText("dry");
    EXPECT_EQ(stored("SiteNotes", "P01").toString(), "dry");
}

TEST_F(SiteFormTest, BoxesAreCheckedByTheirFieldThenByTheFormsOwnRules)
{
    ASSERT_TRUE(openSite());
    struct Case {
        int box;
        const char* typed;
        const char* field;
        QString message;  // empty: accepted
        QString title;
        QVariant stored;  // afterwards; invalid: Null
        const char* shown = nullptr;  // the box afterwards, when not as typed
    };
    const QString two = "Please enter a maximum of 2 characters.";
    const QString kalto = "Kalto 5";
    const Case cases[] = {
        // Degrees hold to their range before the box's own length rule.
        {5, "123", "LatitudeDegree", "Please limit your entry for LatitudeDegree to numbers from -90 to 90.",
         "Invalid Data Entry", QVariant()},
        {5, "-12", "LatitudeDegree", two, kalto, QVariant()},
        {5, "12", "LatitudeDegree", {}, {}, 12},
        // Minutes stay below 60 by their meaning, before any other rule.
        {32, "123", "LatitudeMinute", "Please limit your entry for LatitudeMinute to numbers from 0 to less than 60.",
         "Invalid Data Entry", QVariant()},
        {32, "60", "LatitudeMinute", "Please limit your entry for LatitudeMinute to numbers from 0 to less than 60.",
         "Invalid Data Entry", QVariant()},
        {32, "59", "LatitudeMinute", {}, {}, 59},
        {34, "100", "LongitudeMinute", "Please limit your entry for LongitudeMinute to numbers from 0 to less than 60.",
         "Invalid Data Entry", QVariant()},
        {6, "1234", "LongitudeDegree", "Please limit your entry for LongitudeDegree to numbers from -180 to 180.",
         "Invalid Data Entry", QVariant()},
        {6, "-123", "LongitudeDegree", "Please enter a maximum of 3 characters.", kalto, QVariant()},
        {6, "123", "LongitudeDegree", {}, {}, 123},
        {33, "12.25", "LatitudeSecond", {}, {}, 12.25},  // no length rule of its own
        {17, "ab", "NutrientRegimeRange", {}, {}, "AB", "AB"},
        {19, "12a", "Elevation", "Please limit your entry for Elevation to numeric characters.", "Invalid Data Entry", 1200},
        // Texts the C library reads as numbers are none.
        {19, "inf", "Elevation", "Please limit your entry for Elevation to numeric characters.", "Invalid Data Entry", 1200},
        {19, "nan", "Elevation", "Please limit your entry for Elevation to numeric characters.", "Invalid Data Entry", 1200},
        // A field of whole numbers stores what the box shows, or nothing.
        {19, "980.6", "Elevation", "Please limit your entry for Elevation to whole numbers.", "Invalid Data Entry", 1200},
        {19, "1e2", "Elevation", "Please limit your entry for Elevation to whole numbers.", "Invalid Data Entry", 1200},
        {19, "850", "Elevation", {}, {}, 850},
        {19, "", "Elevation", {}, {}, QVariant()},  // an emptied number box stores Null
        {20, "15", "SlopeGradient", {}, {}, 15},
        {20, "12.5", "SlopeGradient", "Please limit your entry for SlopeGradient to whole numbers.", "Invalid Data Entry", 15},
        {7, "9", "UTMZone", {}, {}, 9},
        {7, "1.5", "UTMZone", "Please limit your entry for UTMZone to whole numbers.", "Invalid Data Entry", 9},
        {20, "", "SlopeGradient", {}, {}, QVariant()},
        {21, "270", "Aspect", {}, {}, 270},
        {21, "", "Aspect", {}, {}, QVariant()},
        {1, "Cy", "SiteSurveyor", {}, {}, "Cy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " <- " + c.typed);
        QLineEdit* box = site->Text1(c.box);
        const QString before = box->text();
        typeInto(box, c.typed);
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        key(Qt::Key_Tab);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_FALSE(hasFocusIn(box));
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, c.title);
            EXPECT_TRUE(hasFocusIn(box)) << "the user stays to correct";
        }
        EXPECT_EQ(box->text(), c.shown ? c.shown : c.typed);
        const QVariant now = stored(c.field, "P01");
        EXPECT_EQ(now.isNull(), c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_EQ(now.toString(), c.stored.toString());
        }
        if (!c.message.isEmpty()) {
            // The user gives up and puts back what was there.
            box->setText(before);
            key(Qt::Key_Tab);
            EXPECT_FALSE(hasFocusIn(box));
        }
    }
}

TEST_F(SiteFormTest, DateTheUserInsistsOnIsNotShownAsSaved)
{
    ASSERT_TRUE(openSite());
    ASSERT_EQ(site->MaskEdBox1()->text(), "03/15/2004");
    typeInto(site->MaskEdBox1(), "13/45/2004");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "The entry:13/45/2004 Does not appear to be a correct date format.\r\n Do you want to continue ?");
        EXPECT_EQ(script.shown()[0].title, "Date Problem");
    }
    EXPECT_TRUE(hasFocusIn(site->MaskEdBox1()));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        key(Qt::Key_Tab);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_FALSE(hasFocusIn(site->MaskEdBox1()));
    EXPECT_EQ(stored("Date", "P01").toString(), "2004-03-15");
    EXPECT_EQ(site->MaskEdBox1()->text(), "03/15/2004") << "the box shows what is stored, not what was refused";

    typeInto(site->MaskEdBox1(), "07/04/2005");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("Date", "P01").toString(), "2005-07-04");
    typeInto(site->MaskEdBox1(), "");
    key(Qt::Key_Tab);
    EXPECT_TRUE(stored("Date", "P01").isNull());
}

TEST_F(SiteFormTest, ListCombosOfferTheirCodeListsAndSaveTheChosenCode)
{
    ASSERT_TRUE(openSite());
    int combos = 0;
    for (const SiteControl& item : site::siteFormControls()) {
        if (!item.codeList)
            continue;
        SCOPED_TRACE(item.name.toStdString());
        ++combos;
        auto* combo = site->findChild<ui::DataCombo*>(item.name);
        ASSERT_NE(combo, nullptr);
        const QStringList& list = *item.codeList->list;
        ASSERT_GT(list.size(), 1) << "the shipped list has entries";
        EXPECT_EQ(combo->columnCount(), item.codeList->columns.size());
        EXPECT_EQ(combo->valueColumn(), item.codeList->valueColumn);
        ASSERT_EQ(combo->rows(), list.size() + 1) << "(blank), the list, its empty row";
        EXPECT_EQ(combo->list().cell(0, item.codeList->valueColumn), "");
        EXPECT_EQ(combo->list().cell(0, item.codeList->valueColumn == 0 ? 1 : 0), "(blank)");
        EXPECT_TRUE(combo->listOnly()) << "validation is on";

        const QString code = list.first().split(u'\t').value(item.codeList->valueColumn);
        const QVariant before = stored(item.tag, "P01");
        clickListRow(combo, 1);
        EXPECT_EQ(combo->text(), code);
        EXPECT_EQ(stored(item.tag, "P01"), before) << "picking writes nothing yet";
        leaveTo(site->Text1(1));
        EXPECT_EQ(stored(item.tag, "P01").toString(), code);
    }
    EXPECT_EQ(combos, 14);
    const auto* ecosection = site->SSDBCombo1(6);
    EXPECT_EQ(ecosection->columnCaption(0), "Ecoregion");
    EXPECT_EQ(ecosection->columnCaption(1), "Code");
    EXPECT_EQ(ecosection->columnCaption(2), "Description");
    EXPECT_EQ(ecosection->list().cell(0, 0), "(blank)");
    EXPECT_EQ(ecosection->list().cell(0, 2), "(blank)");
}

TEST_F(SiteFormTest, ValidationLabelDecidesWhatTheCombosTake)
{
    ASSERT_TRUE(openSite());
    ui::DataCombo* moisture = site->SSDBCombo1(7);
    ASSERT_EQ(site->lblValidation()->text(), "ON");
    // Typing is never cut short; the list check holds a code that is not in
    // the list back when the box is left, and the box keeps it.
    typeInto(moisture, "zz");
    EXPECT_EQ(moisture->text(), "zz");
    key(Qt::Key_Tab);
    EXPECT_EQ(toolShown, QStringList{kNotInListText});
    EXPECT_TRUE(hasFocusIn(moisture));
    EXPECT_TRUE(stored("MoistureRegime", "P01").isNull());

    // The validation tool switches the form's validation off.
    toolShown.clear();
    site->lblValidation()->setText("OFF");
    site->lblValidationChanged();
    for (int index : site::siteListComboOrder())
        EXPECT_FALSE(site->SSDBCombo1(index)->listOnly()) << index;
    typeInto(moisture, "zz");
    EXPECT_EQ(moisture->text(), "zz");
    key(Qt::Key_Tab);
    EXPECT_TRUE(toolShown.isEmpty());
    EXPECT_EQ(stored("MoistureRegime", "P01").toString(), "zz");

    // Each activation reads the switch again.
    setSwitch("Site", "1");
    click(site->cmdMainMenu());
    ASSERT_TRUE(openSite());
    EXPECT_EQ(site->lblValidation()->text(), "ON");
    EXPECT_TRUE(site->SSDBCombo1(7)->listOnly());
}

TEST_F(SiteFormTest, FlagBoxesWriteWhenTheyLoseTheFocus)
{
    ASSERT_TRUE(openSite());
    click(site->cmdMoveNext());  // P02
    QCheckBox* chkSite = site->chkSite();
    ASSERT_FALSE(chkSite->isChecked());
    click(chkSite);
    EXPECT_TRUE(chkSite->isChecked());
    EXPECT_EQ(chkSite->palette().color(QPalette::Window), QColor(0, 255, 0)) << "green while it has the focus";
    EXPECT_EQ(stored("SiteSeriesFlag", "P02").toInt(), 0) << "nothing written before the box is left";
    key(Qt::Key_Tab);
    EXPECT_EQ(stored("SiteSeriesFlag", "P02").toInt(), 1);
    EXPECT_EQ(chkSite->palette().color(QPalette::Window), QColor(192, 192, 192));

    // Left by a click on "&>": written to the plot being left.
    click(site->chkMoisture());
    click(site->cmdMoveNext());
    EXPECT_EQ(stored("MoistureRegimeFlag", "P02").toInt(), 1);
    EXPECT_EQ(stored("MoistureRegimeFlag", "P03").toInt(), 0);
    EXPECT_EQ(site->Text1(23)->text(), "P03");

    // Left by an action that keeps the focus where it is (an access key).
    click(site->chkBio());
    ASSERT_TRUE(hasFocusIn(site->chkBio()));
    site->moveNext();
    EXPECT_EQ(stored("QelUnitFlag", "P03").toInt(), 1);
    EXPECT_EQ(stored("QelUnitFlag", "P04").toInt(), 0);
    EXPECT_FALSE(site->chkBio()->isChecked()) << "P04 shows its own flag";
    EXPECT_TRUE(hasFocusIn(site->Text1(23)));
    EXPECT_EQ(stored("QelUnitFlag", "P04").toInt(), 0) << "P04's box was never changed";
}

TEST_F(SiteFormTest, SubstrateTotalIsCheckedWhenTheFocusLeavesTheGroup)
{
    ASSERT_TRUE(openSite());
    const QString message = "Substrate added up to 90% it should add up to 100%.  Please correct.";
    typeInto(site->txtSubstrate(0), "60");
    {
        ui::TestScript script;
        key(Qt::Key_Tab);
        EXPECT_TRUE(script.shown().empty()) << "moving within the group shows nothing";
    }
    ASSERT_TRUE(hasFocusIn(site->txtSubstrate(1)));
    QTest::keyClicks(QApplication::focusWidget(), "30");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        leaveTo(site->Text1(19));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, message);
        EXPECT_EQ(script.shown()[0].title, "Site Form");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbOKOnly);
        EXPECT_EQ(script.shown()[0].icon, 0);
    }
    EXPECT_TRUE(hasFocusIn(site->txtSubstrate(0))) << "back to Org.Matter";
    EXPECT_EQ(stored("SubstrateOrganicMatter", "P01").toDouble(), 60);
    EXPECT_EQ(stored("SubstrateRocks", "P01").toDouble(), 30) << "the entry just left is saved";

    // An action that keeps the focus in the group checks the total too.
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        site->moveNext();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(site->Text1(23)->text(), "P01") << "the user stays on the plot";

    struct Case {
        const char* texts[6];
        QString shown;  // empty: passes
    };
    const Case cases[] = {
        {{"33.3", "33.3", "33.4", "", "", ""}, {}},
        {{"0.1", "84.2", "15.7", "", "", ""}, {}},  // not refused for binary rounding
        {{"60", "40", "", "", "", ""}, {}},
        {{"", "", "", "", "", ""}, {}},  // all empty: 0 passes
        {{"50", "49.5", "", "", "", ""}, "Substrate added up to 99.5% it should add up to 100%.  Please correct."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[0] + std::string("/") + c.texts[1] + "/" + c.texts[2]);
        for (int i = 0; i < 6; ++i) {
            typeInto(site->txtSubstrate(i), c.texts[i]);
        }
        ui::TestScript script;
        if (!c.shown.isEmpty())
            script.answerMsgBox(ui::vbOK);
        leaveTo(site->Text1(19));
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_TRUE(hasFocusIn(site->Text1(19)));
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.shown);
            EXPECT_TRUE(hasFocusIn(site->txtSubstrate(0)));
        }
    }
    // The emptied boxes store Null.
    typeInto(site->txtSubstrate(0), "");
    typeInto(site->txtSubstrate(1), "");
    leaveTo(site->Text1(19));
    EXPECT_TRUE(stored("SubstrateOrganicMatter", "P01").isNull());
    EXPECT_TRUE(stored("SubstrateRocks", "P01").isNull());
}

// Where a comma is the decimal separator, numbers typed with it are taken by
// the field checks and the form's own rules, and stored as numbers.
TEST_F(SiteFormTest, NumbersTypedWithTheLocalesDecimalCommaAreStored)
{
    const test::DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));

    ASSERT_TRUE(openSite());
    typeInto(site->Text1(33), "12,25");
    typeInto(site->txtSubstrate(0), "60,5");
    typeInto(site->txtSubstrate(1), "39.5");
    {
        ui::TestScript script;
        leaveTo(site->Text1(19));
        EXPECT_TRUE(script.shown().empty()) << "60,5 and 39.5 add up to 100";
    }
    EXPECT_EQ(stored("LatitudeSecond", "P01").toDouble(), 12.25);
    EXPECT_EQ(stored("SubstrateOrganicMatter", "P01").toDouble(), 60.5);
    EXPECT_EQ(stored("SubstrateRocks", "P01").toDouble(), 39.5);
    EXPECT_EQ(site->Text1(33)->text(), "12,25") << "the box keeps what was typed";
}

TEST_F(SiteFormTest, NarrowCombosOpenTheirDialogOnlyWhileTheirFlagIsChecked)
{
    ASSERT_TRUE(openSite());
    struct Case {
        int combo;
        QCheckBox* flag;
        const char* column;
        QString message;
    };
    int opened = 0;
    bool disabledWhileOpen = false;
    auto open = [&] {
        ++opened;
        disabledWhileOpen = !site->isEnabled();
    };
    site::siteFormTargets().multipleSiteSeries = open;
    site::siteFormTargets().subdominantMoisture = open;
    const Case cases[] = {
        {5, site->chkSite(), "SiteSeriesFlag",
         "No multiple Site Series exist for this plot number.\n\nClick the check box to add multiple Site Series."},
        {8, site->chkMoisture(), "MoistureRegimeFlag",
         "No multiple Soil Moisture Regime exist for this plot number.\n\n"
         "Click the check box to add multiple Soil Moisture Regime."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        ui::DataCombo* combo = site->SSDBCombo1(c.combo);
        opened = 0;
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            QTest::mouseClick(combo->dropButton(), Qt::LeftButton);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, "Site Form");
        }
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(combo->isDroppedDown());

        // Ticked a moment ago and not yet written: the box decides.
        focus(c.flag);
        key(Qt::Key_Space);
        ASSERT_TRUE(c.flag->isChecked());
        {
            ui::TestScript script;
            combo->dropDown();
            EXPECT_TRUE(script.shown().empty());
        }
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(disabledWhileOpen) << "the form waits for the dialog";
        EXPECT_TRUE(site->isEnabled());
        EXPECT_TRUE(hasFocusIn(c.flag)) << "the form gets its focus back";
        EXPECT_EQ(stored(c.column, "P01").toInt(), 0);
    }

    // With no dialog installed nothing opens, and nothing fails.
    site::siteFormTargets() = {};
    ui::TestScript script;
    QTest::mouseClick(site->SSDBCombo1(5)->dropButton(), Qt::LeftButton);
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(SiteFormTest, RightClickPopsUpTheEditMenuWhereTheFormOffersIt)
{
    ASSERT_TRUE(openSite());
    struct Case {
        QWidget* target;
        bool pops;
    };
    const Case cases[] = {
        {site, true},
        {site->findChild<QLabel*>("Label1(3)"), true},
        {site->Text1(1), true},
        {site->Text1(28), true},
        {site->SSDBCombo1(7)->lineEdit(), true},
        {site->cmdNewPlot(), true},
        {site->cmdMapUnitBuilder(), true},
        {site->txtSubstrate(0), false},
        {site->cmdFind(), false},
        {site->lblDataNavigator(), false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.target, nullptr);
        EXPECT_EQ(popsEditMenu(c.target), c.pops) << c.target->objectName().toStdString();
    }
}

// Entry and leaving take the same aspects: 360 is refused as it is typed,
// naming what is allowed, so a plot never holds an aspect it cannot be left
// with; 359 and 0 with a sloping position are taken and the plot is left.
// Substrate shares are percentages, typed in plain decimal form.
TEST_F(SiteFormTest, AspectAndSubstrateTakeOnEntryWhatLeavingTakes)
{
    ASSERT_TRUE(openSite());
    site->lblValidation()->setText("OFF");
    site->lblValidationChanged();
    QLineEdit* slope = site->Text1(20);
    QLineEdit* aspect = site->Text1(21);
    ui::DataCombo* position = site->SSDBCombo1(15);
    typeInto(position, "MD");
    key(Qt::Key_Tab);
    typeInto(slope, "20");
    key(Qt::Key_Tab);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(aspect, "360");
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your entry for Aspect to numbers from 0 to 359 (or 999).");
        EXPECT_TRUE(hasFocusIn(aspect));
    }
    EXPECT_NE(stored("Aspect", "P01").toInt(), 360);
    for (const char* accepted : {"0", "359"}) {
        ui::TestScript script;
        typeInto(aspect, accepted);
        key(Qt::Key_Tab);
        EXPECT_TRUE(script.shown().empty()) << accepted;
        EXPECT_EQ(stored("Aspect", "P01").toString(), accepted);
    }

    struct Substrate {
        const char* typed;
        const char* message;  // empty: taken
    };
    const Substrate substrates[] = {
        {"-5", "Please limit your entry for SubstrateRocks to numbers from 0 to 100."},
        {"150", "Please limit your entry for SubstrateRocks to numbers from 0 to 100."},
        {"1e2", "Please limit your entry for SubstrateRocks to numeric characters."},
    };
    QLineEdit* rocks = nullptr;
    for (QLineEdit* box : site->findChildren<QLineEdit*>())
        if (ui::tag(box) == u"SubstrateRocks")
            rocks = box;
    ASSERT_NE(rocks, nullptr);
    for (const Substrate& c : substrates) {
        SCOPED_TRACE(c.typed);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeInto(rocks, c.typed);
        key(Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(rocks->text(), c.typed) << "kept for correction";
        key(Qt::Key_Escape);
    }
    EXPECT_TRUE(stored("SubstrateRocks", "P01").isNull() || stored("SubstrateRocks", "P01").toDouble() <= 100);

    // The plot is left without a word.
    {
        ui::TestScript script;
        click(site->cmdMainMenu());
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_FALSE(site->isVisible());
}
