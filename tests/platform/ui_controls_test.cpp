// The data combo, the drop-down, the date box and the option set, driven
// like a user on the controls test window.

#include "platform/ui/Ui.h"
#include "support/AccessibleEvents.h"
#include "ui_test_window.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using kalto::test::ControlsTestWindow;
namespace ui = kalto::ui;
using kalto::test::joined;

namespace {

class Controls : public ::testing::Test {
protected:
    void SetUp() override { kalto::test::showActive(&w); }
    // Clicks row `row` of an open drop-down list.
    static void clickListRow(ui::ListPopup* popup, int row)
    {
        QTableView* view = popup->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    }
    ControlsTestWindow w;
};

// --- Data combo -------------------------------------------------------------------

TEST_F(Controls, ComboFoundByNameShowsItsTextAndTag)
{
    QWidget* found = ui::findControl<QWidget>(&w, QStringLiteral("SSDBCombo1(7)"));
    ASSERT_EQ(found, w.cboCode);
    w.cboCode->setText(QStringLiteral("j"));
    EXPECT_EQ(found->property("text").toString(), "j");
    found->setProperty("text", QStringLiteral("q"));
    EXPECT_EQ(w.cboCode->text(), "q");
    EXPECT_EQ(ui::tag(found), "SiteModifier1");
}

TEST_F(Controls, ComboListTestComparesTheValueColumnInAnyLetters)
{
    const std::pair<const char*, bool> cases[] = {
        {"k", true}, {"K", true}, {"j", true}, {"J", true}, {"Q", true}, {"", true},  // the "(blank)" row's code
        {"A", false},  // the first column is not the value column
        {"k ", false}, {"gully", false}, {"z", false},
    };
    for (const auto& [text, inList] : cases) {
        SCOPED_TRACE(text);
        w.cboCode->setText(QString::fromLatin1(text));  // the program may set any text
        EXPECT_EQ(w.cboCode->text(), QString::fromLatin1(text));
        EXPECT_EQ(w.cboCode->isItemInList(), inList);
    }
}

TEST_F(Controls, ComboKeepsItsTextWhenTheListIsRefilled)
{
    w.cboCode->setText(QStringLiteral("q"));
    w.cboCode->removeAll();
    EXPECT_EQ(w.cboCode->rows(), 0);
    EXPECT_EQ(w.cboCode->text(), "q");
    EXPECT_FALSE(w.cboCode->isItemInList());
    w.cboCode->addItem(QStringLiteral("B\tq\tsteep slope"));
    EXPECT_EQ(w.cboCode->rows(), 1);
    EXPECT_TRUE(w.cboCode->isItemInList());
}

TEST_F(Controls, ComboChangeEventFiresForProgramAndUser)
{
    QSignalSpy changes(w.cboCode, &ui::DataCombo::textChanged);
    w.cboCode->setText(QStringLiteral("j"));
    w.cboCode->setText(QStringLiteral("j"));  // the same text: no change
    w.cboCode->setText(QString());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toString(), "j");
    EXPECT_EQ(changes[1][0].toString(), "");

    w.cboCode->setFocus();
    QTest::keyClicks(w.cboCode->lineEdit(), QStringLiteral("kq"));
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes[3][0].toString(), "kq");
}

TEST_F(Controls, ComboCurrentRowWalkReadsEveryColumn)
{
    QStringList seen;
    w.cboCode->moveFirst();
    for (int i = 0; i < w.cboCode->rows(); ++i, w.cboCode->moveNext())
        seen << w.cboCode->columnText(0) + u'|' + w.cboCode->columnText(1) + u'|' + w.cboCode->columnText(2);
    EXPECT_EQ(joined(seen), joined(QStringList({"||(blank)", "A|j|gully", "A|k|cold air", "B|K|coarse fragments", "B|q|steep slope"})));
    EXPECT_TRUE(w.cboCode->eof());
    EXPECT_EQ(w.cboCode->columnText(2), "");  // past the last row

    // A text that is an entry makes its row current, case counting.
    w.cboCode->setText(QStringLiteral("K"));
    EXPECT_EQ(w.cboCode->row(), 3);
    EXPECT_EQ(w.cboCode->columnText(2), "coarse fragments");
    w.cboCode->setText(QStringLiteral("nothing"));
    EXPECT_EQ(w.cboCode->row(), 3) << "a text outside the list leaves the row";
}

