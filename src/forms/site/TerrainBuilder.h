#pragma once
// frmTerrain2, the terrain builder: a plot's terrain entered as coded parts
// (36 combos in three groups) and turned into its surficial, subsurface and
// process strings. Two forms open it on their current plot: the soil form
// ("Called from full Plot", gFullPlots) and page 1 of the ground inspection
// form ("Called from GIF", gGroundInspectionPlots).
//
// Every part is saved into the plot row when its combo is left, the partial
// cover flag when it is clicked; "&Return" writes the three strings into the
// row and then into the opener's boxes. "Clear Combo Boxes" empties the
// plot's terrain at once. The window is loaded afresh at every opening
// (with the project's subtype lists) and released when it closes.
//
// An opener uses it through OpenTerrainBuilder and the TerrainOpener it has
// installed; see below.

#include "platform/db/Recordset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QTimer;

namespace kalto {

class PlotHold;

namespace ui {
class DataCombo;
class DataGrid;
}  // namespace ui

namespace site {

class SubtypeListGrid;

inline const QString kTerrainBuilderName = QStringLiteral("frmTerrain2");
inline const QString kTerrainBuilderCaption = QStringLiteral("Build Terrain");
// The caller markers. Only the first selects the full plots; any other
// caption counts as the ground inspection page.
inline const QString kCalledFromFullPlot = QStringLiteral("Called from full Plot");
inline const QString kCalledFromGif = QStringLiteral("Called from GIF");

enum class TerrainCaller { FullPlot, GroundInspection };

// What the builder needs of the form that opened it. The composition root
// installs one for the soil form and one for page 1 of the ground
// inspection form; an opener that is missing a member simply has no such step.
struct TerrainOpener {
    // The opener's locked string boxes: 0 surficial, 1 subsurface, 2 process.
    // "&Return" fills them once the plot row holds the strings.
    std::function<QLineEdit*(int index)> stringBox;
    // Before the builder is shown: the soil form hides itself; the ground
    // inspection page stores the top of its scrolled frame in
    // gGroundInspectionFrameTop.
    std::function<void()> leave;
    // After "&Return" or "&Cancel": the soil form is shown again; the page's
    // frame goes back to gGroundInspectionFrameTop.
    std::function<void()> comeBack;
    // The PlotID the opener shows now (0: none).
    std::function<qint64()> shownPlot;
};
TerrainOpener& terrainOpener(TerrainCaller caller);

class TerrainBuilder;

// An opener's "&Build Terrain", once its plot recordset is on the plot:
// gCurrentPlotID := plotId, the opener's leave step, the builder loaded
// afresh and shown maximised, its caller marker set, LoadTerrain with the
// plot. From then on the builder reads and writes that plot by its key, and
// the forms of the caller's kind stay on it (PlotHold) until the builder
// goes. A builder still open from before is cancelled first. Returns the
// builder (nullptr when the caller's recordset is not open).
TerrainBuilder* OpenTerrainBuilder(TerrainCaller caller, qint64 plotId);
// The builder while it is loaded; nullptr otherwise.
TerrainBuilder* LoadedTerrainBuilder();

class TerrainBuilder : public QWidget {
    Q_OBJECT
public:
    // The Load: the controls, then the project's subtype lists.
    TerrainBuilder();
    ~TerrainBuilder() override;

    // Puts the current row of the opener's recordset into the combos and
    // the flag box and builds the three strings. Writes nothing.
    void LoadTerrain(db::Recordset& plots);

    // The string builders: each rebuilds one of txtTerrain(0), (1), (2).
    void ConcatSurfaceTerrain();
    void ConcatUnderTerrain();
    void ConcatGeoTerrain();

    // The buttons' actions.
    void clearComboBoxes();  // "C&lear Combo Boxes"
    void returnToOpener();   // "&Return": write the strings, fill the opener's boxes, close
    void cancel();           // "&Cancel": close

    // The subtype lists: read at load, written when their grid loses the focus.
    void GetSubtypes();
    void GetSubtypesNonGeo();
    void SetSubtypes();
    void SetSubtypeNonGeo();

    // The plot the builder was opened for, by its key; nullptr when there is
    // none (it is gone).
    db::Recordset* target() const;
    bool calledFromFullPlot() const;

    // Shown as a maximised child of the main window (on its own without one).
    void showBuilder();
    // Hides and releases the window; its handlers write nothing from now on.
    void unload();

    // The controls, by their names.
    ui::DataCombo* SSDBCombo1(int index) const;
    QLineEdit* txtTerrain(int index) const;
    QCheckBox* Check1() const { return m_check1; }
    QLabel* lblCalledFrom() const { return m_lblCalledFrom; }
    QPushButton* cmdClear() const { return m_cmdClear; }
    QPushButton* cmdBuildCode() const { return m_cmdBuildCode; }  // "&Return"
    QPushButton* cmdReturn() const { return m_cmdReturn; }        // "&Cancel"
    QPushButton* cmdSubtypes() const;
    QPushButton* cmdSubtypeNonGeo() const;
    ui::DataGrid* grdSubtypes() const;
    ui::DataGrid* grdSubtypeNonGeo() const;
    QTimer* Timer1() const { return m_timer1; }

private:
    void build();
    QGroupBox* frame(const QString& caption, int left, int top, int width, int height);
    ui::DataCombo* partCombo(int part, QWidget* parent, int left, int top, const QString& name);
    // A button's action, dropped when the entry left by its press was refused.
    void onAction(QPushButton* button, std::function<void()> action);
    void fillCodeLists();
    void partPicked(int part);
    void partTyped(int part);
    bool leavePart(int part);
    bool commitPendingPart();
    void rebuild(int part);
    void flagClicked();
    void handBack();
    bool closing() const { return m_closing; }

    std::array<ui::DataCombo*, 36> m_parts{};
    std::array<QLineEdit*, 3> m_strings{};
    QCheckBox* m_check1 = nullptr;
    QLabel* m_lblCalledFrom = nullptr;
    QPushButton* m_cmdClear = nullptr;
    QPushButton* m_cmdBuildCode = nullptr;
    QPushButton* m_cmdReturn = nullptr;
    QTimer* m_timer1 = nullptr;
    std::unique_ptr<SubtypeListGrid> m_geoSubtypes;
    std::unique_ptr<SubtypeListGrid> m_materialSubtypes;
    QPointer<QMdiSubWindow> m_subWindow;
    bool m_closing = false;
    // The plot, set by OpenTerrainBuilder.
    db::RecordsetPtr m_plot;
    qint64 m_plotId = 0;
    qint64 m_projectId = 0;
    std::unique_ptr<PlotHold> m_hold;
    friend TerrainBuilder* OpenTerrainBuilder(TerrainCaller caller, qint64 plotId);
};

}  // namespace site
}  // namespace kalto
