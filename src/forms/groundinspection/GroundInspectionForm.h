#pragma once
// frmORLANTI, page 1 of the ground inspection form: the current row of
// gGroundInspectionPlots on the data-entry frame. Its fields stand on a tall
// grey sheet (Frame1) that scrolls under VScroll1 (F2 and F3 page it); the
// navigator, the buttons and the dominant species grid stand on its right.
// Every field is written as it is left (option sets and the check box when
// the user changes them); the classification and terrain boxes are filled
// only by their builders. Leaving a plot, adding one, going to page 2 or back
// to the main menu needs G or V chosen first.
//
// Other windows call ReadGlobalRec and LoadGrids and find the boxes the
// builders fill by name (Text1(20) ..., txtTerrain(0) ..., Frame1).

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/site/SiteDialogCaller.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QScrollBar;

namespace kalto {

namespace ui {
class DataCombo;
class DataGrid;
class DateBox;
class DropDown;
class OptionSet;
}  // namespace ui

namespace gif {

// What page 1 opens that lives elsewhere, installed by the composition root.
struct GroundInspectionTargets {
    // "Page &2...", once the G/V gate passed and page 1 is hidden: shows
    // page 2 with page 1's validation label (gCurrentFormName is already
    // "frmOrlanti2"). Without it the button does nothing.
    std::function<void()> showPage2;
    // "Synonym &Lookup": the synonym tool as a search tool only.
    std::function<void()> synonymLookup;
};
GroundInspectionTargets& groundInspectionTargets();

class GroundInspectionForm : public PlotForm {
    Q_OBJECT
public:
    GroundInspectionForm();
    ~GroundInspectionForm() override;

    // Refills the species grid for the plot in txtPlotID (empty: kept).
    void LoadGrids();
    // F2 pages the sheet up, F3 down; near either end nothing moves.
    void ScrollUPandDown(int key);

    // The controls.
    QLineEdit* Text1(int index) const;
    QLineEdit* txtTerrain(int index) const;
    ui::DataCombo* SSDBCombo1(int index) const;
    ui::OptionSet* SSDBOptSet1(int index) const;
    ui::DateBox* MaskEdBox1() const { return m_date; }
    QCheckBox* chkSiteSeriesFlag() const { return m_siteSeriesFlag; }
    QPushButton* cmdAddNew() const { return m_cmdAddNew; }
    QPushButton* Command2() const { return m_cmdPage2; }
    QPushButton* cmdLookup() const { return m_cmdLookup; }
    QPushButton* cmdBuildTerrain() const { return m_cmdBuildTerrain; }
    QPushButton* cmdMapUnitBuilder() const { return m_cmdMapUnit; }
    QPushButton* cmdMoreSiteSeries() const { return m_cmdMore; }
    QWidget* Frame1() const { return m_sheet; }
    QScrollBar* VScroll1() const { return m_scroll; }
    QLabel* Label3() const { return m_hint; }
    QTimer* Timer2() const { return m_timer2; }
    ui::DataGrid* grdVeg() const { return m_grid; }
    ui::DropDown* ddwnShrub() const { return m_ddwn[0]; }
    ui::DropDown* ddwnHerb() const { return m_ddwn[1]; }
    ui::DropDown* ddwnMoss() const { return m_ddwn[2]; }

    // The buttons' actions.
    void showPage2();
    void mainMenu() override;
    void addNewPlot();
    void buildTerrain();
    void buildMapUnit();
    void moreSiteSeries();
    void editPlotNumber();
    void synonymLookup();

protected:
    bool moveCheck() override;
    bool canAddPlot() override;
    bool checkEntry(QWidget* control) override;
    void readOwnFields(bool hasRow) override;
    bool commitOwnEntry() override;
    void loadChildGrids(qint64 plotId) override;
    void activated() override;
    void validationLabelChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSheet();
    void buildRightSide();
    void buildGrid();
    void placeOnForm();
    // G or V chosen; otherwise the message, the focus on the set, false.
    bool groundVisualChosen(const QString& message);
    void writeGroundVisual();
    void optionKey(int index, int key);
    // Writes one column of the current row now; a refusal other than the
    // column's own is reported.
    bool writeColumn(const QString& field, const QVariant& value);
    void normaliseSiteSeriesFlag();
    void scrollSheetTo(int top);
    qint64 shownPlotId() const;
    site::SiteDialogCaller dialogCallerForPage() const;

    // The species grid (GroundVegGrid.cpp).
    void gridColumnUpdated(int col, const QVariant& oldValue, bool& cancel);
    bool layerCellPasses(const QVariant& oldValue, bool& cancel);
    bool speciesCellPasses(const QVariant& oldValue, bool& cancel);
    bool coverCellPasses(bool& cancel);
    bool speciesCheckPasses();
    void gridRowUpdate(bool& cancel);
    void gridDeleting(const QList<int>& rows);
    void gridDeleted();
    void gridRowLoaded(int row);
    bool speciesStoredInLayer(const QString& layer, const QString& species, bool& failed);

    QScrollArea* m_sheetArea = nullptr;
    QWidget* m_sheet = nullptr;
    QScrollBar* m_scroll = nullptr;
    QLabel* m_hint = nullptr;
    QTimer* m_timer2 = nullptr;
    std::map<int, QLineEdit*> m_text1;
    std::map<int, ui::DataCombo*> m_combos;
    std::map<int, ui::OptionSet*> m_sets;
    std::array<QLineEdit*, 3> m_terrain{};
    ui::DateBox* m_date = nullptr;
    QCheckBox* m_siteSeriesFlag = nullptr;
    QPushButton* m_cmdAddNew = nullptr;
    QPushButton* m_cmdPage2 = nullptr;
    QPushButton* m_cmdLookup = nullptr;
    QPushButton* m_cmdBuildTerrain = nullptr;
    QPushButton* m_cmdMapUnit = nullptr;
    QPushButton* m_cmdMore = nullptr;
    std::vector<QLabel*> m_rightLabels;
    std::array<QLineEdit*, 4> m_strata{};
    ui::DataGrid* m_grid = nullptr;
    std::array<ui::DropDown*, 3> m_ddwn{};

    // The stored layer code of a layer label accepted in the current row;
    // empty when the row's layer was not changed.
    QString m_pendingLayer;
    // The species rows of the grid rows being deleted.
    QList<qint64> m_speciesToDelete;
};

// Makes OpenPlotForm("frmORLANTI") open this page.
void RegisterGroundInspectionForm();
// The page while it exists.
GroundInspectionForm* LoadedGroundInspectionForm();

}  // namespace gif
}  // namespace kalto
