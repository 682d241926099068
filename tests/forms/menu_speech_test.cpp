// The menus as a screen reader's user meets them through the real program,
// the keyboard alone: a menu opened by F10, Alt+letter or Shift+F10 is heard
// on the item the keys are on, the box behind it never, and Right and Left
// go from menu to menu; while the window system hands the open menu the
// keys, as it does on a desktop.

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/every_data_form.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionSet.h"
#include "projects/ProjectEditing.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/MdiForm.h"
#include "support/AccessibleEvents.h"
#include "support/AccessibleTree.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

bool isMenu(const QObject* object)
{
    return qobject_cast<const QMenu*>(object) || qobject_cast<const QMenuBar*>(object);
}

// The menus of the bar that can be opened now, in order.
std::vector<QMenu*> openableMenus(QMenuBar* bar)
{
    std::vector<QMenu*> menus;
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible() && a->isEnabled())
            menus.push_back(a->menu());
    return menus;
}

QAction* firstItem(const QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible() && a->isEnabled())
            return a;
    return nullptr;
}

// Whether the bar offers the menu of that access key from where the keys
// are now: the form in front may have taken the letter for a control.
bool barOffers(QMenuBar* bar, QChar letter)
{
    for (QAction* a : bar->actions())
        if (a->isEnabled() && a->text().contains(QStringLiteral("&") + letter, Qt::CaseInsensitive))
            return true;
    return false;
}

