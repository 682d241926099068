#pragma once
// frmVeg1, the Vegetation form: the vegetation page of the current full plot
// (the current row of gFullPlots) on the data-entry frame. Its top band holds
// the four strata covers, the surveyor, the kind of species listing and the
// plot number; its middle band the three species grids: the tree and shrub
// cover grid (one row per species, its cover in each of the seven tree and
// shrub layers side by side), the moss grid under it and the herb grid on
// the right; its bottom band the frame's buttons.
//
// The tree and shrub grid is unbound: LoadTreeShrub fills it from one query
// that turns the plot's layer rows into columns, and a committed row is
// written layer by layer in one transaction. The herb and moss grids are
// bound to the species of the plot's layer "6" and "7", made on the first
// showing of a plot. Species codes are kept in upper case, once per layer
// (once among the seven tree and shrub layers) and, while the form's
// validation reads "ON", taken only from the layer's species list.
//
// Other windows call ReadGlobalRec, LoadTreeShrub, LoadHerb and LoadMoss
// (the paste of a copied form, the species rename), and the validation tool
// turns off the species drop-downs' list validation.

#include "forms/PlotForm.h"

#include <QStringList>

#include <array>
#include <functional>

class QGroupBox;

namespace kalto {

namespace ui {
class DataGrid;
class DropDown;
class GridColumn;
class OptionSet;
}  // namespace ui

namespace veg {

inline const QString kVegFormName = QStringLiteral("frmVeg1");
inline const QString kVegFormCaptionPrefix = QStringLiteral("Vegetation Form . Project = ");

class VegForm : public PlotForm {
    Q_OBJECT
public:
    VegForm();
    ~VegForm() override;

    // The grids of the plot in txtPlotID; before any plot was shown they
    // stay empty. The herb and moss loads make the plot's layer row when it
    // has none.
    void LoadTreeShrub();
    void LoadHerb();
    void LoadMoss();
    // Whether the species drop-downs check typed codes against their lists
    // themselves (the validation tool turns it off with the form's switch).
    void SetSpeciesListValidation(bool on);
    // The validation tool switched the form's validation: the label, and
    // the species drop-downs' own list check with it.
    void validationSwitched(bool on) override;

    // The controls.
    QLineEdit* txtTree() const { return m_strata[0]; }
    QLineEdit* txtShrub() const { return m_strata[1]; }
    QLineEdit* txtHerb() const { return m_strata[2]; }
    QLineEdit* txtMoss() const { return m_strata[3]; }
    QLineEdit* txtSurveyor() const { return m_surveyor; }
    QLineEdit* txtPlotNumber() const { return m_plotNumber; }
    ui::OptionSet* optSpp() const { return m_sppListing; }  // "Comp." (0), "Part." (1)
    QLabel* Label(int index) const;                          // 0 to 6
    QLabel* Label1() const { return lblLoading(); }
    QPushButton* cmdLookup() const { return m_cmdLookup; }
    ui::DataGrid* grdTreeShrub() const { return m_treeShrub; }
    ui::DataGrid* grdVeg(int index) const;  // 1 the herb grid, 2 the moss grid
    ui::DropDown* ddwnShrub() const { return m_ddwnShrub; }
    ui::DropDown* ddwnHerb() const { return m_ddwnHerb; }
    ui::DropDown* ddwnMoss() const { return m_ddwnMoss; }
    // The plot's herb and moss layer rows as the last loads found them.
    qint64 herbLayerId() const { return m_layerIds[0]; }
    qint64 mossLayerId() const { return m_layerIds[1]; }

protected:
    bool checkEntry(QWidget* control) override;
    void readOwnFields(bool hasRow) override;
    bool commitOwnEntry() override;
    void loadChildGrids(qint64 plotId) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A herb or moss grid and what sets it apart.
    struct LayerGrid {
        int index;            // 1 herb, 2 moss
        QString layer;        // "6", "7"
        QString coverCaption;
        ui::DataGrid* grid = nullptr;
        ui::DropDown* dropDown = nullptr;
    };

    void buildTopBand();
    void buildGrids();
    void placeControls();
    ui::DropDown* makeSpeciesDropDown(const QString& name);
    void bindSpeciesLists();
    qint64 plotIdShown() const;
    void writeSppListing();

    // Shared by the three grids.
    bool speciesCellPasses(ui::GridColumn* column, const QVariant& oldValue, const db::RecordsetPtr& list,
                           const std::function<bool(const QString&)>& duplicate, const QString& duplicateMessage);
    void speciesListCheck(const db::RecordsetPtr& list, const QString& text, bool& passed);
    static bool speciesListHas(const db::RecordsetPtr& list, const QString& code);
    void keyPressedIn(ui::DataGrid* grid, int key);
    void refuseRow(ui::DataGrid* grid);
    bool commitForAttributes(ui::DataGrid* grid);

    // The tree and shrub grid.
    void treeShrubColumnUpdate(int col, const QVariant& oldValue, bool& cancel);
    void treeShrubRowUpdate(bool& cancel);
    void treeShrubDeleting(const QList<int>& rows);
    void treeShrubDeleted();
    void treeShrubAttributes();
    void dropHalfFilledRows();

    // The herb and moss grids.
    void loadLayerGrid(LayerGrid& layer);
    LayerGrid& layerGrid(const ui::DataGrid* grid);
    void layerColumnUpdate(LayerGrid& layer, int col, const QVariant& oldValue, bool& cancel);
    void layerRowUpdate(LayerGrid& layer, bool& cancel);
    bool layerRowPasses(LayerGrid& layer);
    void layerAttributes(LayerGrid& layer);

    std::array<QLineEdit*, 4> m_strata{};
    QLineEdit* m_surveyor = nullptr;
    QLineEdit* m_plotNumber = nullptr;
    QGroupBox* m_sppFrame = nullptr;
    ui::OptionSet* m_sppListing = nullptr;
    std::array<QLabel*, 7> m_labels{};
    QPushButton* m_cmdLookup = nullptr;
    ui::DataGrid* m_treeShrub = nullptr;
    ui::DropDown* m_ddwnShrub = nullptr;
    ui::DropDown* m_ddwnHerb = nullptr;
    ui::DropDown* m_ddwnMoss = nullptr;
    std::array<LayerGrid, 2> m_layers;
    std::array<qint64, 2> m_layerIds{};
    bool m_sppShownPart = false;  // what the option pair showed after its refill or save

    // One flag for the three grids: a new row is being added.
    bool m_newRowPending = false;
    qint64 m_treeShrubPlot = 0;  // the plot whose rows the tree and shrub grid shows
    // The species of the tree and shrub rows being deleted.
    QStringList m_deletedSpecies;
};

// Makes OpenPlotForm("frmVeg1") open this form.
void RegisterVegForm();
// The form while it exists.
VegForm* LoadedVegForm();

}  // namespace veg
}  // namespace kalto
