#pragma once
// frmWild1998, the Wildlife Habitat Assessment of the current full plot (the
// current row of gFullPlots) on the data-entry frame. A header holds the
// surveyor, the date and the two non-habitat features; below it one of five
// pages, chosen with the option buttons of "Select Option":
//   "WHA"                           the habitat ratings grid SSDBGrid1(3)
//   "Evidence of Use"               the evidence-of-use grid SSDBGrid1(1)
//   "Management"                    the management grid SSDBGrid1(2)
//   "Tree Attributes for Wildlife"  the nine wildlife-tree summary boxes
//   "Simple Coarse Woody Debris"    the sampled length and the piece grid SSDBGrid2
// and the frame's buttons in the bottom bar. Every activation shows the
// "WHA" page again and refills the nineteen code lists on two ticks.
//
// The three SSDBGrid1 grids share their handlers: list checks of their
// drop-downs, the shared cell check, the plot key of new rows, comment
// buttons with "Y" flags; the ratings grid adds the rating rules. Their
// columns and rules are in HabitatGrids.h, which the ground inspection form
// shares. The simple woody debris pieces are rows of
// tblCWDList with the species "U", which the woody debris form leaves out.
//
// Other windows call ReadGlobalRec and the four loaders (the paste of a
// copied form), and read lblValidation, lblCopy and cmdPaste.

#include "forms/PlotForm.h"
#include "forms/RowNumbering.h"

#include <QStringList>

#include <array>
#include <map>

class QFrame;
class QGroupBox;
class QRadioButton;

namespace kalto {

namespace ui {
class DataCombo;
class DataGrid;
class DateBox;
class DropDown;
}  // namespace ui

namespace wildlife {

inline const QString kWildlifeFormName = QStringLiteral("frmWild1998");

// The pages, numbered as their option buttons and frames.
enum Page { TreeAttributesPage = 0, WoodyDebrisPage = 1, RatingsPage = 2, UsePage = 3, ManagementPage = 4 };
inline constexpr int kPageCount = 5;

// The grids of SSDBGrid1, by index.
inline constexpr int kUseGrid = 1;
inline constexpr int kManagementGrid = 2;
inline constexpr int kRatingsGrid = 3;

class WildlifeForm : public PlotForm {
    Q_OBJECT
public:
    WildlifeForm();
    ~WildlifeForm() override;

    // The grids of the plot in txtPlotID. A grid that cannot be read is
    // emptied and says why.
    void LoadWildlifeUse();
    void LoadWildlifeManage();
    void LoadWildlifeList();
    void LoadCWDList();

    // A click on option button `page`: that page alone is shown.
    void showPage(int page);
    int shownPage() const;
    // "&Recalcuate all volumes".
    void recalculateVolumes();
    // "&Notes": the plot's habitat notes.
    void showNotes() override;

    // The controls by their names.
    QLineEdit* Text1(int index) const { return index == 0 ? m_surveyor : nullptr; }
    ui::DateBox* MaskEdBox1() const { return m_date; }
    ui::DataCombo* SSDBCombo1(int index) const;
    QLineEdit* txtPlotNumber() const { return m_plotNumber; }
    QLineEdit* Text2(int index) const;  // 0 to 8
    QLineEdit* Text3(int index) const { return index == 0 ? m_sampledLength : nullptr; }
    QRadioButton* Option1(int index) const;
    QFrame* frmOption(int index) const;
    QPushButton* cmdNotes(int index) const;
    QLabel* lblNotes(int index) const;
    QPlainTextEdit* txtNotes(int index) const;
    QPushButton* cmdCWDCalculate() const { return m_cmdCalculate; }
    ui::DataGrid* SSDBGrid1(int index) const;
    ui::DataGrid* SSDBGrid2() const { return m_woodyGrid; }
    ui::DropDown* SSDBDropDown1(int index) const;
    ui::DropDown* ddwnSex() const { return m_ddwnSex; }
    QLabel* Label3() const { return lblLoading(); }
    QTimer* Timer2() const { return m_timer2; }
    QFrame* fraBottom() const { return m_fraBottom; }
    // The highest piece number of the plot's simple woody debris pieces.
    qint64 lastPieceNumber() const { return m_pieceNumbers.last(); }

protected:
    bool checkEntry(QWidget* control) override;
    void readOwnFields(bool hasRow) override;
    void entrySaved(QWidget* control) override;
    void loadChildGrids(qint64 plotId) override;
    void gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel) override;
    QString findDefault() const override;
    void activated() override;
    void validationLabelChanged() override;
    bool takeCodeNotInList(ui::DataCombo* combo) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader();
    void buildOptions();
    void buildTreeAttributesPage();
    void buildWoodyDebrisPage();
    void buildBottomBar();
    void buildDropDowns();
    void buildGrids();
    ui::DataGrid* makeGrid(int index, QWidget* page);
    void placePage(int page);
    void placeBottomBar();
    void fillLaterLists();
    void fillSecondTickLists();
    void buildWoodyDebrisGrid();

    // The grids' shared handlers.
    void gridRowUpdate(ui::DataGrid* grid);
    void gridButton(ui::DataGrid* grid, int index, int col);
    void gridRowLoaded(ui::DataGrid* grid, int index);
    void loadGrid(ui::DataGrid* grid, const QString& table, const QString& order, const QString& failure);
    void loadHabitatGrid(int index, const QString& failure);

    // The simple woody debris page.
    void woodyColumnUpdate(int col, bool& cancel);
    void woodyGridFocused();

    QLineEdit* m_surveyor = nullptr;
    ui::DateBox* m_date = nullptr;
    std::array<ui::DataCombo*, 4> m_combos{};
    QLineEdit* m_plotNumber = nullptr;
    QGroupBox* m_options = nullptr;
    std::array<QRadioButton*, kPageCount> m_optionButtons{};
    std::array<QFrame*, kPageCount> m_pages{};
    std::array<QLineEdit*, 9> m_summary{};
    QLineEdit* m_sampledLength = nullptr;
    std::array<QPushButton*, 3> m_notesButtons{};
    std::array<QLabel*, 3> m_notesMarkers{};
    std::array<QPlainTextEdit*, 3> m_notesBoxes{};
    QPushButton* m_cmdCalculate = nullptr;
    std::array<ui::DataGrid*, 4> m_grids{};  // SSDBGrid1(1) to (3); 0 unused
    ui::DataGrid* m_woodyGrid = nullptr;
    std::array<ui::DropDown*, 15> m_dropDowns{};
    ui::DropDown* m_ddwnSex = nullptr;
    QFrame* m_fraBottom = nullptr;
    QTimer* m_timer2 = nullptr;

    // The plot the grids were loaded for: a row written while the form moves
    // to another plot still belongs to the plot it was typed for.
    qint64 m_gridPlotId = 0;
    RowNumbering m_pieceNumbers{QStringLiteral("PieceNumber"), QStringLiteral("piece")};
};

// Makes OpenPlotForm("frmWild1998") open this form.
void RegisterWildlifeForm();
// The form while it is loaded; nullptr otherwise.
WildlifeForm* LoadedWildlifeForm();

// The form as drawn, in twips.
inline constexpr int kWildlifeFormWidth = 11700;
inline constexpr int kWildlifeFormHeight = 7620;

}  // namespace wildlife
}  // namespace kalto
