#pragma once
// frmTable, the "Table Entry Tool": the open project's tables edited directly
// in two grids, one table at a time, under checks of its own. The chooser's
// entry is looked up among the grid definitions (GridDefinitions.h) and one
// procedure binds the grids to it.
//
// A maximised child window of the main window; "&Main Menu" hides it and it
// stays loaded. Shown for another project than the one it was built for, it
// starts afresh.

#include "tools/GridDefinitions.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;

namespace kalto::ui {
class DataCombo;
class DataGrid;
class DropDown;
struct DeleteEvent;
struct PrintSettings;
}  // namespace kalto::ui

namespace kalto::tools {

// Layout constants (twips).
inline constexpr int kTwoGridTopTop = 600;
inline constexpr int kTwoGridTopHeight = 2000;
inline constexpr int kTwoGridBottomTop = 2700;
inline constexpr int kTwoGridBottomMargin = 3100;
inline constexpr int kGridWidthMargin = 200;
inline constexpr int kTopGridBottomMargin = 700;
// Column widths: the caption's text in the window's font plus this.
inline constexpr int kColumnWidthPadding = 250;

inline const QString kTableEntryCaption = QStringLiteral("Table Entry Tool");
inline const QString kLoadingRecords = QStringLiteral("Loading Records ... One moment, please.");
inline const QString kNoTableChosen = QStringLiteral("(select a table)");

class frmTable : public QWidget {
    Q_OBJECT
public:
    frmTable();
    ~frmTable() override;

    // --- Controls ------------------------------------------------------------
    ui::DataCombo* SSDBCombo1() const { return m_chooser; }
    QCheckBox* chkHideTopGrid() const { return m_hideTop; }
    QPushButton* Command1() const { return m_validation; }
    QPushButton* cmdMainMenu() const { return m_mainMenu; }
    QLabel* lblValidation() const { return m_label; }
    ui::DataGrid* SSDBGrid1(int index) const { return index == 0 ? m_top : m_bottom; }
    // The plot list, read first when it is due (see plotListDue).
    ui::DropDown* SSDBDropDown1() const;
    // The same drop-down as it stands, not read: to attach it to a column.
    ui::DropDown* plotDropDown() const { return m_plots; }
    ui::DropDown* SSDBDropDown2() const { return m_layers; }

    // --- Showing and leaving ---------------------------------------------------
    // Brings the tool to the front (the main window's "&Table Entry Tool");
    // starts afresh when the open project is not the one it was built for.
    // Otherwise the tool's own pending edits are written first, then the
    // plot list, the choice's validation gate and its rows are read again:
    // the forms may have changed them while the tool was hidden.
    void showTool();
    // "&Main Menu".
    void mainMenu();
    // The project the tool was built for.
    qint64 projectId() const { return m_projectId; }

    // --- The steps ----------------------------------------------------------------
    void LoadTableCombo();
    // The plot list: every plot of the project, both kinds, by plot number,
    // each with its PlotID and its form (a long-form and a ground inspection
    // plot may share a number).
    void LoadDDwnPlotNumbers();
    // The plot list is to be read afresh, once it is next dropped down or
    // asked for: a project may hold a hundred thousand plots, which the tool
    // does not read each time it is shown or a number is written.
    void plotListDue();
    void FillTopGrid();
    // The table choice procedure for the chooser's text.
    void chooseTable();
    // Picks an entry as the user does (the chooser's text, then the choice).
    void pickTable(const QString& choice);
    void hideTopGridClicked();

    // The table choice in force (the chooser's text when it was last
    // picked) and its definition; nullptr for none.
    const GridDefinition* currentChoice() const;
    QString choiceText() const;

    // The plots a "Plot Number" entry names: the plot of the row picked
    // from the plot list, while the entry is that row's number; else the
    // project's plots whose number is the entry (blanks around it and its
    // letter case aside): none, one, or twins the user must pick between.
    // Throws db::DbError.
    std::vector<qint64> plotsNamed(const QString& plotNumber) const;

