// The Edit menu that a right click on a data form pops up, as a screen
// reader finds it: from the application down, by role and name, as the
// menus of the menu bar are found.
#include "copy_paste_fixture.h"

#include "forms/PlotForm.h"
#include "platform/ui/DataGrid.h"
#include "support/AccessibleTree.h"
#include "support/QtPrinters.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

// "role name" of each child, "(off)" after one that is disabled.
QStringList items(QAccessibleInterface* menu)
{
    QStringList all;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        all << QStringLiteral("%1 %2%3")
                   .arg(int(item->role()))
                   .arg(item->text(QAccessible::Name), item->state().disabled ? QStringLiteral(" (off)") : QString());
    }
    return all;
}

class EditMenuAccess : public CopyPasteTest {};

TEST_F(EditMenuAccess, ThePoppedUpEditMenuIsFoundByRoleAndNameAsTheMenuBarsMenusAre)
{
    setPlot("S1", "Elevation", 120);
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    ASSERT_NE(site, nullptr);
    // The File menu of the menu bar, as a screen reader reaches it.
    QAccessibleInterface* fileTitle = byRoleAndName(application(), QAccessible::MenuItem, "File");
    ASSERT_NE(fileTitle, nullptr);
    ASSERT_EQ(fileTitle->childCount(), 1);
    const QAccessible::Role menuRole = fileTitle->child(0)->role();
    EXPECT_EQ(menuRole, QAccessible::PopupMenu);

    EXPECT_EQ(byRoleAndName(application(), menuRole, "Edit"), nullptr) << "not up yet";
    const QPoint at(4, site->height() - 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, site->mapToGlobal(at));
    QApplication::sendEvent(site, &event);
    QMenu* edit = w->mnuEdit();
    ASSERT_TRUE(edit->isVisible());

    QAccessibleInterface* menu = byRoleAndName(application(), menuRole, "Edit");
    ASSERT_NE(menu, nullptr) << "the popped-up Edit menu is reached from the application";
    EXPECT_EQ(menu->object(), edit);
    const QString item = QString::number(int(QAccessible::MenuItem));
    EXPECT_EQ(items(menu), QStringList({item + " Copy Form", item + " Paste Form (off)"}));
    // Each step up leads back the way down came.
    for (QAccessibleInterface* i = menu->child(0); i && i->parent(); i = i->parent())
        EXPECT_GE(i->parent()->indexOfChild(i), 0) << i->text(QAccessible::Name).toStdString();

    // Its item does what a click does.
    QAccessibleInterface* copy = byRoleAndName(menu, QAccessible::MenuItem, "Copy Form");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->actionInterface(), nullptr);
    copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitFor([&] { return window() && window()->isVisible(); }, "the paste window after Copy Form"));
    EXPECT_EQ(listed(), QStringList{"Elevation|Elevation|120"});

    edit->hide();
    EXPECT_EQ(byRoleAndName(application(), menuRole, "Edit"), nullptr) << "gone with the menu";
}


// Shift+F10 (laptops have no Menu key) asks for the menu as the Menu key
// does, on every data form: where the keys are when the form opens and in
// each of its grids, it gives what a right click there gives, and every
// grid offers the Edit menu.
TEST_F(EditMenuAccess, ShiftF10OpensTheEditMenuOnEveryFormAndInItsGrids)
{
    setPlot("GA", "GroundVisual", "0");  // page 2 opens only on a plot marked G or V
    PlotForm* page1 = nullptr;
    struct Case {
        const char* form;
        std::function<PlotForm*()> open;
    };
    const Case cases[] = {
        {"frmSite1", [&] { return open(w->cmdSite(), "frmSite1"); }},
        {"frmSoil", [&] { return open(w->cmdSoil(), "frmSoil"); }},
        {"frmVeg1", [&] { return open(w->cmdVeg(), "frmVeg1"); }},
        {"frmMensuration", [&] { return open(w->cmdMensuration(), "frmMensuration"); }},
        {"frmTreeAttributes", [&] { return open(w->cmdTreeAttributes(), "frmTreeAttributes"); }},
        {"frmCoarseWoody", [&] { return open(w->cmdCWD(), "frmCoarseWoody"); }},
        {"frmWild1998", [&] { return open(w->cmdWildlifeHabitat(), "frmWild1998"); }},
        {"frmORLANTI", [&] { return page1 = openGroundInspection(); }},
        {"frmOrlanti2", [&] { return openPage2(page1); }},
    };
    QMenu* edit = w->mnuEdit();
    // Whether the Edit menu came up; it is put away again.
    const auto editMenuUp = [&] {
        const bool up = edit->isVisible() && byRoleAndName(application(), QAccessible::PopupMenu, "Edit");
        edit->hide();
        return up;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        PlotForm* form = c.open();
        ASSERT_NE(form, nullptr);
        struct Target {
            QWidget* control;
            bool grid;
        };
        activate(form);
        std::vector<Target> targets;
        if (QWidget* focus = QApplication::focusWidget(); focus && form->isAncestorOf(focus))
            targets.push_back({focus, false});
        for (ui::DataGrid* grid : form->findChildren<ui::DataGrid*>())
            if (grid->isVisible())
                targets.push_back({grid->view(), true});
        int offered = 0;
        for (const Target& t : targets) {
            const std::string where = (t.grid ? t.control->parentWidget() : t.control)->objectName().toStdString();
            t.control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(t.control->hasFocus()) << where;
            QTest::keyClick(t.control, Qt::Key_F10, Qt::ShiftModifier);
            const bool byKey = editMenuUp();
            const QPoint at = t.control->rect().center();
            QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, t.control->mapToGlobal(at));
            QApplication::sendEvent(t.control, &rightClick);
            const bool byMouse = editMenuUp();
            EXPECT_EQ(byKey, byMouse) << "Shift+F10 and a right click in " << where;
            if (t.grid) {
                EXPECT_TRUE(byKey) << "Shift+F10 in the grid " << where;
            }
            offered += byKey;
        }
        EXPECT_GT(offered, 0) << "Shift+F10 brings the Edit menu up somewhere on the form";
    }
}

}  // namespace