// The window system handing an open menu the keys (on a desktop the menu
// takes the keyboard as it opens): the menu gets them, and the main window
// is told it lost and got them back.
void menuTakesTheKeys(MdiForm& w)
{
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    menu->setFocus(Qt::PopupFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(w.windowHandle(), &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(w.windowHandle(), &in);
    QTest::qWait(20);  // what the program says after the events of the change
}

// The reader was told last of the item the open menu is on, `expected`, and
// of nothing outside a menu since `from`.
void expectSaidOnItem(const AccessibleEvents& heard, QMenu* menu, QAction* expected)
{
    ASSERT_EQ(QApplication::activePopupWidget(), menu) << "open: " << named(QApplication::activePopupWidget()).toStdString();
    ASSERT_EQ(menu->activeAction(), expected) << "the keys are on "
                                              << (menu->activeAction() ? menu->activeAction()->text().toStdString() : "no item");
    const HeardEvent last = heard.lastFocus();
    EXPECT_EQ(last.object, menu) << "last said: " << named(last.object).toStdString() << " \"" << last.name.toStdString()
                                 << "\" in " << heard.focusAndActivation().join(u'|').toStdString();
    EXPECT_EQ(last.name, QString(expected->text()).remove(u'&'));
    for (const HeardEvent& e : heard.of(QAccessible::Focus))
        EXPECT_TRUE(isMenu(e.object)) << "said behind the menu: " << named(e.object).toStdString() << " \""
                                      << e.name.toStdString() << '"';
}

class MenuSpeech : public MainRoadTest {
protected:
    void TearDown() override
    {
        UnregisterPlotForm(trees::kCoarseWoodyFormName);
        UnregisterPlotForm(gif::kPage1Name);
        UnregisterPlotForm(gif::kPage2Name);
        MainRoadTest::TearDown();
    }


    // The ground inspection form, and its page 2 when asked for.
    PlotForm* openGroundInspection(MdiForm& w, bool page2)
    {
        front(w);
        PlotForm* page1 = LoadedPlotForm(gif::kPage1Name);
        if (!page1 || !page1->isVisible()) {
            QTest::mouseClick(w.cmdOrlanti(), Qt::LeftButton);
            page1 = shownPlotForm(gif::kPage1Name);
        }
        if (!page1 || !page2)
            return page1;
        front(w);
        QTest::mouseClick(gif::LoadedGroundInspectionForm()->Command2(), Qt::LeftButton);
        return shownPlotForm(gif::kPage2Name);
    }

    // Opens every menu the key opens from `where` and checks what the
    // reader is told: on the item the keys are on; then Right and Left to
    // each of the other menus of the bar and back.
    void checkMenusFrom(MdiForm& w, QWidget* where, const char* keyName, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        SCOPED_TRACE(keyName);
        where->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(where->hasFocus() || where->isAncestorOf(QApplication::focusWidget()));
        QApplication::processEvents();
        if (key != Qt::Key_F10 && !barOffers(w.menuBar(), QChar(key).toLower()))
            return;  // the form's own control takes the key
        AccessibleEvents heard;
        QTest::keyClick(w.windowHandle(), key, modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
            return;  // a control that offers no menu, as a right click offers none
        ASSERT_NE(menu, nullptr) << "no menu came up from " << named(where).toStdString();
        ASSERT_NO_FATAL_FAILURE(menuTakesTheKeys(w));
        expectSaidOnItem(heard, menu, firstItem(menu));
        const std::vector<QMenu*> bar = openableMenus(w.menuBar());
        const auto at = std::find(bar.begin(), bar.end(), menu);
        if (at != bar.end() && bar.size() > 1) {
            // Round the bar to the right, then back to the left.
            std::vector<QMenu*> order(at, bar.end());
            order.insert(order.end(), bar.begin(), at);
            order.push_back(menu);
            for (std::size_t i = 1; i < order.size() && !HasFatalFailure(); ++i) {
                SCOPED_TRACE("Right to " + order[i]->objectName().toStdString());
                heard.clear();
                QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Right);
                ASSERT_NO_FATAL_FAILURE(menuTakesTheKeys(w));
                expectSaidOnItem(heard, order[i], firstItem(order[i]));
            }
            for (std::size_t i = order.size() - 1; i > 0 && !HasFatalFailure(); --i) {
                SCOPED_TRACE("Left to " + order[i - 1]->objectName().toStdString());
                heard.clear();
                QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Left);
                ASSERT_NO_FATAL_FAILURE(menuTakesTheKeys(w));
                expectSaidOnItem(heard, order[i - 1], firstItem(order[i - 1]));
            }
        }
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        if (w.menuBar()->hasFocus())
            QTest::keyClick(w.menuBar(), Qt::Key_Escape);
        QApplication::processEvents();
    }

    void checkEveryKeyFrom(MdiForm& w, QWidget* where)
    {
        ASSERT_NE(where, nullptr);
        const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keys[] = {
            {"F10", Qt::Key_F10, Qt::NoModifier},
            {"Alt+F", Qt::Key_F, Qt::AltModifier},
            {"Alt+U", Qt::Key_U, Qt::AltModifier},
            {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
        };
        for (const auto& k : keys) {
            checkMenusFrom(w, where, k.name, k.key, k.modifiers);
            if (HasFatalFailure())
                return;
        }
    }
};

// F10, Alt+F, Alt+U and Shift+F10 on every data form, both ground
// inspection pages, the main window and the project manager; where the
// letter is the form's own, the form keeps it.
TEST_F(MenuSpeech, AMenuOpenedByTheKeysIsSaidOnTheItemTheKeysAreOn)
{
    MdiForm& w = startWithProject(databaseWithGroundPlots({"G1"}));
    ASSERT_FALSE(HasFatalFailure());
    {
        SCOPED_TRACE("main window");
        front(w);
        checkEveryKeyFrom(w, w.cmdSite());
        if (HasFatalFailure())
            return;
    }
    {
        SCOPED_TRACE("project manager");
        front(w);
        QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
        frmProjectManager* manager = ProjectManagerWindow();
        ASSERT_TRUE(manager && manager->isVisible());
        front(w);
        checkEveryKeyFrom(w, manager->findChild<QListWidget*>(QStringLiteral("List1")));
        if (HasFatalFailure())
            return;
        manager->hide();
    }
    for (const DataFormCase& p : kEveryDataForm) {
        SCOPED_TRACE(p.name);
        PlotForm* form = p.button ? openForm(w, p.button, p.formName)
                                  : openGroundInspection(w, p.formName == gif::kPage2Name);
        ASSERT_NE(form, nullptr) << "the form did not come up";
        front(w);
        checkEveryKeyFrom(w, form->firstField() ? form->firstField() : QApplication::focusWidget());
        if (HasFatalFailure())
            return;
        // The menu the Edit menu offers in a grid too.
        if (const auto grids = form->findChildren<ui::DataGrid*>(); !grids.isEmpty())
            for (ui::DataGrid* grid : grids)
                if (grid->isVisible()) {
                    checkMenusFrom(w, grid->view(), "Shift+F10 in a grid", Qt::Key_F10, Qt::ShiftModifier);
                    break;
                }
        if (HasFatalFailure() || p.formName == gif::kPage2Name)
            return;
        if (p.formName != gif::kPage1Name) {
            QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([form] { return !form->isVisible(); }, QStringLiteral("the form gone")));
        }
    }
}

// Delete Plot and Rename Plot from the Utilities menu of the ground
// inspection form, with the keys on G or V, left by the dialog's Return:
// the reader is told last of the option with the keys ("G"), never of the
// group that holds it, also once the window system hands the main window
// the keys back; and it is the option that says it has the focus.
TEST_F(MenuSpeech, AfterAPlotDialogTheOptionWithTheKeysIsSaidNotItsGroup)
{
    MdiForm& w = startWithProject(databaseWithGroundPlots({"G1"}));
    ASSERT_FALSE(HasFatalFailure());
    auto* page = static_cast<gif::GroundInspectionForm*>(openGroundInspection(w, false));
    ASSERT_NE(page, nullptr);
    front(w);
    ui::OptionSet* gOrV = page->SSDBOptSet1(0);
    ASSERT_EQ(gOrV->accessibleName(), QStringLiteral("G or V"));
    QRadioButton* g = gOrV->focusButton();
    ASSERT_NE(g, nullptr);
    for (QAction* command : {w.mnuDeletePlot(), w.mnuRenamePlot()}) {
        SCOPED_TRACE(command->text().remove(u'&').toStdString());
        gOrV->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        AccessibleEvents heard;
        whenModal<frmProjectEditing>([](frmProjectEditing* dialog) {
            dialog->cmdReturn()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog->cmdReturn(), Qt::Key_Space);
        });
        command->trigger();
        front(w);
        QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(w.windowHandle(), &focusIn);
        QTest::qWait(50);  // what follows it
        ASSERT_EQ(QApplication::focusWidget(), gOrV);
        EXPECT_EQ(heard.lastFocus().object, g) << "last said: " << named(heard.lastFocus().object).toStdString()
                                               << " in " << heard.focusAndActivation().join(u'|').toStdString();
        for (const HeardEvent& e : heard.of(QAccessible::Focus))
            EXPECT_NE(e.object, gOrV) << "the group was said to have the focus";
        std::vector<QAccessibleInterface*> focused;
        saysFocused(application(), focused);
        ASSERT_EQ(focused.size(), 1u);
        EXPECT_EQ(focused.front()->object(), g);
    }
}

}  // namespace
