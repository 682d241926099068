#pragma once
// The columns and rules of the wildlife grids: the evidence of use, the
// management recommendations and the habitat ratings of a plot. The wildlife
// habitat form shows all three; the ground inspection form's second page
// shows the ratings and the evidence of use with the same columns and rules,
// its own drop-downs attached.
//
// A form adds the columns with AddHabitatColumns, then calls from its grid
// handlers: CheckHabitatRatingEntry (before a cell of the ratings grid is
// taken), EditHabitatComment (a button cell) and ShowHabitatCommentFlags
// (a row loaded). The list check of the drop-downs and the shared cell
// check stay with the form's frame.

#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

namespace kalto {

namespace ui {
class DataGrid;
class DropDown;
}  // namespace ui

namespace wildlife {

enum class HabitatGrid { Use, Management, Ratings };

// The drop-down for each code column, by its number on the wildlife habitat
// form (SSDBDropDown1(n): 0 the wildlife species, 1 seasons, 2 habitat uses,
// 3 ratings, 4 habitat features, 5 impacts, 6 confidence levels, 7
// activities, 8 descriptors, 9 life stages, 10 prime life requisites, 11
// management techniques, 12 feasibilities), and the sex drop-down. A column
// whose drop-down comes back nullptr takes free text.
struct HabitatDropDowns {
    std::function<ui::DropDown*(int number)> codes;
    ui::DropDown* sex = nullptr;
};

// The drop-downs above, 0 to 14 (13 the woody debris diameter classes, 14
// their decay classes): drop-down `number` with its columns, named
// SSDBDropDown1(objectIndex); the form fills it.
inline constexpr int kHabitatDropDownCount = 15;
ui::DropDown* MakeHabitatDropDown(QObject* parent, int number, int objectIndex);
// ddwnSex: the rows empty, "F", "M" and "U".
ui::DropDown* MakeSexDropDown(QObject* parent);

// The table each grid edits, and its key (the order of its rows).
QString HabitatTable(HabitatGrid kind);
QString HabitatKey(HabitatGrid kind);

// Adds the grid's group headers and its columns, in the order the tables
// are drawn: PlotID hidden first, the species 1000 twips wide, comments in
// hidden columns behind their button columns.
void AddHabitatColumns(ui::DataGrid* grid, HabitatGrid kind, const HabitatDropDowns& dropDowns);

// Before an entry in column `col` of the ratings grid is taken (the column
// holds the entry, `oldValue` the cell before): another wildlife species
// empties the row's ratings, food, security and thermal in context are held
// to 1 to 6 and a 6 makes the suitability 6, the suitability to lie between
// them. A refused entry is told under "Invalid Data Entry" and sets cancel.
void CheckHabitatRatingEntry(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel);

// A button cell in column `col`: the notes window on the comment behind it
// (none for a column without one).
void EditHabitatComment(QWidget* form, ui::DataGrid* grid, HabitatGrid kind, int col);
// A row loaded: its button cells read "Y" where it has comments.
void ShowHabitatCommentFlags(ui::DataGrid* grid, HabitatGrid kind);

}  // namespace wildlife
}  // namespace kalto
