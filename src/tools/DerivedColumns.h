#pragma once
// The derived columns of the site and soil grids: composed anew when one of
// their parts is edited in the top grid, and put into the same row.

#include <QString>

namespace kalto::ui {
class DataGrid;
}

namespace kalto::tools {

class frmTable;

// Zone, subzone, "/", site series.
QString QelUnit(const QString& zone, const QString& subZone, const QString& siteSeries);
// Site series symbol, both modifiers and the structural stage.
QString MapUnit(const QString& symbol, const QString& modifier1, const QString& modifier2, const QString& stage);

// The after-column-update work of each grid (the edited column by position).
void DeriveSiteUnits(frmTable& tool, ui::DataGrid& grid, int col);
// The terrain strings as the terrain builder composes them from its parts
// (those the grid does not show as the plot stores them).
void DeriveTerrainStrings(frmTable& tool, ui::DataGrid& grid, int col);
// The woody debris plot rows: the total observed line length as the woody
// debris form works it out.
void DeriveObservedLineLength(frmTable& tool, ui::DataGrid& grid, int col);
void DeriveCoarseFragmentTotal(frmTable& tool, ui::DataGrid& grid, int col);

}  // namespace kalto::tools
