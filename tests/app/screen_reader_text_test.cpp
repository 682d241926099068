// What a screen reader reads of the boxes on the program's own road: each
// value whole, and each box said as the keys reach it before anything it
// says of its caret.
#include "app/ProgramOnNorth.h"
#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "support/AccessibleEvents.h"
#include "support/CoveredForm.h"
#include "support/ModalDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <string>

using namespace kalto;
using namespace kalto::test;

namespace {

class ScreenReaderText : public ProgramOnNorth {};

// Every run a reader is given at each offset of `box`'s text, the end
// included, that is not [0, length) with no attributes; empty when each is.
QStringList runsNotWhole(QWidget* box)
{
    QStringList faults;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    if (!text)
        return {QStringLiteral("no text on the bus")};
    const int length = text->characterCount();
    for (int offset = 0; offset <= length; ++offset) {
        int start = -1;
        int end = -1;
        const QString attributes = text->attributes(offset, &start, &end);
        if (start != 0 || end != length || !attributes.isEmpty())
            faults << QStringLiteral("at %1: [%2, %3) \"%4\"").arg(offset).arg(start).arg(end).arg(attributes);
        else if (text->text(start, end) != iface->text(QAccessible::Value))
            faults << QStringLiteral("at %1: the run reads \"%2\"").arg(offset).arg(text->text(start, end));
    }
    return faults;
}

QWidget* plainBox(site::SiteForm* site)
{
    for (int i = 0; i < 40; ++i)
        if (QLineEdit* box = site->Text1(i); box && box->isVisible() && box->isEnabled() && !box->isReadOnly())
            return box;
    return nullptr;
}

}  // namespace

// Each kind of box the program puts on the bus holds values of no, one,
// two and several characters; at every offset a reader asks about, the run
// it is given spans the whole value, so the value is read whole.
TEST_F(ScreenReaderText, EveryKindOfBoxReadsItsValueAsOneWholeRun)
{
    AccessibleEvents heard;
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = openSiteForm(*main);
    ASSERT_NE(site, nullptr);
    ui::DataCombo* combo = site->SSDBCombo1(10);
    ASSERT_NE(combo, nullptr);
    QPlainTextEdit* notes = site->txtNotes();
    const struct {
        const char* kind;
        QWidget* box;
        std::function<void(const QString&)> set;
    } kinds[] = {
        {"a text box", plainBox(site), [&](const QString& v) { static_cast<QLineEdit*>(plainBox(site))->setText(v); }},
        {"the date box", site->MaskEdBox1(), [&](const QString& v) { site->MaskEdBox1()->setText(v); }},
        {"a data combo's box", combo->lineEdit(), [&](const QString& v) { combo->setText(v); }},
        {"a notes box", notes, [&](const QString& v) { notes->setPlainText(v); }},
    };
    const QString values[] = {QString(), QStringLiteral("4"), QStringLiteral("12"), QStringLiteral("07/15/2026"),
                              QStringLiteral("P2 first line\nand a second")};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        ASSERT_NE(kind.box, nullptr);
        for (const QString& value : values) {
            if (value.contains(u'\n') && !qobject_cast<QPlainTextEdit*>(kind.box))
                continue;
            SCOPED_TRACE(value.toStdString());
            kind.set(value);
            EXPECT_EQ(runsNotWhole(kind.box).join(QStringLiteral(" | ")).toStdString(), "");
        }
    }
}

