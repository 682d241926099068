#pragma once
// The habitat grids the wildlife habitat form and page 2 of the ground
// inspection form both show: the evidence of use (SSDBGrid1(1)) and the
// habitat ratings (SSDBGrid1(3)), with the wildlife form's management grid
// (SSDBGrid1(2)). Their columns, the comment buttons with their "Y" flags,
// the rating rules of the ratings grid and the sex drop-down are the same
// wherever they are entered, so they are made here.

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

// The grids of SSDBGrid1, by index.
inline constexpr int kUseGrid = 1;
inline constexpr int kManagementGrid = 2;
inline constexpr int kRatingsGrid = 3;

// The code drop-down SSDBDropDown1(n) as the wildlife form numbers them (0
// the wildlife species, 1 seasons ... 14 decay classes).
using HabitatDropDown = std::function<ui::DropDown*(int index)>;

inline constexpr int kCodeDropDownCount = 15;
// Code drop-down `kind` (as numbered above) named SSDBDropDown1(objectIndex),
// with its columns; the form fills it.
ui::DropDown* MakeCodeDropDown(QObject* parent, int kind, int objectIndex);

// Gives grid `index` its groups and columns, the drop-downs attached.
void AddHabitatColumns(ui::DataGrid& grid, int index, const HabitatDropDown& dropDown, ui::DropDown* sex);

// ddwnSex: the rows empty, "F", "M" and "U".
ui::DropDown* MakeSexDropDown(QObject* parent);

// The ratings grid's rules for an entry that passed its checks: another
// wildlife species empties the row's ratings, food, security and thermal
// hold the suitability between them (6 when one is 6). A refusal is told
// under "Invalid Data Entry" and sets cancel.
void RateHabitatCell(ui::DataGrid& grid, int col, const QVariant& oldValue, bool& cancel);

// A click on a comment button of grid `index`: the notes window on the
// row's comment; false when the column is no comment button.
bool EditHabitatComment(QWidget* form, ui::DataGrid& grid, int index, int col);
// rowLoaded: the comment flags of the row being loaded.
void ShowHabitatCommentFlags(ui::DataGrid& grid, int index);

}  // namespace wildlife
}  // namespace kalto
