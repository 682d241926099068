#pragma once
// frmCoarseWoody, the coarse woody debris form: the woody debris survey of
// the current full plot (the current row of gFullPlots) on the data-entry
// frame. Its top band holds the surveyor, the survey date, the total
// observed length of the two transects and the plot number; below it one
// frame per transect with its observed and nominal lengths, its azimuth and
// the grid of the pieces crossing its line; under the second transect's
// pieces the grid of the plot's debris piles; at the bottom the frame's
// buttons and "&Report", which shows the plot's woody debris volume table.
//
// The piece grids list the plot's tblCWDList rows of their transect, except
// the pieces the wildlife form tallies under the species "U"; the pile grid
// lists its tblCWDPile rows. The form numbers new pieces across both
// transects, and new piles, from the plot's highest numbers.
//
// The total observed length is kept from the two observed lengths, and is
// written only when one of them is changed here: the wildlife form edits the
// same column as its sampled length.
//
// Other windows call ReadGlobalRec, LoadCoarseWoody and LoadCWDPile (the
// paste of a copied form).

#include "forms/PlotForm.h"
#include "forms/RowNumbering.h"

#include <array>
#include <optional>

class QGroupBox;
class QLabel;

namespace kalto {

namespace ui {
class DataGrid;
class DateBox;
class DropDown;
}  // namespace ui

namespace trees {

inline const QString kCoarseWoodyFormName = QStringLiteral("frmCoarseWoody");
inline constexpr int kCoarseWoodyFormWidth = 11700;   // twips
inline constexpr int kCoarseWoodyFormHeight = 7620;   // twips

class CoarseWoodyForm : public PlotForm {
    Q_OBJECT
public:
    CoarseWoodyForm();
    ~CoarseWoodyForm() override;

    // Binds the two piece grids to the plot shown and takes the piece
    // counter from their highest numbers. A grid that cannot be read is
    // emptied, and the user told.
    void LoadCoarseWoody();
    // The same for the pile grid and its counter.
    void LoadCWDPile();

    // "&Report": the volume table of the plot shown, in place of the form.
    void showReport();

    // The controls.
    QLineEdit* Text1(int index) const;  // 1 and 3 to 9
    ui::DateBox* MaskEdBox1() const { return m_date; }
    QLineEdit* txtPlotNum() const { return m_plotNumber; }
    QGroupBox* fraMiddleLeft() const { return m_frames[0]; }
    QGroupBox* fraMiddleRight() const { return m_frames[1]; }
    ui::DataGrid* grid(int index) const;  // 0 transect 1, 1 transect 2
    ui::DataGrid* SSDBGrid1() const { return m_piles; }
    ui::DropDown* ddwnWildCode() const { return m_ddwnSpecies; }
    ui::DropDown* ddwn() const { return m_ddwnDecay; }
    ui::DropDown* ddwnInterial() const { return m_ddwnInterSpace; }
    QPushButton* cmdReport() const { return m_cmdReport; }
    QLabel* Label1() const { return lblLoading(); }
    qint64 lastPieceNumber() const { return m_pieceNumbers.last(); }
    qint64 lastPileNumber() const { return m_pileNumbers.last(); }

protected:
    void readOwnFields(bool hasRow) override;
    void entrySaved(QWidget* control) override;
    void loadChildGrids(qint64 plotId) override;
    void gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel) override;
    QString findDefault() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTopBand();
    void buildTransect(int index);
    void buildPiles();
    void buildButtons();
    void placeControls();

    qint64 plotShown() const;
    std::optional<db::DbError> bindTransects(qint64 plot);
    std::optional<db::DbError> bindPiles(qint64 plot);
    void showNominalLength(QLineEdit* box);
    void showObservedLength(QLineEdit* box);
    void recomputeTotal();
    void pieceRowUpdate(int index, bool& cancel);
    void pileRowUpdate(bool& cancel);

    std::array<QLineEdit*, 10> m_text1{};
    ui::DateBox* m_date = nullptr;
    QLineEdit* m_plotNumber = nullptr;
    std::array<QGroupBox*, 2> m_frames{};
    std::array<ui::DataGrid*, 2> m_grids{};
    ui::DataGrid* m_piles = nullptr;
    ui::DropDown* m_ddwnSpecies = nullptr;
    ui::DropDown* m_ddwnDecay = nullptr;
    ui::DropDown* m_ddwnInterSpace = nullptr;
    QPushButton* m_cmdReport = nullptr;
    std::vector<QLabel*> m_captions;  // the top band's and each frame's labels, placed by placeControls

    RowNumbering m_pieceNumbers{QStringLiteral("PieceNumber"), QStringLiteral("piece")};
    RowNumbering m_pileNumbers{QStringLiteral("PileNumber"), QStringLiteral("pile")};
};

// Makes OpenPlotForm("frmCoarseWoody") open this form.
void RegisterCoarseWoodyForm();
// The form while it exists.
CoarseWoodyForm* LoadedCoarseWoodyForm();

}  // namespace trees
}  // namespace kalto
