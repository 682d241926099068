#pragma once
// Menus popped up over a window rather than from a menu bar (a right
// click's menu): asked for by keyboard, and found on the accessibility bus.
//
// On the accessibility bus a menu of the menu bar is reached through its
// title; a popped-up one names the application as its parent, which leaves
// pop-ups out of its children, so no screen reader could find it. Once
// exposeContextMenus is called, the application lists each such menu among
// its windows for as long as it is up, with the roles and names of any menu;
// and so each open drop-down list (see ListAccess.h).

class QMenu;

namespace kalto::ui {

// Idempotent; call before the first popped-up menu. The drop-down lists call
// it themselves.
void exposeContextMenus();

// A menu opened by the keys is on its first item that can be chosen, as
// the bar's menus are when opened by their access keys: a screen reader
// says the menu and that item, and Down goes on from it.
void highlightFirstItem(QMenu* menu);

// Shift+F10 asks the control that has the focus for its menu, as the Menu
// key does (a laptop has none): the control's own menu, or the one of the
// first window part above it that offers one (a data form's Edit menu).
// Idempotent.
void openContextMenusByKeyboard();

}  // namespace kalto::ui