// The box a grid cell is edited in reads its value whole as well.
TEST_F(ScreenReaderText, AGridCellsBoxReadsItsValueAsOneWholeRun)
{
    AccessibleEvents heard;
    ASSERT_NO_FATAL_FAILURE(openNorth());
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->findChild<QPushButton*>(QStringLiteral("cmdVeg")), Qt::LeftButton);
    ASSERT_TRUE(waitFor(
        [&] {
            QMdiSubWindow* front = main->mdiArea()->currentSubWindow();
            return front && front->isVisible() && front->widget() && front->widget()->findChild<ui::DataGrid*>();
        },
        QStringLiteral("a form with a grid in front"), kStateBoundMs));
    ui::DataGrid* grid = nullptr;
    for (ui::DataGrid* g : main->mdiArea()->currentSubWindow()->widget()->findChildren<ui::DataGrid*>())
        if (g->isVisible() && g->isEnabled() && g->allowUpdate()) {
            grid = g;
            break;
        }
    ASSERT_NE(grid, nullptr);
    grid->view()->setFocus(Qt::OtherFocusReason);
    for (const QString& value : {QStringLiteral("4"), QStringLiteral("12"), QStringLiteral("Pl")}) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(grid->editCell(value));
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr) << "the cell's box has the keys";
        QApplication::processEvents();  // once there, a reader reads it
        EXPECT_EQ(runsNotWhole(box).join(QStringLiteral(" | ")).toStdString(), "");
        grid->cancelUpdate();
    }
}

namespace {

// Walks the Tab order of the window `start` is in from `start` until the
// keys come back to it (at most `steps` presses); every control met, in
// order.
QStringList tabAround(QWidget* start, int steps)
{
    QStringList met;
    start->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < steps; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start || start->isAncestorOf(now))
            break;
        met << (now->accessibleName().isEmpty() ? now->objectName() : now->accessibleName());
    }
    return met;
}

}  // namespace

// Tab all the way round a window, each of its boxes emptied first as moving
// to a plot with nothing in them empties them: each box is said as the
// keys reach it, nothing of its caret or text before it, the Site form's
// combos that open the multiple site series and moisture regime dialogs
// among them.
TEST_F(ScreenReaderText, TabSaysEachBoxBeforeItsCaret)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    const struct {
        const char* window;
        std::function<QWidget*()> open;  // the window's first box
        QStringList named;               // boxes that must be said
    } windows[] = {
        {"the Site form",
         [&]() -> QWidget* {
             site::SiteForm* site = openSiteForm(*main);
             return site ? plainBox(site) : nullptr;
         },
         {QStringLiteral("multiple SS"), QStringLiteral("multi. SMR"), QStringLiteral("Site Disturbance 2")}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QWidget* first = w.open();
        ASSERT_NE(first, nullptr);
        for (QLineEdit* box : first->window()->findChildren<QLineEdit*>())
            if (box->isVisible() && box->isEnabled() && box->text().isEmpty()) {
                box->setText(QStringLiteral("12"));
                box->setText(QString());
            }
        QApplication::processEvents();
        AccessibleEvents heard;
        const QStringList met = tabAround(first, 200);
        ASSERT_GT(met.size(), 5) << met.join(u',').toStdString();
        EXPECT_EQ(heard.caretBeforeFocus().join(u',').toStdString(), "") << "said before the focus";
        const QStringList said = heard.of(QStringLiteral("focus"));
        for (const QString& name : w.named)
            EXPECT_TRUE(said.contains(name)) << name.toStdString() << " was never said: " << said.join(u',').toStdString();
    }
}

namespace {

// The menu bar's state as a keyboard user meets it: who has the keys, the
// menu open, the title highlighted.
std::string barState(MdiForm& main)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* popup = QApplication::activePopupWidget();
    QAction* active = main.menuBar()->activeAction();
    return std::string("focus: ") + (focus ? focus->metaObject()->className() : "none") + " " +
           (focus ? focus->objectName().toStdString() : "") + ", menu open: " +
           (popup ? popup->objectName().toStdString() : "none") +
           ", title: " + (active ? active->text().toStdString() : "none");
}

bool keysOnBarWithNoMenu(QMenuBar* bar)
{
    return bar->hasFocus() && !bar->activeAction() && !QApplication::activePopupWidget();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

}  // namespace

// The menu bar has the keys only while one of its menus is open or its
// title is highlighted. Just started, with no control to be on, Alt+F,
// Down and Return run File's second command; once its box is answered the
// keys are not left on a bar with nothing open.
TEST_F(ScreenReaderText, AMenuCommandRightAfterStartUpLeavesNoBarHoldingTheKeys)
{
    MdiForm& w = start();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    ui::TestScript script;
    script.cancelFile();
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QApplication::activePopupWidget()) << barState(w);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    settle();
    letTimerRun();
    settle();
    EXPECT_FALSE(keysOnBarWithNoMenu(w.menuBar())) << barState(w);
}

