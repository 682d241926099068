#pragma once
// frmSoil, the Soil form: the soil description of the current full plot (the
// current row of gFullPlots) above the plot's organic and mineral horizons.
// Built on the data-entry frame from the tables of SoilFormLayout: the header
// combos, boxes and check box in their three frames, and the two horizon
// grids bound to tblOrganicHorizons and tblMineralHorizons for the plot shown.
//
// Beyond the frame it adds: the seepage, flooding regime and root-restricting
// depth rules; the sub-group list made for the chosen soil class group; the
// terrain builder opened from its three locked boxes and "&Build Terrain";
// the grids' roots rule, coarse-fragment total, comments and the pH method
// chosen from each grid's "pH" header; the organic grid's sort order; a click
// on the plot number finds another plot; the leave check TestSoils before
// Find, "&Main Menu" and the switch buttons; "&CWD" unloads the form.
//
// The form refills itself from the current row at every activation.

#include "forms/PlotForm.h"
#include "forms/soil/SoilFormLayout.h"

#include <QPointer>

#include <array>
#include <map>

class QCheckBox;
class QFrame;
class QGroupBox;

namespace kalto {

namespace ui {
class DataCombo;
class DataGrid;
class DropDown;
class OptionSet;
}  // namespace ui

namespace soil {

class SoilForm : public PlotForm {
    Q_OBJECT
public:
    SoilForm();
    ~SoilForm() override;

    // The horizons of the plot in txtPlotID: the organic ones by upper depth,
    // ascending when asked or when SSDBOptSet1 shows " (Asc)"; the mineral
    // ones always ascending.
    void LoadOrganic(bool alwaysAscending);
    void LoadMineral();

    // The leave check: a root-restricting depth without its type asks
    // whether to correct it. False when the user chose Retry.
    bool TestSoils();
    // The combos take only list entries while lblValidation reads "ON".
    void lblValidationChanged();

    // "&Build Terrain", and a double click or key press in a terrain box.
    void buildTerrain();
    // The pH method of a grid's horizons, from its "pH" headers.
    void choosePhMethod(Horizons which);
    // The Notes button of a horizon: its comment in the notes window.
    void editComment(Horizons which);

    void switchTo(const QString& formName) override;
    void copyForm() override;

    // The controls by their names.
    ui::DataCombo* cbo1(int index) const;
    QLineEdit* Text1(int index) const;
    QLineEdit* txtSurveyor() const { return m_surveyor; }
    QLineEdit* txtTerrain(int index) const;
    QCheckBox* Check1() const { return m_check1; }
    QPushButton* cmdBuildTerrain() const { return m_cmdBuildTerrain; }
    QGroupBox* Frame2(int index) const;
    QWidget* fraTop() const { return m_fraTop; }
    QFrame* fraBottom() const { return m_fraBottom; }
    ui::DataGrid* grid(int index) const;
    ui::DataGrid* grid(Horizons which) const { return grid(int(which)); }
    ui::DropDown* dropDown(const QString& name) const;
    ui::OptionSet* SSDBOptSet1() const { return m_sortOrder; }
    QPlainTextEdit* txtOrganicMethod() const { return m_organicMethod; }
    QPlainTextEdit* txtMineralMethod() const { return m_mineralMethod; }
    QLabel* Label2() const { return lblLoading(); }

protected:
    bool leaveCheck() override;
    bool checkEntry(QWidget* control) override;
    void readOwnFields(bool hasRow) override;
    void entrySaved(QWidget* control) override;
    void loadChildGrids(qint64 plotId) override;
    void gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel) override;
    void validationLabelChanged() override { lblValidationChanged(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader();
    void buildGrids();
    void buildBottom();
    void layoutForm();
    void loadGrid(Horizons which, bool ascending);
    void fillSubGroups();
    void showPhCaption(Horizons which);
    Horizons horizonsOf(const ui::DataGrid* grid) const;
    void floodingTextChanged();
    void floodingEdited(const QString& text);

    std::map<int, ui::DataCombo*> m_combos;
    std::map<int, QLineEdit*> m_text1;
    std::array<QLineEdit*, 3> m_terrain{};
    std::array<QGroupBox*, 3> m_frames{};
    std::array<ui::DataGrid*, 2> m_grids{};
    std::map<QString, ui::DropDown*> m_dropDowns;
    QLineEdit* m_surveyor = nullptr;
    QCheckBox* m_check1 = nullptr;
    QPushButton* m_cmdBuildTerrain = nullptr;
    QWidget* m_fraTop = nullptr;
    QFrame* m_fraBottom = nullptr;
    ui::OptionSet* m_sortOrder = nullptr;
    QPlainTextEdit* m_organicMethod = nullptr;
    QPlainTextEdit* m_mineralMethod = nullptr;
    // The plot the grids show: a row written while the form moves to another
    // plot still belongs to the plot it was typed for.
    qint64 m_gridPlotId = 0;
    // The flooding regime box's text now and before its last change.
    QString m_floodingNow;
    QString m_floodingBefore;
};

// Makes OpenPlotForm("frmSoil") open this form.
void RegisterSoilForm();
// The form while it is loaded; nullptr otherwise.
SoilForm* LoadedSoilForm();

}  // namespace soil
}  // namespace kalto
