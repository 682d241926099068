#pragma once
// Menus popped up over a window rather than from a menu bar (a right
// click's menu) on the accessibility bus. A menu of the menu bar is reached
// through its title; a popped-up one names the application as its parent,
// which leaves pop-ups out of its children, so no screen reader could find
// it. Once this is called, the application lists each such menu among its
// windows for as long as it is up, with the roles and names of any menu.

namespace kalto::ui {

// Idempotent; call before the first popped-up menu.
void exposeContextMenus();

}  // namespace kalto::ui
