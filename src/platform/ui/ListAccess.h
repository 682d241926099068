#pragma once

// The open drop-down lists on the accessibility bus, as a screen reader
// reads and uses them.
//
// A list opens in a popup window, and popups are no children of the
// application on the bus, so nothing of an open list would be found. While
// a list is open it is listed among the application's windows (a window
// named as the control that opened it, which the control names as the one it
// controls); inside it a table: the column captions, and each row's cells
// with their texts, the current row selected. Moving the current row with the
// keys announces the row's first shown cell as the focus; a cell's press
// action picks its row as a click does, and its focus action makes the row
// current. Columns the list hides are left out, as on the screen.
//
// The data combo is a combo box on the bus, its text the value, its show
// menu action opening and closing its list.

#include <QAccessible>

class QTableView;

namespace kalto::ui {

// Idempotent; the lists and combos call it before their first part is made.
void exposeListsToAccessibility();

// Says on the bus that `row` of an open list became the current row (Focus)
// or was selected or left (SelectionAdd, SelectionRemove).
void announceListRow(QTableView* view, QAccessible::Event event, int row);

}  // namespace kalto::ui
