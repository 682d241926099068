// The wildlife habitat form's simple woody debris page: a tally of the
// plot's pieces by decay class and diameter class along the sampled part of
// the 30 m transect, each piece's volume computed from its diameter class.
// The pieces are rows of tblCWDList with the species "U" (and transect 1),
// which the woody debris form and its report leave out.
#include "forms/wildlife/WildlifeForm.h"

#include "forms/trees/WoodyDebrisVolume.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QFrame>
#include <QLineEdit>

namespace kalto::wildlife {

namespace {

const QString kTallySpecies = QStringLiteral("U");
constexpr int kTallyTransect = 1;
const QString kRecalculationTitle = QStringLiteral("Volume Recalculation");

}  // namespace

void WildlifeForm::buildWoodyDebrisGrid()
{
    auto* grid = new ui::DataGrid(m_pages[WoodyDebrisPage]);
    grid->setObjectName(QStringLiteral("SSDBGrid2"));
    grid->setAccessibleName(QStringLiteral("Simple Coarse Woody Debris"));
    for (const char* hidden : {"PlotID", "TransectNum", "TreeSpp"})
        grid->addColumn(QString::fromLatin1(hidden))->setVisible(false);
    grid->addColumn(QStringLiteral("PieceNumber"), QStringLiteral("Piece Number"))->setWidth(1300);
    ui::GridColumn* decay = grid->addColumn(QStringLiteral("DecayClass"), QStringLiteral("Decay Class"));
    decay->setDropDown(m_dropDowns[14]);
    decay->setWidth(1300);
    ui::GridColumn* diameter = grid->addColumn(QStringLiteral("Diameter"), QStringLiteral("Diameter Class"));
    diameter->setDropDown(m_dropDowns[13]);
    diameter->setWidth(1400);
    grid->addColumn(QStringLiteral("Volume"), QStringLiteral("Volume (m3/ha)"))->setWidth(1600);
    grid->setAllowAddNew(false);  // until it is bound to a plot
    m_woodyGrid = grid;
    addGrid(grid);
    track(connect(grid, &ui::DataGrid::beforeUpdate, this, [this](bool&) { woodyRowUpdate(); }));
    track(connect(grid, &ui::DataGrid::afterColUpdate, this, [this](int col) { woodyCellUpdated(col); }));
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

std::optional<double> WildlifeForm::sampledLength() const
{
    const std::optional<double> length = ui::readTypedNumber(m_sampledLength->text());
    if (!length || static_cast<float>(*length) == 0.0f)
        return std::nullopt;
    return length;
}

void WildlifeForm::woodyColumnUpdate(int, bool& cancel)
{
    // A row without a number gets the next one when its first cell is taken.
    if (!m_pieceNumbers.numberCurrentRow(*m_woodyGrid))
        cancel = true;
}

void WildlifeForm::woodyCellUpdated(int col)
{
    ui::GridColumn* diameter = m_woodyGrid->column(QStringLiteral("Diameter"));
    if (col != diameter->index())
        return;
    const std::optional<double> length = sampledLength();
    if (!length)
        return;  // the volume stays as it was
    const std::optional<double> d = ui::readTypedNumber(diameter->text());
    const std::optional<double> volume = d ? trees::TalliedPieceVolume(*d, *length) : std::nullopt;
    m_woodyGrid->column(QStringLiteral("Volume"))->setValue(volume ? QVariant(*volume) : QVariant());
}

void WildlifeForm::woodyRowUpdate()
{
    ui::DataGrid* grid = m_woodyGrid;
    if (m_gridPlotId != 0)
        grid->column(QStringLiteral("PlotID"))->setValue(m_gridPlotId);
    // Unmarked rows are the tally's: transect 1, species "U".
    if (ui::GridColumn* transect = grid->column(QStringLiteral("TransectNum")); transect->text().isEmpty())
        transect->setValue(kTallyTransect);
    if (ui::GridColumn* species = grid->column(QStringLiteral("TreeSpp")); species->text().isEmpty())
        species->setValue(kTallySpecies);
}

void WildlifeForm::woodyGridFocused()
{
    if (!isVisible() || !m_sampledLength->text().isEmpty())
        return;
    ui::MsgBox(QStringLiteral("Please enter a Sampled transect before continuing."), ui::vbOKOnly,
               QStringLiteral("Wildlife Habitat Form"));
    m_sampledLength->setFocus(Qt::OtherFocusReason);
}

void WildlifeForm::recalculateVolumes()
{
    if (!commitPendingEntry())
        return;
    const std::optional<double> length = ui::readTypedNumber(m_sampledLength->text());
    if (!length || static_cast<float>(*length) == 0.0f) {
        ui::MsgBox(length ? QStringLiteral("Cannot divide by 0.")
                          : QStringLiteral("The total line of length observed is required for recalculation."),
                   ui::vbOKOnly, kRecalculationTitle);
        m_sampledLength->setFocus(Qt::OtherFocusReason);
        return;
    }
    ui::DataGrid* grid = m_woodyGrid;
    const int rows = grid->rows();
    if (rows == 0 || !gUserDatabase)
        return;
    ui::BusyCursor busy;
    bool written = true;
    try {
        // Every piece or none: a row the database refuses undoes the rest.
        db::Transaction transaction(*gUserDatabase);
        ui::GridColumn* diameter = grid->column(QStringLiteral("Diameter"));
        ui::GridColumn* volume = grid->column(QStringLiteral("Volume"));
        for (int row = 0; row < rows && written; ++row) {
            written = grid->setRow(row);
            // A piece without a diameter class has no volume to compute.
            if (const std::optional<double> d = written ? ui::readTypedNumber(diameter->text()) : std::nullopt)
                if (const std::optional<double> v = trees::TalliedPieceVolume(*d, *length))
                    volume->setValue(*v);
        }
        if (written)
            written = grid->updateRow();
        if (written)
            transaction.commit();
    } catch (const db::DbError& e) {
        written = false;
        ui::ShowDbError(e, QStringLiteral("The volumes could not be recalculated."));
    }
    // Undone, the grid shows again what is stored.
    if (!written) {
        grid->cancelUpdate();
        LoadCWDList();
    }
}

}  // namespace kalto::wildlife
