#pragma once
// A woody debris tally: pieces of tblCWDList counted by decay class and
// diameter class along the sampled part of a transect, each piece's volume
// worked out from its diameter class and the sampled length. The wildlife
// habitat form and page 2 of the ground inspection form keep one alike.

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace kalto {

namespace ui {
class DataGrid;
class DropDown;
}  // namespace ui

// New tallied pieces lie on transect 1 under the species "U".
inline const QString kTallySpecies = QStringLiteral("U");
inline constexpr int kTallyTransect = 1;

// The hidden PlotID, TransectNum and TreeSpp, then "Piece Number", "Decay
// Class", "Diameter Class" and "Volume (m3/ha)".
void AddTallyColumns(ui::DataGrid& grid, ui::DropDown* decay, ui::DropDown* diameter);

// The sampled length a volume is worked out with: a number that is not 0.
std::optional<double> TallyLength(const QString& text);

// afterColUpdate: a diameter class just taken gives the piece its volume;
// without a usable length the volume stays as it was.
void ShowTallyVolume(ui::DataGrid& grid, int col, const QString& lengthText);

// beforeUpdate: the row belongs to the plot (when there is one), and a
// piece without transect or species is the tally's.
void StampTallyRow(ui::DataGrid& grid, qint64 plotId);

// The grid got the focus while no length is given: says so under `title`
// and sends the focus to the length box.
void AskForTallyLength(QLineEdit& lengthBox, const QString& title);

// "&Recalcuate all volumes": every piece with a diameter class gets its
// volume anew, in one transaction. Without a usable length it says why and
// sends the focus to the box, its message with `messageIcon` (0 for none).
// When a row is refused nothing is kept and `reload` shows the grid's stored
// rows again.
void RecalculateTallyVolumes(ui::DataGrid& grid, QLineEdit& lengthBox, int messageIcon, const std::function<void()>& reload);

}  // namespace kalto
