#pragma once
// The real coarse woody debris form on the frame's fixture: a project of 12
// plots (P01 to P11 and O'Hara) in a fresh user database, the system code
// lists, the form's validation switch ON, the main window and a stand-in
// for the validation tool.

#include "forms/frame_test_form.h"
#include "forms/trees/CoarseWoodyForm.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace kalto::test {

class CoarseWoodyTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens frmCoarseWoody as a switch button does and lets its lists fill.
    trees::CoarseWoodyForm* openCwd();
    // Clicks "&>" until the form shows the plot.
    bool showPlot(const QString& plotNumber);
    // Types each cell of the grid's new-row line with Tab after it, then
    // leaves the grid for the surveyor box, which saves the row.
    void typeNewRow(ui::DataGrid* grid, const std::vector<std::pair<int, QString>>& cells);

    // The database.
    void addPiece(const QString& plotNumber, int transect, const QVariant& species, const QVariant& diameter,
                  const QVariant& decay, const QVariant& angle, const QVariant& number);
    void addPile(const QString& plotNumber, const QVariant& number);
    // A plot's pieces in the order stored: "transect/number species diameter decay angle".
    QStringList pieces(const QString& plotNumber);
    // A plot's piles in the order stored: "number length space".
    QStringList piles(const QString& plotNumber);
    // A grid's rows as shown, the visible cells joined by blanks.
    static QStringList shownRows(const ui::DataGrid* grid);

    trees::CoarseWoodyForm* cwd = nullptr;
};

// The columns of a piece grid and of the pile grid.
enum PieceCol { Species = 2, Diameter = 3, Decay = 4, Tilt = 5, PieceLength = 6, EndHeight = 7, GroundAngle = 8 };
enum PileCol { PileNumber = 1, PileLength = 2, PileWidth = 3, PileHeight = 4, PileDiameter = 5, InterSpace = 6 };

}  // namespace kalto::test
