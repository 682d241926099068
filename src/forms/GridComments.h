#pragma once
// A grid's comments kept in a hidden column of each row: a button column
// opens the row's comment in the notes window, and a flag column reads "Y"
// while the row has one.

#include <QString>

class QWidget;

namespace kalto {

namespace ui {
class DataGrid;
}

// The notes window on the current row's comment field for `form`. A new row
// still being typed is written first, so that its comment goes with a row of
// the table; when that write is refused nothing opens and false comes back.
// Afterwards the flag column reads "Y" when the comment is not empty, else
// nothing; the row is written when the user leaves it.
bool EditGridComment(QWidget* form, ui::DataGrid* grid, const QString& field, const QString& flagColumn);

// For rowLoaded: the flag column of the row being loaded reads "Y" when the
// row's comment is not empty.
void ShowGridCommentFlag(ui::DataGrid* grid, const QString& field, const QString& flagColumn);

}  // namespace kalto