namespace {

// A screen reader listening to the keys, as the bridge to it does: each key
// pressed and let go from the window system is held back and handed to the
// program later, not from the window system; the shortcuts (Alt+F) run as
// the keys are pressed all the same.
class HeldKeys : public QObject {
public:
    HeldKeys() { qApp->installEventFilter(this); }
    ~HeldKeys() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        m_held.push_back({watched, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text())});
        return true;
    }
    // Hands every key held back to where it was going.
    void handBack()
    {
        qApp->removeEventFilter(this);
        for (auto& [target, key] : m_held)
            if (target)
                QCoreApplication::sendEvent(target, key.get());
        m_held.clear();
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> m_held;
};

// Keys pressed as the window system sends them, to the window that has the
// keyboard (the menu's own once one is open).
void press(QWidget* main, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : main;
    QTest::keyClick(to->windowHandle(), key, modifiers);
}

}  // namespace

// A screen reader holding the keys back hands Alt to the program after
// Alt+F has opened File: the menu stays open, Down and Return handed back
// after it run File's second command, and the keys are left on no bar with
// nothing open.
TEST_F(ScreenReaderText, AltFOpensFileWhenTheReaderHandsAltBackLate)
{
    MdiForm& w = start();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    ui::TestScript script;
    script.cancelFile();
    HeldKeys reader;
    press(&w, Qt::Key_F, Qt::AltModifier);
    settle();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+F runs at once: " << barState(w);
    press(&w, Qt::Key_Down);
    press(&w, Qt::Key_Return);
    reader.handBack();
    settle();
    letTimerRun();
    settle();
    ASSERT_EQ(script.shown().size(), 1u) << "a command of File ran: " << barState(w);
    EXPECT_NE(script.shown().front().title.toStdString(), "Enter Name of New Database to Create")
        << "Down moved to File's second command";
    EXPECT_FALSE(keysOnBarWithNoMenu(w.menuBar())) << barState(w);
}

// After Alt+letter a menu is open, Escape leaves its title highlighted, a
// second Escape gives the keys back to the box; a menu that closes by
// itself (the window system taking it away) leaves no bar holding the keys
// with nothing to show, whether they came from a box or from nowhere.
TEST_F(ScreenReaderText, TheMenuBarNeverKeepsTheKeysWithNoMenuOpen)
{
    ASSERT_NO_FATAL_FAILURE(openNorth());
    QMenuBar* bar = main->menuBar();
    main->mnuReportingTool()->trigger();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget() != bar; },
                        QStringLiteral("the keys in the Reporting Tool")));
    QWidget* box = QApplication::focusWidget();
    {
        SCOPED_TRACE("Reporting Tool: Alt+F, Escape, Escape");
        QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
        settle();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+F opens File: " << barState(*main);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        settle();
        EXPECT_TRUE(bar->hasFocus() && bar->activeAction()) << "the title stays highlighted: " << barState(*main);
        QTest::keyClick(bar, Qt::Key_Escape);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), box) << barState(*main);
    }
    const struct {
        const char* how;
        QWidget* from;  // where the keys are when Alt+F is pressed
    } ways[] = {{"from a box of the Reporting Tool", box}, {"from nowhere", nullptr}};
    for (const auto& way : ways) {
        SCOPED_TRACE(std::string(way.how) + ": the menu taken away");
        if (way.from)
            way.from->setFocus(Qt::OtherFocusReason);
        else if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        QTest::keyClick(way.from ? way.from : static_cast<QWidget*>(main.get()), Qt::Key_F, Qt::AltModifier);
        settle();
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << barState(*main);
        menu->close();
        settle();
        EXPECT_FALSE(keysOnBarWithNoMenu(bar)) << barState(*main);
        if (way.from) {
            EXPECT_EQ(QApplication::focusWidget(), way.from) << "the keys back where they were";
        }
    }
}

