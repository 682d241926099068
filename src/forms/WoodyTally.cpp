#include "forms/WoodyTally.h"

#include "forms/trees/WoodyDebrisVolume.h"
#include "platform/db/DbError.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QLineEdit>

namespace kalto {

namespace {

const QString kRecalculationTitle = QStringLiteral("Volume Recalculation");

std::optional<double> volumeOf(const QString& diameterText, double length)
{
    // A piece without a diameter class has no volume to compute.
    const std::optional<double> d = ui::readTypedNumber(diameterText);
    const std::optional<double> volume = d ? trees::TalliedPieceVolume(*d, length) : std::nullopt;
    // The volume column holds single precision: the piece keeps the seven
    // significant digits such a column holds, and shows them.
    return volume ? std::optional<double>(QString::number(*volume, 'g', 7).toDouble()) : std::nullopt;
}

}  // namespace

void AddTallyColumns(ui::DataGrid& grid, ui::DropDown* decay, ui::DropDown* diameter)
{
    for (const char* hidden : {"PlotID", "TransectNum", "TreeSpp"})
        grid.addColumn(QString::fromLatin1(hidden))->setVisible(false);
    grid.addColumn(QStringLiteral("PieceNumber"), QStringLiteral("Piece Number"))->setWidth(1300);
    ui::GridColumn* decayColumn = grid.addColumn(QStringLiteral("DecayClass"), QStringLiteral("Decay Class"));
    decayColumn->setDropDown(decay);
    decayColumn->setWidth(1300);
    ui::GridColumn* diameterColumn = grid.addColumn(QStringLiteral("Diameter"), QStringLiteral("Diameter Class"));
    diameterColumn->setDropDown(diameter);
    diameterColumn->setWidth(1400);
    grid.addColumn(QStringLiteral("Volume"), QStringLiteral("Volume (m3/ha)"))->setWidth(1600);
}

std::optional<double> TallyLength(const QString& text)
{
    const std::optional<double> length = ui::readTypedNumber(text);
    if (!length || static_cast<float>(*length) == 0.0f)
        return std::nullopt;
    return length;
}

void ShowTallyVolume(ui::DataGrid& grid, int col, const QString& lengthText)
{
    ui::GridColumn* diameter = grid.column(QStringLiteral("Diameter"));
    if (!diameter || col != diameter->index())
        return;
    const std::optional<double> length = TallyLength(lengthText);
    if (!length)
        return;  // the volume stays as it was
    const std::optional<double> volume = volumeOf(diameter->text(), *length);
    grid.column(QStringLiteral("Volume"))->setValue(volume ? QVariant(*volume) : QVariant());
}

void StampTallyRow(ui::DataGrid& grid, qint64 plotId)
{
    if (plotId != 0)
        grid.column(QStringLiteral("PlotID"))->setValue(plotId);
    if (ui::GridColumn* transect = grid.column(QStringLiteral("TransectNum")); transect->text().isEmpty())
        transect->setValue(kTallyTransect);
    if (ui::GridColumn* species = grid.column(QStringLiteral("TreeSpp")); species->text().isEmpty())
        species->setValue(kTallySpecies);
}

void AskForTallyLength(QLineEdit& lengthBox, const QString& title)
{
    ui::MsgBox(QStringLiteral("Please enter a Sampled transect before continuing."), ui::vbOKOnly, title);
    lengthBox.setFocus(Qt::OtherFocusReason);
}

void RecalculateTallyVolumes(ui::DataGrid& grid, QLineEdit& lengthBox, int messageIcon, const std::function<void()>& reload)
{
    const std::optional<double> typed = ui::readTypedNumber(lengthBox.text());
    const std::optional<double> length = TallyLength(lengthBox.text());
    if (!length) {
        ui::MsgBox(typed ? QStringLiteral("Cannot divide by 0.")
                         : QStringLiteral("The total line of length observed is required for recalculation."),
                   ui::vbOKOnly | messageIcon, kRecalculationTitle);
        lengthBox.setFocus(Qt::OtherFocusReason);
        return;
    }
    const int rows = grid.rows();
    if (rows == 0 || !gUserDatabase)
        return;
    ui::BusyCursor busy;
    bool written = true;
    try {
        // Every piece or none: a row the database refuses undoes the rest.
        db::Transaction transaction(*gUserDatabase);
        ui::GridColumn* diameter = grid.column(QStringLiteral("Diameter"));
        ui::GridColumn* volume = grid.column(QStringLiteral("Volume"));
        for (int row = 0; row < rows && written; ++row) {
            written = grid.setRow(row);
            if (const std::optional<double> v = written ? volumeOf(diameter->text(), *length) : std::nullopt)
                volume->setValue(*v);
        }
        if (written)
            written = grid.updateRow();
        if (written)
            transaction.commit();
    } catch (const db::DbError& e) {
        written = false;
        ui::ShowDbError(e, QStringLiteral("The volumes could not be recalculated."));
    }
    // Undone, the grid shows again what is stored.
    if (!written) {
        grid.cancelUpdate();
        reload();
    }
    if (grid.rows() > 0)
        grid.moveFirst();
}

}  // namespace kalto