TEST_F(Controls, ComboPickFromItsWideListFillsTheValueColumn)
{
    QSignalSpy dropped(w.cboCode, &ui::DataCombo::droppedDown);
    QSignalSpy picked(w.cboCode, &ui::DataCombo::picked);
    QTest::mouseClick(w.cboCode->dropButton(), Qt::LeftButton);
    ASSERT_TRUE(w.cboCode->isDroppedDown());
    EXPECT_EQ(dropped.size(), 1);
    ui::ListPopup* popup = w.cboCode->popup();
    // Three columns of 900, 900 and 3000 twips: wider than the box.
    EXPECT_GE(popup->width(), ui::twipsToPixels(4800));
    EXPECT_GT(popup->width(), w.cboCode->width());
    EXPECT_EQ(popup->view()->model()->headerData(2, Qt::Horizontal).toString(), "Description");

    clickListRow(popup, 2);
    EXPECT_FALSE(w.cboCode->isDroppedDown());
    EXPECT_TRUE(w.cboCode->hasFocus());
    EXPECT_EQ(w.cboCode->text(), "k");
    EXPECT_EQ(w.cboCode->row(), 2);
    EXPECT_EQ(picked.size(), 1);

    // By keyboard: F4, down one row, Enter.
    QTest::keyClick(w.cboCode->lineEdit(), Qt::Key_F4);
    ASSERT_TRUE(w.cboCode->isDroppedDown());
    QTest::keyClick(popup->view(), Qt::Key_Down);
    QTest::keyClick(popup->view(), Qt::Key_Return);
    EXPECT_EQ(w.cboCode->text(), "K");
    EXPECT_EQ(picked.size(), 2);
}

