#pragma once
// The grid mechanics that the tree forms share: a grid's columns made from
// a table (caption groups over the column captions, widths that fit the
// captions, number formats, hidden and locked columns, check boxes, the
// code drop-downs attached), the drop-downs made from a table, the numbers
// of a grid row read as the computations take them, and the height
// computation applied to the current row.

#include "forms/trees/TreeComputations.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class QObject;

namespace kalto::ui {
class DataGrid;
class DropDown;
class GridColumn;
}  // namespace kalto::ui

namespace kalto::trees {

enum class CellKind { Whole, Decimal, Code, Text, YesNo };

// One column of a tree grid.
struct TreeColumn {
    const char* group;    // the caption group standing over it
    const char* caption;  // its own caption; "" when the group names it alone
    const char* field;    // the bound field, also the column's name
    CellKind kind;
    int width;            // twips at least; widened to fit the captions
    const char* format = "";  // "##0.000": the digits shown
    bool hidden = false;
    bool locked = false;
    int dropDown = -1;    // the index of the drop-down ddwn(i) attached; -1 none
};

// One code drop-down: ddwn(index). Filled from a code list at every
// activation after its blank first row, or holding fixed rows.
struct TreeDropDown {
    int index;
    QStringList captions;
    const QStringList* list = nullptr;  // nullptr: the fixed rows
    QString blankRow;                   // TAB-separated; the list's first row
    QStringList fixedRows;
};

// The drop-downs of the table, made as children of owner and named ddwn(i).
std::map<int, ui::DropDown*> MakeDropDowns(QObject* owner, const std::vector<TreeDropDown>& table);

// Gives the grid the columns of the table under their caption groups, with
// the drop-downs attached.
void AddTreeColumns(ui::DataGrid& grid, const std::vector<TreeColumn>& table,
                    const std::map<int, ui::DropDown*>& dropDowns);

// A cell of the current row as a number: nullopt when it holds text that is
// no number; an empty cell (never entered, or emptied) reads as 0.
std::optional<double> CellNumber(const ui::GridColumn* column);
// The same with anything that is no number read as 0.
double CellOrZero(const ui::GridColumn* column);
// Whether the current row's cell holds nothing.
bool CellEmpty(const ui::GridColumn* column);

// Recomputes the derived height cells of the current row after the column
// `field` was edited (RecomputeHeights), reading the cells of the row and
// writing what changed into it; the row is written with them.
void ApplyHeights(ui::DataGrid& grid, const QString& field);

// A wildlife tree's length after the column `field` was edited: when it is
// one of the readings (TopPercent, BottomPercent, BottomPosition,
// SlopeDistance), empty readings become 0 and TreeLength is worked out
// when the top, bottom and position are numbers.
void ApplyTreeLength(ui::DataGrid& grid, const QString& field);

}  // namespace kalto::trees
