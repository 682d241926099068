#pragma once
// frmOrlanti2, page 2 of the ground inspection form: the wildlife side of
// the ground inspection plot page 1 shows (the current row of
// gGroundInspectionPlots). "Choose Option" shows one of five sections:
//   "WHA"              the habitat ratings grid SSDBGrid1(3)
//   "Evidence of Use"  the evidence-of-use grid SSDBGrid1(1)
//   "Tree Attributes"  the nine wildlife tree boxes Text2(0..8) and comments
//   "CWD"              the sampled length Text3(0), comments and the piece grid SSDBGrid2
//   "Mensuration"      the tree grid Grid
// Every activation shows "WHA" again and refills the code lists. The habitat
// grids are the wildlife habitat form's (HabitatGrids.h), the trees are
// measured as on the tree forms (TreeGrid.h), the pieces are tallied by
// their diameter class (WoodyTally.h). Page 2 is reached only from page 1's
// "Page &2..." and goes back with "&Page 1 ...", which unloads it.

#include "forms/PlotForm.h"
#include "forms/RowNumbering.h"

#include <array>

class QFrame;
class QGroupBox;
class QRadioButton;

namespace kalto {

namespace ui {
class DataGrid;
class DropDown;
}  // namespace ui

namespace gif {

// The sections, numbered as their option buttons and frames.
enum Page2Section { TreeAttributesSection = 0, WoodyDebrisSection = 1, RatingsSection = 2, UseSection = 3, TreesSection = 4 };
inline constexpr int kPage2Sections = 5;
// The habitat grids of SSDBGrid1, by index.
inline constexpr int kUseGrid = 1;
inline constexpr int kRatingsGrid = 3;

inline constexpr int kPage2Width = 11700;   // twips, as drawn
inline constexpr int kPage2Height = 7620;

class GroundInspectionPage2 : public PlotForm {
    Q_OBJECT
public:
    GroundInspectionPage2();
    ~GroundInspectionPage2() override;

    // Binds the four grids to the plot in txtPlotID and takes the tree and
    // piece counters from them; a grid that cannot be read is emptied.
    void LoadGrids();
    // A click on option button `section`: that section alone is shown.
    void showSection(int section);
    int shownSection() const;
    // "&Recalcuate all volumes".
    void recalculateVolumes();
    // "&Page 1 ...": page 1 on the plot shown here; page 2 goes.
    void mainMenu() override;
    // "Comments" of the tree attributes.
    void showNotes() override;

    // The controls by their names.
    QLineEdit* txtPlotNumber() const { return m_plotNumber; }
    QLineEdit* Text2(int index) const;
    QLineEdit* Text3(int index) const { return index == 0 ? m_sampledLength : nullptr; }
    QRadioButton* Option1(int index) const;
    QFrame* frmOption(int index) const;
    QGroupBox* Frame2() const { return m_options; }
    QPushButton* cmdNotes(int index) const;
    QLabel* lblNotes(int index) const;
    QPlainTextEdit* txtNotes(int index) const;
    QPushButton* cmdReturn() const { return cmdMainMenu(); }
    QPushButton* cmdCWDCalculate() const { return m_cmdCalculate; }
    ui::DataGrid* SSDBGrid1(int index) const;
    ui::DataGrid* SSDBGrid2() const { return m_woodyGrid; }
    ui::DataGrid* Grid() const { return m_treeGrid; }
    ui::DropDown* SSDBDropDown1(int index) const;
    ui::DropDown* DdwnCrownClass() const { return m_crownClass; }
    ui::DropDown* ddwnSex() const { return m_sex; }
    QLabel* Label1() const { return lblLoading(); }
    qint64 TreeCounter() const { return m_treeNumbers.last(); }
    qint64 PieceCounter() const { return m_pieceNumbers.last(); }

protected:
    void readOwnFields(bool hasRow) override;
    void entrySaved(QWidget* control) override;
    void loadChildGrids(qint64 plotId) override;
    void gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel) override;
    void activated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTop();
    void buildSections();
    void buildTreeAttributesSection();
    void buildWoodyDebrisSection();
    void buildDropDowns();
    void buildGrids();
    ui::DataGrid* makeHabitatGrid(int index, QWidget* section);
    void buildTreeGrid();
    void buildWoodyGrid();
    void placeSection(int section);
    void gridRowUpdate(ui::DataGrid* grid);

    QLineEdit* m_plotNumber = nullptr;
    QGroupBox* m_options = nullptr;
    std::array<QRadioButton*, kPage2Sections> m_optionButtons{};
    std::array<QFrame*, kPage2Sections> m_sections{};
    std::array<QLineEdit*, 9> m_summary{};
    QLineEdit* m_sampledLength = nullptr;
    std::array<QPushButton*, 2> m_notesButtons{};
    std::array<QLabel*, 2> m_notesMarkers{};
    std::array<QPlainTextEdit*, 2> m_notesBoxes{};
    QPushButton* m_cmdCalculate = nullptr;
    std::array<ui::DataGrid*, 4> m_habitatGrids{};  // SSDBGrid1(1) and (3)
    ui::DataGrid* m_woodyGrid = nullptr;
    ui::DataGrid* m_treeGrid = nullptr;
    std::array<ui::DropDown*, 17> m_dropDowns{};
    ui::DropDown* m_crownClass = nullptr;
    ui::DropDown* m_sex = nullptr;

    // The plot the grids were loaded for: their new rows belong to it.
    qint64 m_gridPlotId = 0;
    RowNumbering m_treeNumbers{QStringLiteral("TreeNUM"), QStringLiteral("tree")};
    RowNumbering m_pieceNumbers{QStringLiteral("PieceNumber"), QStringLiteral("piece")};
};

// Makes the frame open this page by name (kPage2Name).
void RegisterGroundInspectionPage2();
// The page while it exists.
GroundInspectionPage2* LoadedGroundInspectionPage2();

}  // namespace gif
}  // namespace kalto