// An opened list shows every row of a short list and at least eight of a
// long one, whole, with or without column captions and however wide.
TEST_F(Controls, ComboListOpensWithEveryRowOfAShortListOrTwelve)
{
    struct Case {
        const char* name;
        int rows;
        bool captions;
        int descriptionTwips;
        int shown;  // at least
    };
    const Case cases[] = {
        {"five rows under captions", 5, true, 3000, 5},
        {"three rows, no captions", 3, false, 1000, 3},
        {"forty rows", 40, true, 3000, 12},
        {"a list wider than the screen", 20, true, 40000, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DataCombo combo(&w);
        combo.setGeometry(10, 10, 80, 21);
        combo.setColumns(c.captions ? QStringList{"Code", "Description"} : QStringList{QString(), QString()});
        combo.setColumnWidth(1, c.descriptionTwips);
        for (int i = 0; i < c.rows; ++i)
            combo.addItem(QStringLiteral("%1\tUnit number %1").arg(i));
        combo.show();
        QTest::mouseClick(combo.dropButton(), Qt::LeftButton);
        ASSERT_TRUE(combo.isDroppedDown());
        const QTableView* view = combo.popup()->view();
        EXPECT_GE(view->viewport()->height() / view->rowHeight(0), c.shown) << "whole rows shown";
        combo.closeUp();
    }
}

// Each column of an opened list is as wide as its widest entry, wherever it
// stands in a long list and however its characters run (narrow letters
// many, wide ones few, beyond ASCII, marks that compose, pairs of UTF-16
// units), and no wider than that entry and the cell's margins need.
TEST_F(Controls, ComboListColumnsFitTheirWidestEntryOfALongList)
{
    const struct {
        const char* name;
        QString widest;
        QString longest;  // more characters, narrower
    } cases[] = {
        {"wide letters", QStringLiteral("WWWWWWWWWW"), QStringLiteral("iiiiiiiiiiiiiiiiiiii")},
        {"beyond ASCII", QStringLiteral("\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57"), QStringLiteral("lllllllllllll")},
        {"composing marks", QStringLiteral("MMMMMMMMe\u0301e\u0301"), QStringLiteral("ttttttttttttttttt")},
        {"pairs of units", QStringLiteral("MMMMMM\U0001D4D0\U0001D4D1\U0001D4D2"), QStringLiteral("jjjjjjjjjjjjjjjjj")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DataCombo combo(&w);
        combo.setGeometry(10, 10, 80, 21);
        combo.setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
        combo.setColumnWidth(0, 300);
        combo.setColumnWidth(1, 300);
        for (int i = 0; i < 5000; ++i) {
            const QString description = i == 3217 ? c.widest : i % 7 == 0 ? c.longest : QStringLiteral("Unit %1").arg(i);
            combo.addRow({QString::number(i), description});
        }
        combo.show();
        QTest::mouseClick(combo.dropButton(), Qt::LeftButton);
        ASSERT_TRUE(combo.isDroppedDown());
        const QTableView* view = combo.popup()->view();
        const QFontMetrics metrics(view->font());
        const int widest = std::max(metrics.horizontalAdvance(c.widest), metrics.horizontalAdvance(c.longest));
        EXPECT_GE(view->columnWidth(1), widest) << "no entry cut short";
        EXPECT_LE(view->columnWidth(1), widest + 3 * metrics.averageCharWidth() + 16) << "no wider than it needs";
        combo.closeUp();
    }
}

// A long list is searched whole by what is typed into it, in any letters,
// round from the row after the current one to the rows before it; Ctrl+End
// reaches its last row, which Enter picks.
TEST_F(Controls, ALongListIsSearchedWholeByTypingAndItsLastRowIsReached)
{
    ui::DataCombo combo(&w);
    combo.setGeometry(10, 10, 80, 21);
    combo.setColumns({QStringLiteral("Plot"), QStringLiteral("On the forms")});
    constexpr int kRows = 20000;
    for (int i = 1; i <= kRows; ++i)
        combo.addRow({QStringLiteral("P%1").arg(i), QStringLiteral("Plot %1 of %2").arg(i).arg(kRows)});
    combo.show();
    combo.setText(QStringLiteral("P15000"));
    combo.dropDown();
    ASSERT_TRUE(combo.isDroppedDown());
    QTableView* view = combo.popup()->view();
    ASSERT_EQ(view->currentIndex().row(), 14999);
    const struct {
        const char* typed;
        int row;
    } cases[] = {
        {"p19999", 19998},  // past the rows of "p1", "p19" and the rest on the way
        {"P2", 19999},      // the next row that begins so
        {"p10", 9},         // round to the rows before
        {"Q", 9},           // nothing begins so: the row stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::keyClicks(view, QString::fromLatin1(c.typed));
        EXPECT_EQ(view->currentIndex().row(), c.row);
        // What was typed is forgotten after a pause.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), kRows - 1);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(combo.isDroppedDown());
    EXPECT_EQ(combo.text(), QStringLiteral("P%1").arg(kRows));
    EXPECT_EQ(combo.row(), kRows - 1);
}

// A list dropped down once and changed since is measured again: a wider
// entry added later is not cut short, and one removed leaves no room.
TEST_F(Controls, AListChangedSinceItWasDroppedFitsItsEntriesAgain)
{
    ui::DataCombo combo(&w);
    combo.setGeometry(10, 10, 80, 21);
    combo.setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    combo.setColumnWidth(0, 300);
    combo.setColumnWidth(1, 300);
    for (int i = 0; i < 1000; ++i)
        combo.addRow({QString::number(i), QStringLiteral("Unit %1").arg(i)});
    combo.show();
    const QString wide = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    const auto droppedWidth = [&] {
        combo.dropDown();
        EXPECT_TRUE(combo.isDroppedDown());
        const int width = combo.popup()->view()->columnWidth(1);
        combo.closeUp();
        return width;
    };
    const int narrow = droppedWidth();
    combo.addRow({QStringLiteral("1000"), wide});
    const QFontMetrics metrics(combo.popup()->view()->font());
    EXPECT_GE(droppedWidth(), metrics.horizontalAdvance(wide)) << "the entry added is whole";
    combo.removeAll();
    for (int i = 0; i < 1000; ++i)
        combo.addRow({QString::number(i), QStringLiteral("Unit %1").arg(i)});
    EXPECT_EQ(droppedWidth(), narrow) << "no room kept for the entry gone";
}

// Two rows with the same code (two site associations under "00"): the row the
// user picked stays current, not the first row with that code.
TEST_F(Controls, ComboPickKeepsThePickedRowAmongEqualCodes)
{
    ui::DataCombo combo(&w);
    combo.setColumns({QStringLiteral("Code"), QStringLiteral("Symbol"), QStringLiteral("Description")});
    combo.addItem(QStringLiteral("00\t\tUnclassified site units"));
    combo.addItem(QStringLiteral("00\tx1\tmy association"));
    combo.show();
    QString rowSeenByChange;
    QObject::connect(&combo, &ui::DataCombo::textChanged, [&] { rowSeenByChange = combo.columnText(1); });
    combo.dropDown();
    clickListRow(combo.popup(), 1);
    EXPECT_EQ(combo.text(), "00");
    EXPECT_EQ(combo.row(), 1);
    EXPECT_EQ(combo.columnText(1), "x1");
    EXPECT_EQ(rowSeenByChange, "x1");
}

// Typing is never cut short, list-only or not; a code typed in other letters
// is the entry of the list (an entry in exactly those letters first), and
// the combo takes the list's letters when it is left.
TEST_F(Controls, ComboTakesEveryKeyAndAnEntryInOtherLettersAsTheEntry)
{
    w.cboCode->setFocus();
    w.cboCode->setListOnly(true);
    QTest::keyClicks(w.cboCode->lineEdit(), QStringLiteral("zq"));
    EXPECT_EQ(w.cboCode->text(), "zq") << "nothing typed vanishes";
    EXPECT_FALSE(w.cboCode->isItemInList());

    struct Case {
        const char* typed;
        const char* taken;
        int row;
    };
    const Case cases[] = {{"Q", "q", 4}, {"k", "k", 2}, {"K", "K", 3}, {"J", "j", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.cboCode->setFocus();
        w.cboCode->setText(QString());
        QTest::keyClicks(w.cboCode->lineEdit(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(w.cboCode->isItemInList());
        EXPECT_EQ(w.cboCode->row(), c.row);
        QTest::keyClick(w.cboCode->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(w.cboCode->text(), c.taken);
    }
    w.cboCode->setListOnly(false);
    w.cboCode->setText(QStringLiteral("zq"));
    EXPECT_FALSE(w.cboCode->takeListLetters());
    EXPECT_EQ(w.cboCode->text(), "zq");
}

TEST_F(Controls, ComboFocusSelectsAllAndReportsKeysFirst)
{
    w.dateBox->setFocus();
    QStringList events;
    QObject::connect(w.cboCode, &ui::DataCombo::gotFocus, [&] { events << "got"; });
    QObject::connect(w.cboCode, &ui::DataCombo::lostFocus, [&] { events << "lost"; });
    QObject::connect(w.cboCode, &ui::DataCombo::keyPressed,
                     [&](int key, Qt::KeyboardModifiers) { events << QStringLiteral("key %1 sees '%2'").arg(QChar(key)).arg(w.cboCode->text()); });
    w.cboCode->setText(QStringLiteral("gully"));
    QTest::keyClick(w.dateBox, Qt::Key_Backtab);
    ASSERT_TRUE(w.cboCode->hasFocus());
    EXPECT_EQ(w.cboCode->lineEdit()->selectedText(), "gully");
    QTest::keyClicks(w.cboCode->lineEdit(), QStringLiteral("j"));
    EXPECT_EQ(w.cboCode->text(), "j") << "typing replaces the selected text";
    w.txtOther->setFocus();
    EXPECT_EQ(joined(events), joined(QStringList({"got", "key J sees 'gully'", "lost"})));
}

TEST_F(Controls, DisabledComboTakesNothing)
{
    w.cboCode->setEnabled(false);
    QTest::mouseClick(w.cboCode->dropButton(), Qt::LeftButton);
    EXPECT_FALSE(w.cboCode->isDroppedDown());
    QTest::keyClicks(w.cboCode->lineEdit(), QStringLiteral("k"));
    EXPECT_EQ(w.cboCode->text(), "");
}

// A narrow combo without rows: dropping it down is only an event (the form
// opens a dialog), no empty list appears.
TEST_F(Controls, ComboWithoutRowsOnlyRaisesItsDropDownEvent)
{
    w.cboCode->removeAll();
    QSignalSpy dropped(w.cboCode, &ui::DataCombo::droppedDown);
    QTest::mouseClick(w.cboCode->dropButton(), Qt::LeftButton);
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_FALSE(w.cboCode->isDroppedDown());
}

// --- Drop-down -----------------------------------------------------------------------

TEST_F(Controls, DropDownFromARecordsetKnowsItsCodesInAnyLetters)
{
    EXPECT_EQ(w.ddwnSpecies->rows(), 3);
    EXPECT_EQ(w.ddwnSpecies->columnCount(), 3);
    EXPECT_EQ(w.ddwnSpecies->columnCaption(1), "LatinName");
    EXPECT_TRUE(w.ddwnSpecies->isItemInList(QStringLiteral("Sw")));
    EXPECT_TRUE(w.ddwnSpecies->isItemInList(QStringLiteral("SW")));
    EXPECT_EQ(w.ddwnSpecies->listLetters(QStringLiteral("SW")), "Sw");
    EXPECT_EQ(w.ddwnSpecies->listLetters(QStringLiteral("Zz")), "Zz");
    EXPECT_FALSE(w.ddwnSpecies->isItemInList(QStringLiteral("Picea glauca")));
    // The test window's own list check walks the rows in exact letters.
    w.validationOn = true;
    EXPECT_TRUE(w.ddwnSpecies->validate(QStringLiteral("Sw")));
    EXPECT_FALSE(w.ddwnSpecies->validate(QStringLiteral("sw")));
    w.validationOn = false;
    EXPECT_TRUE(w.ddwnSpecies->validate(QStringLiteral("sw"))) << "with validation off any code passes";
}

TEST_F(Controls, DropDownValidationPutsTheCurrentRowBack)
{
    w.ddwnRoots->setRow(2);
    EXPECT_TRUE(w.ddwnRoots->validate(QStringLiteral("F/P")));  // the handler walks to the last row
    EXPECT_EQ(w.ddwnRoots->row(), 2);
    EXPECT_FALSE(w.ddwnRoots->validate(QStringLiteral("Q")));
    EXPECT_EQ(w.ddwnRoots->row(), 2);
    EXPECT_EQ(w.ddwnRoots->columnText(1), "Few");
}

TEST(UiDropDown, RecordsetKeepsItsPosition)
{
    ControlsTestWindow w;
    auto rs = kalto::db::Recordset::snapshot(w.db, QStringLiteral("SELECT Code, CommonName FROM tblSpecies ORDER BY Code"));
    rs->setAbsolutePosition(1);
    ui::DropDown dd;
    dd.setRecordset(rs);
    EXPECT_EQ(rs->absolutePosition(), 1);
    ASSERT_EQ(dd.rows(), 3);
    dd.moveLast();
    EXPECT_EQ(dd.columnText(0), "Sx");
    EXPECT_EQ(dd.columnText(1), "hybrid spruce");
}

TEST(UiDropDown, RowsOfEveryWidthAndUtf8RowsKeepTheirCells)
{
    ui::DropDown dd;
    dd.addRow(QStringList{QStringLiteral("A1")});
    dd.addUtf8Row({QByteArrayView("\xC3\xA9t\xC3\xA9"), QByteArrayView("42")});
    dd.addItem(QStringLiteral("\tempty value"));
    dd.addRow({QStringLiteral("Z9"), QString(), QStringLiteral("third")});
    ASSERT_EQ(dd.rows(), 4);
    const ui::ListData& list = dd.list();
    EXPECT_EQ(list.cell(0, 0), "A1");
    EXPECT_EQ(list.cell(0, 1), "");  // the row had one cell
    EXPECT_EQ(list.cell(1, 0), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(list.cell(1, 1), "42");
    EXPECT_EQ(list.cell(2, 0), "");
    EXPECT_EQ(list.cell(2, 1), "empty value");
    EXPECT_EQ(list.cell(3, 2), "third");
    EXPECT_EQ(list.cell(4, 0), "");
    EXPECT_EQ(dd.find(QString::fromUtf8("\xC3\x89T\xC3\x89")), 1);  // other letters
    EXPECT_EQ(dd.find(QStringLiteral("z9")), 3);
    EXPECT_EQ(dd.find(QString()), 2);
    dd.removeAll();
    dd.addUtf8Row({QByteArrayView("B2"), QByteArrayView("7")});
    ASSERT_EQ(dd.rows(), 1);
    EXPECT_EQ(list.cell(0, 1), "7");
}

// --- Date box -------------------------------------------------------------------------

TEST_F(Controls, DateBoxRoundTripsMonthFirstInEveryLocale)
{
    const QLocale saved;
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "fa_IR"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        w.dateBox->setStoredValue(QStringLiteral("2004-03-07"));
        EXPECT_EQ(w.dateBox->text(), "03/07/2004");
        EXPECT_EQ(w.dateBox->isoDate().value_or(QString()), "2004-03-07");
        w.dateBox->clear();
        w.dateBox->setFocus();
        QTest::keyClicks(w.dateBox, QStringLiteral("03/07/2004"));
        EXPECT_TRUE(w.dateBox->isDate());
        EXPECT_EQ(w.dateBox->isoDate().value_or(QString()), "2004-03-07") << "March 7th, never July 3rd";
    }
    QLocale::setDefault(saved);
}

TEST_F(Controls, DateBoxTellsDatesFromOtherText)
{
    const std::pair<const char*, bool> cases[] = {
        {"13/45/2004", false}, {"02/30/2004", false}, {"13/07/2004", false},
        {"3/7/2004", true},    {"12/31/1999", true},  {"2004-03-07", true},
        {"", false},           {"abc", false},        {"03-07-2004", false},
    };
    for (const auto& [text, isDate] : cases) {
        SCOPED_TRACE(text);
        w.dateBox->setText(QString::fromLatin1(text));
        EXPECT_EQ(w.dateBox->isDate(), isDate);
        EXPECT_EQ(w.dateBox->isoDate().has_value(), isDate);
    }
}

TEST_F(Controls, DateBoxShowsNullAsNothing)
{
    w.dateBox->setStoredValue(QStringLiteral("2004-03-07"));
    w.dateBox->setStoredValue(QVariant());
    EXPECT_EQ(w.dateBox->text(), "");
    w.dateBox->setStoredValue(QDate(1999, 12, 31));
    EXPECT_EQ(w.dateBox->text(), "12/31/1999");
    w.dateBox->setStoredValue(QStringLiteral("2004-03-07T10:30:00"));
    EXPECT_EQ(w.dateBox->text(), "03/07/2004");
    EXPECT_EQ(ui::findControl<QWidget>(&w, QStringLiteral("MaskEdBox1"))->property("text").toString(), "03/07/2004");
    EXPECT_EQ(ui::tag(w.dateBox), "Date");
}

TEST_F(Controls, DateBoxSelectsAllOnFocus)
{
    QSignalSpy got(w.dateBox, &ui::DateBox::gotFocus);
    QSignalSpy lost(w.dateBox, &ui::DateBox::lostFocus);
    w.dateBox->setStoredValue(QStringLiteral("2004-03-07"));
    w.cboCode->setFocus();
    QTest::keyClick(w.cboCode->lineEdit(), Qt::Key_Tab);
    ASSERT_TRUE(w.dateBox->hasFocus());
    EXPECT_EQ(w.dateBox->selectedText(), "03/07/2004");
    QTest::keyClick(w.dateBox, Qt::Key_Tab);
    EXPECT_EQ(got.size(), 1);
    EXPECT_EQ(lost.size(), 1);
}

// The date rule of the forms on the test window: a text that is no date is
// questioned; No sends the focus back with the text selected, Yes goes on.
TEST_F(Controls, DateThatIsNoDateIsQuestionedAndRefused)
{
    w.dateBox->setFocus();
    QTest::keyClicks(w.dateBox, QStringLiteral("13/45/2004"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        QTest::keyClick(w.dateBox, Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Date Problem");
        EXPECT_EQ(script.shown()[0].defaultButton, ui::vbDefaultButton2);
    }
    EXPECT_EQ(QApplication::focusWidget(), w.dateBox);
    EXPECT_EQ(w.dateBox->selectedText(), "13/45/2004");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        QTest::keyClick(w.dateBox, Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), w.optSet);
    w.dateBox->setFocus();
    QTest::keyClicks(w.dateBox, QStringLiteral("03/07/2004"));
    QTest::keyClick(w.dateBox, Qt::Key_Tab);  // no question for a date
    EXPECT_EQ(joined(w.log), "date - | date - | date 2004-03-07");
}

// --- Option set ------------------------------------------------------------------------

TEST_F(Controls, OptionSetValueIsTheChosenCode)
{
    const std::pair<const char*, int> cases[] = {{"MD", 2}, {"CR", 0}, {"", -1}, {"md", -1}, {"XX", -1}};
    for (const auto& [code, position] : cases) {
        SCOPED_TRACE(code);
        w.optSet->setValue(QStringLiteral("UP"));
        w.optSet->setValue(QString::fromLatin1(code));
        EXPECT_EQ(w.optSet->selectedIndex(), position);
        EXPECT_EQ(w.optSet->value(), position < 0 ? QString() : QString::fromLatin1(code));
        for (int i = 0; i < w.optSet->count(); ++i)
            EXPECT_EQ(w.optSet->button(i)->isChecked(), i == position);
    }
    // The blank button, chosen by position, shows no choice and has no code.
    w.optSet->setSelectedIndex(4);
    EXPECT_EQ(w.optSet->value(), "");
    EXPECT_FALSE(w.optSet->button(4)->isVisible());
    EXPECT_EQ(w.optSet->property("value").toString(), "");
}

TEST_F(Controls, OptionSetTakesClicksAndKeysAsOneControl)
{
    QSignalSpy clicked(w.optSet, &ui::OptionSet::clicked);
    QSignalSpy got(w.optSet, &ui::OptionSet::gotFocus);
    QSignalSpy lost(w.optSet, &ui::OptionSet::lostFocus);
    QStringList keys;
    QObject::connect(w.optSet, &ui::OptionSet::keyPressed, [&](int key, Qt::KeyboardModifiers) {
        keys << QStringLiteral("%1:%2").arg(key).arg(w.optSet->value());
        if (key == Qt::Key_Delete)
            w.optSet->clear();  // as the ground inspection page does
    });
    w.txtOther->setFocus();
    QTest::mouseClick(w.optSet->button(1), Qt::LeftButton);
    EXPECT_TRUE(w.optSet->hasFocus());
    EXPECT_EQ(w.optSet->value(), "UP");
    QTest::mouseClick(w.optSet->button(3), Qt::LeftButton);
    EXPECT_EQ(w.optSet->value(), "LW");
    QTest::keyClick(w.optSet, Qt::Key_Right);  // past the blank button, round to the first
    EXPECT_EQ(w.optSet->value(), "CR");
    QTest::keyClick(w.optSet, Qt::Key_Delete);
    EXPECT_EQ(w.optSet->value(), "");
    EXPECT_EQ(clicked.size(), 3);
    EXPECT_EQ(joined(keys), joined(QStringList({QStringLiteral("%1:LW").arg(int(Qt::Key_Right)), QStringLiteral("%1:CR").arg(int(Qt::Key_Delete))})));
    EXPECT_EQ(got.size(), 1);
    EXPECT_EQ(lost.size(), 0) << "moving between the buttons is no loss of focus";
    w.txtOther->setFocus();
    EXPECT_EQ(lost.size(), 1);
}

TEST_F(Controls, OptionSetLaysItsButtonsInRows)
{
    // Four buttons in two rows: two per row.
    EXPECT_EQ(w.optSet->button(0)->y(), w.optSet->button(1)->y());
    EXPECT_LT(w.optSet->button(1)->y(), w.optSet->button(2)->y());
    EXPECT_EQ(w.optSet->button(2)->y(), w.optSet->button(3)->y());
}

// With nothing chosen (or the blank button), the keys are on the first
// option, which the reader says is not chosen: Space chooses it, and says
// so; the first arrow moves off it to the next one along (the last, going
// back), as on any row of option buttons, so that the option it chooses is
// said as the focus moves to it. Once chosen, Space changes nothing.
TEST_F(Controls, SpaceChoosesTheFocusedOptionAndTheFirstArrowMovesOffIt)
{
    struct Case {
        const char* name;
        int from;  // -1: nothing chosen; 4: the blank button
        Qt::Key key;
        const char* chosen;
        const char* said;  // the last focus heard
    };
    const Case cases[] = {
        {"Space, nothing chosen", -1, Qt::Key_Space, "CR", "Crest"},
        {"Space, the blank button", 4, Qt::Key_Space, "CR", "Crest"},
        {"Space on the option chosen", 2, Qt::Key_Space, "MD", "Mid slope"},
        {"Down, nothing chosen", -1, Qt::Key_Down, "UP", "Upper slope"},
        {"Right, the blank button", 4, Qt::Key_Right, "UP", "Upper slope"},
        {"Up, nothing chosen", -1, Qt::Key_Up, "LW", "Lower slope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.optSet->setSelectedIndex(c.from);
        w.txtOther->setFocus();
        w.optSet->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QString before = w.optSet->value();
        kalto::test::AccessibleEvents heard;
        QTest::keyClick(w.optSet, c.key);
        QApplication::processEvents();
        EXPECT_EQ(w.optSet->value(), c.chosen);
        const kalto::test::HeardEvent focus = heard.lastFocus();
        if (c.key == Qt::Key_Space && before != c.chosen) {
            // Space leaves the keys where they were: the tick is what is said.
            const auto ticks = heard.of(QAccessible::StateChanged);
            const bool tickSaid = std::any_of(ticks.begin(), ticks.end(), [&](const kalto::test::HeardEvent& e) {
                return e.name == QLatin1String(c.said) && e.state.checked;
            });
            EXPECT_TRUE(tickSaid) << kalto::test::joined(heard.heard());
        } else if (c.key != Qt::Key_Space) {
            EXPECT_EQ(focus.name.toStdString(), c.said);
            EXPECT_TRUE(focus.state.checked);
        }
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(w.optSet);
        ASSERT_TRUE(group && group->focusChild());
        EXPECT_EQ(group->focusChild()->text(QAccessible::Name).toStdString(), c.said) << "the keys are on it";
    }
}

// A key the form answers by emptying the set (Delete) leaves the keys on
// the first option, none chosen: that option is said as not chosen, not
// only the tick taken off the one that was.
TEST_F(Controls, AKeyThatEmptiesTheSetSaysTheOptionTheKeysAreOn)
{
    const QMetaObject::Connection clearing =
        QObject::connect(w.optSet, &ui::OptionSet::keyPressed, w.optSet, [this](int key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Delete)
                w.optSet->clear();
        });
    const int chosen[] = {2, 0};
    for (int from : chosen) {
        SCOPED_TRACE(from);
        w.optSet->setSelectedIndex(from);
        w.txtOther->setFocus();
        w.optSet->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        kalto::test::AccessibleEvents heard;
        QTest::keyClick(w.optSet, Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_EQ(w.optSet->value(), "");
        const kalto::test::HeardEvent focus = heard.lastFocus();
        EXPECT_EQ(focus.name.toStdString(), "Crest") << kalto::test::joined(heard.heard());
        EXPECT_EQ(focus.role, QAccessible::RadioButton);
        EXPECT_FALSE(focus.state.checked);
    }
    // A key the form leaves alone says nothing new.
    w.optSet->setSelectedIndex(-1);
    kalto::test::AccessibleEvents heard;
    QTest::keyClick(w.optSet, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_TRUE(heard.of(QAccessible::Focus).empty()) << kalto::test::joined(heard.heard());
    QObject::disconnect(clearing);
}

// A screen reader hears a code typed into a combo with what it means: the
// box's description, which the reader says as it changes, is the other
// shown cells of the code's row; a code the list lacks has none.
TEST_F(Controls, ATypedCodeIsDescribedByItsRowInTheList)
{
    QLineEdit* box = w.cboCode->lineEdit();
    const std::pair<const char*, const char*> cases[] = {
        {"k", "A, cold air"}, {"K", "B, coarse fragments"}, {"q", "B, steep slope"}, {"zz", ""}, {"", ""},
    };
    w.cboCode->setFocus();
    for (const auto& [typed, meaning] : cases) {
        SCOPED_TRACE(typed);
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(typed));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Description).toStdString(), meaning);
    }
}

// An option set is met as a group whose chosen option has the focus: coming
// into the set says that option, chosen; each choice made with the keys
// says the new one, and the one left is no longer chosen.
TEST_F(Controls, AnOptionSetSaysTheOptionChosenAsItChanges)
{
    kalto::test::AccessibleEvents heard;
    w.optSet->setValue(QStringLiteral("UP"));
    w.txtOther->setFocus();
    heard.clear();
    w.optSet->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();  // the set's own focus is said first, then its option
    struct Step {
        Qt::Key key;  // Qt::Key_unknown: none, the set has just been entered
        const char* said;
        const char* left;  // the option no longer chosen
    };
    const Step steps[] = {
        {Qt::Key_unknown, "Upper slope", nullptr},
        {Qt::Key_Right, "Mid slope", "Upper slope"},
        {Qt::Key_Right, "Lower slope", "Mid slope"},
        {Qt::Key_Left, "Mid slope", "Lower slope"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.said);
        if (step.key != Qt::Key_unknown) {
            heard.clear();
            QTest::keyClick(w.optSet, step.key);
        }
        const kalto::test::HeardEvent focus = heard.lastFocus();
        EXPECT_EQ(focus.name.toStdString(), step.said);
        EXPECT_EQ(focus.role, QAccessible::RadioButton);
        EXPECT_TRUE(focus.state.checkable);
        EXPECT_TRUE(focus.state.checked);
        EXPECT_TRUE(focus.state.focused);
        if (step.left) {
            const auto ticks = heard.of(QAccessible::StateChanged);
            const bool leftSaid = std::any_of(ticks.begin(), ticks.end(), [&](const kalto::test::HeardEvent& e) {
                return e.name == QLatin1String(step.left) && !e.state.checked;
            });
            EXPECT_TRUE(leftSaid) << "the option left is said to be no longer chosen";
        }
    }
    // The group itself is named as the set and has no focus of its own.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(w.optSet);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->state().focused);
    ASSERT_NE(group->focusChild(), nullptr);
    EXPECT_EQ(group->focusChild()->text(QAccessible::Name).toStdString(), "Mid slope");
    EXPECT_TRUE(w.optSet->hasFocus()) << "the keyboard focus stays with the set";
}

}  // namespace