    // --- For the grids of the definitions ----------------------------------------
    // Marks the plot list for reading again once the row is written.
    void setPlotListReload(bool reload) { m_reloadPlots = reload; }
    bool plotListReload() const { return m_reloadPlots; }
    // The vegetation write-back: "&Main Menu" runs the hook while the flag is
    // set, and so do unloading and starting afresh for another project, so
    // that no accepted edit is lost. The hook returns false when the edits
    // could not be stored (it said why).
    void setVegetationWriteBackPending(bool pending) { m_vegetationWriteBack = pending; }
    bool vegetationWriteBackPending() const { return m_vegetationWriteBack; }
    static std::function<bool(frmTable&)>& vegetationWriteBackHook();
    // The bottom grid's row being typed, then the hook: false when something
    // could not be stored.
    bool writeBackVegetation();
    // The rows being typed in both grids, then the vegetation edits; false
    // when one was refused (the refusal said why; the entry stays). Every
    // way of leaving the tool runs it: "&Main Menu", another table, another
    // project, closing the window, the end of the program. While the
    // program ends unattended (ui::UnattendedBoxes) a refused row is dropped
    // and named on standard error, and the rest is still stored.
    Q_INVOKABLE bool commitPendingEntry();
    // What a refused commitPendingEntry left unstored, one line each (the
    // row's plot, its grid and each cell typed), for the user to be told
    // before leaving the program.
    Q_INVOKABLE QStringList refusedEntries() const;
    // The user leaves the program without them: the rows are dropped, and
    // the vegetation edits are not written back.
    Q_INVOKABLE void dropPendingEntry();
    // The user goes back to a form under the tool (from the question at
    // leaving): the tool steps back as "&Main Menu" hides it, with nothing
    // written, its rows and choice kept for when it is shown again.
    Q_INVOKABLE void giveWay();
    // The rows being typed in both grids alone.
    bool writePendingRows();

    // Each column's width: its caption's text in the window's font plus 250 twips.
    void sizeColumnsToCaptions(ui::DataGrid& grid) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildControls();
    void connectGrid(int index);
    void startAfresh();
    // Reads the plot list and the choice in force again (showTool).
    void readAgain();
    void clearChoice();
    bool validationGate(const QString& formKey);
    void applyTwoGridLayout();
    void fitTopGrid();
    void bind(ui::DataGrid& grid, const GridSource& source);
    void applyColumnSettings(ui::DataGrid& grid, const GridDefinition& def, bool plotLevelTop);

    // After a plot's number was changed or a plot deleted in the top grid:
    // the stored numbers kept findable, the plot list read again.
    void plotNumbersChanged();

    // Grid events.
    void initColumnProps(int index);
    void rowLoaded(int index, int row);
    void beforeColUpdate(int index, int col, bool& cancel);
    void afterColUpdate(int index, int col);
    void beforeUpdate(int index, bool& cancel);
    void afterUpdate(int index);
    void beforeDelete(int index, ui::DeleteEvent& event);
    void afterDelete(int index);
    void printBegin(ui::PrintSettings& settings) const;

    ui::DataCombo* m_chooser;
    QCheckBox* m_hideTop;
    QPushButton* m_validation;
    QPushButton* m_mainMenu;
    QLabel* m_label;
    ui::DataGrid* m_top;
    ui::DataGrid* m_bottom;
    ui::DropDown* m_plots;
    ui::DropDown* m_layers;
    QPointer<QMdiSubWindow> m_subWindow;

    QString m_choice;
    qint64 m_projectId = 0;
    QString m_databasePath;
    bool m_reloadPlots = false;
    bool m_plotListDue = false;
    mutable QFont m_captionWidthFont;
    mutable QHash<QString, int> m_captionWidths;  // twips
    bool m_vegetationWriteBack = false;
    // Hidden by "&Main Menu": the forms may change the rows meanwhile.
    bool m_readAgainWhenShown = false;
    // The definition whose columns the grid was last set up for.
    const GridDefinition* m_topDefinition = nullptr;
    bool m_topIsPlotLevel = false;
    // Where each grid's "PlotNumber" stands, for its "Plot Number" in
    // front, once found since the grid was last bound (-1: none).
    struct PlotColumnsAt {
        bool found = false;
        int number = -1;
    };
    PlotColumnsAt m_plotColumnsAt[2];
    const GridDefinition* m_bottomDefinition = nullptr;
};

// The tool, made on first use; nullptr when it is not loaded.
frmTable* TableEntryTool();
frmTable* LoadedTableEntryTool();
// Releases the tool (compaction of a database, the end of the program).
void UnloadTableEntryTool();

}  // namespace kalto::tools
