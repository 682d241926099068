// The wildlife habitat form's simple woody debris page: a tally of the
// plot's pieces by decay class and diameter class along the sampled part of
// the 30 m transect, each piece's volume computed from its diameter class.
// The pieces are rows of tblCWDList with the species "U" (and transect 1),
// which the woody debris form and its report leave out.
#include "forms/wildlife/WildlifeForm.h"

#include "forms/WoodyTally.h"
#include "platform/ui/DataGrid.h"

#include <QFrame>
#include <QLineEdit>

namespace kalto::wildlife {

void WildlifeForm::buildWoodyDebrisGrid()
{
    auto* grid = new ui::DataGrid(m_pages[WoodyDebrisPage]);
    grid->setObjectName(QStringLiteral("SSDBGrid2"));
    grid->setAccessibleName(QStringLiteral("Simple Coarse Woody Debris"));
    AddTallyColumns(*grid, m_dropDowns[14], m_dropDowns[13]);
    grid->setAllowAddNew(false);  // until it is bound to a plot
    m_woodyGrid = grid;
    addGrid(grid);
    track(connect(grid, &ui::DataGrid::beforeUpdate, this, [this](bool&) { StampTallyRow(*m_woodyGrid, m_gridPlotId); }));
    track(connect(grid, &ui::DataGrid::afterColUpdate, this,
                  [this](int col) { ShowTallyVolume(*m_woodyGrid, col, m_sampledLength->text()); }));
    track(connect(grid, &ui::DataGrid::gotFocus, this, [this] { woodyGridFocused(); }));
}

void WildlifeForm::LoadCWDList()
{
    loadGrid(m_woodyGrid, QStringLiteral("tblCWDList"),
             QStringLiteral(" AND TreeSpp = '%1' ORDER BY PieceNumber, CwdListID").arg(kTallySpecies),
             QStringLiteral("The simple woody debris of the plot could not be shown."));
    // New pieces are numbered on from the highest number of the plot.
    m_pieceNumbers.load(*m_woodyGrid);
}

void WildlifeForm::woodyColumnUpdate(int, bool& cancel)
{
    // A row without a number gets the next one when its first cell is taken.
    if (!m_pieceNumbers.numberCurrentRow(*m_woodyGrid))
        cancel = true;
}

void WildlifeForm::woodyGridFocused()
{
    if (isVisible() && m_sampledLength->text().isEmpty())
        AskForTallyLength(*m_sampledLength, QStringLiteral("Wildlife Habitat Form"));
}

void WildlifeForm::recalculateVolumes()
{
    if (commitPendingEntry())
        RecalculateTallyVolumes(*m_woodyGrid, *m_sampledLength, 0, [this] { LoadCWDList(); });
}

}  // namespace kalto::wildlife
