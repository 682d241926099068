#pragma once
// frmReportsA, the reporting window: STEP 1 picks a report, STEP 2 the kind
// of plots, STEP 3 narrows the plots by up to five filter rows and runs the
// report into the grid; the unit reports step through the classification
// units of the project one at a time, and "&Print all Units" prints them
// all. The project manager's filtered export borrows the window in export
// mode as a plot chooser: "R&un" lists the plots and "&Export" hands them
// to the export.
//
// A maximised child window of the main window, at most one. Everything it
// holds (unit list, filter rows, grid) ends when it is unloaded.

#include "reports/ReportFilter.h"

#include "platform/db/Recordset.h"
#include "shell/GridCommands.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QGroupBox;
class QListWidget;
class QMdiSubWindow;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kalto {

namespace ui {
class DataCombo;
class DataGrid;
}

namespace reports {

inline const QString kReportsFormName = QStringLiteral("frmReportsA");
// gReportsCaller while the project manager's filtered export uses the window.
inline const QString kExportCaller = QStringLiteral("tblProjectManager");
// Who set the window up: kExportCaller in export mode, else empty.
inline QString gReportsCaller;

// The reports of the chooser, in its order, and export mode's "Export".
enum class ReportKind {
    None,
    Vegetation,
    PlotsPerQel,
    GroupPlotNumberSpecies,
    GroupQelSpecies,
    GroupLifeformSpecies,
    AllSpecies,
    QelPlotLayerSpecies,
    Environment,
    Wha,
    Export,
};
// The chooser's nine entries.
const QStringList& ReportNames();
ReportKind ReportKindOf(const QString& chooserText);
bool IsSummaryReport(ReportKind kind);

// A label whose every setting of its caption, the same text included, is
// heard: the window runs the unit report from there.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setCaption(const QString& caption)
    {
        setText(caption);
        emit captionSet();
    }

signals:
    void captionSet();
};

// The design size of the window, in twips.
inline constexpr int kReportsWidth = 11700;
inline constexpr int kReportsHeight = 7620;
// The grid's top, in twips: below "&Main Menu" for the summaries, below
// STEP 3 for the other reports.
inline constexpr int kGridTopBelowMainMenu = 1230 + 375;
inline constexpr int kGridTopBelowFilters = 60 + 2505;

class frmReportsA;

// The filtered export's two operations, filled in by the program's wiring.
struct ReportsExportTargets {
    // "R&un" in export mode, once the unit list holds a unit: lists the plots
    // to export in List1, each item carrying its PlotID (the window's filter
    // rows and data type say which).
    std::function<void(frmReportsA& window)> loadExport;
    // "&Export", once the listed plot numbers stand in TmpEnv: exports the
    // plots the list shows, by their PlotIDs.
    std::function<void(frmReportsA& window)> exportWithFilter;
};
ReportsExportTargets& reportsExportTargets();
// What each item of List1 holds in export mode besides the words it shows:
// the plot's PlotID and its number as stored.
inline constexpr int kListedPlotId = Qt::UserRole;
inline constexpr int kListedPlotNumber = Qt::UserRole + 1;

class frmReportsA : public QWidget {
    Q_OBJECT
public:
    explicit frmReportsA(QWidget* parent = nullptr);
    ~frmReportsA() override;

    // --- Controls ---------------------------------------------------------------------
    CaptionLabel* Label1(int index) const;  // 0 "QEL Unit", 1 "Variables", 2 "Criteria", 3 the unit, 4 STEP 1
    ui::DataCombo* SSDBCombo1() const { return m_chooser; }
    QGroupBox* Frame1() const { return m_frame1; }
    QGroupBox* Frame2() const { return m_frame2; }
    QRadioButton* Option1(int index) const;  // the data type
    QRadioButton* Option2(int index) const;  // the wildlife habitat kind
    ui::DataCombo* cboVariables(int row) const;
    ui::DataCombo* cboEqual(int row) const;
    ui::DataCombo* cboCriteria(int row) const;
    QPushButton* cmdRun() const { return m_run; }
    QPushButton* cmdClear() const { return m_clear; }
    QPushButton* cmdMainMenu() const { return m_mainMenu; }
    QPushButton* cmdPrintAll() const { return m_printAll; }
    QPushButton* cmdMoveFirst() const { return m_moveFirst; }
    QPushButton* cmdMovePrevious() const { return m_movePrevious; }
    QPushButton* cmdMoveNext() const { return m_moveNext; }
    QPushButton* cmdMoveLast() const { return m_moveLast; }
    QLabel* lblTotalRecs() const { return m_totalRecs; }
    QLabel* lblDataNavigator() const { return m_navigator; }
    QProgressBar* Gauge() const { return m_gauge; }
    ui::DataGrid* SSDBGrid1() const { return m_grid; }
    QListWidget* List1() const { return m_list; }

    // --- What the export and the reports read -------------------------------------------
    bool exportMode() const { return m_kind == ReportKind::Export; }
    // The project the window works on: in export mode the project being
    // exported (the open project stays what it is), else the open one.
    qint64 projectId() const;
    QString projectName() const;
    ReportKind report() const { return m_kind; }
    // The unit list of the last "R&un" (none before one, or after a run that
    // found no unit), and its row count.
    const db::RecordsetPtr& UnitList() const { return m_units; }
    int UnitCount() const { return m_unitCount; }
    FilterRows filterRows() const;
    DataType dataType() const;
    // The type code of a column of the open database's plot table.
    static std::optional<int> plotColumnType(const QString& column);
    // The clause texts of the filter rows, values written in; and bound.
    QString BuildWhere() const;
    QString BuildHave() const;
    BoundClause boundWhere() const;
    BoundClause boundHave() const;

    // --- The user's actions -------------------------------------------------------------
    void reportPicked();  // an entry picked in the chooser
    void dataTypeClicked();
    void whaKindClicked(int index);
    void clearFilters();  // "&Clear"
    void run();           // "R&un"
    void printAllOrExport();  // cmdPrintAll: "&Print all Units", or "&Export" in export mode
    void printAllUnits();
    void exportPlots();
    void mainMenu();      // "&Main Menu", or "&Project Manager" in export mode
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void variablePicked(int row);

    // --- The filter rows' lists -----------------------------------------------------------
    void ClearCbo();
    void LoadEnvFilter();
    void LoadVegFilter();
    void LoadWHAFilter();

    // --- The reports ----------------------------------------------------------------------
    // The unit report of the current unit; false when it failed (said once).
    bool LoadEnv();
    bool LoadVeg();
    // False when the queries could not be made (said once).
    bool CreateWHAPreQueries();
    void RunWHAPreQueries();
    void LoadPlotsPerQEL();
    void LoadGrpPlotNumberSppAvgCover();
    void LoadGrpQELSppAvgCover();
    void LoadGrpLifeformSppAvgCover();
    void LoadSppAvgCover();
    void LoadGrpQelPlotLayerSppAvgCover();

    // --- Opening and leaving ------------------------------------------------------------
    // Shows the window maximised in the main window and activates it.
    void showWindow();
    // Rearranges the loaded window into the export's plot chooser for a project.
    void setUpForExport(qint64 projectId, const QString& projectName);
    // Releases the window; the main panel shows again.
    void unload();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // While a run, a unit report, the printing or the export lets window
    // events through, the window takes no clicks; it comes back afterwards,
    // also after a failure.
    class Working;
    friend class Working;

    CaptionLabel* makeLabel(QWidget* parent, int index, const QString& caption);
    void buildControls();
    void buildFilterRows();
    void placeControls();
    void activate();
    void captionSet();
    void showCurrentUnit();
    // Whether the unit report of the current unit can run; a filter row
    // that cannot has said so and the grid is cleared.
    bool unitReportCanRun();
    void moveUnits(const std::function<void(db::Recordset& units)>& move);
    void setGridTop(int twips);
    void setNavigationEnabled(bool enabled);
    void forgetUnits();
    void clearDataTypes();
    void letEventsRun();
    void setGridCommands(bool enabled);
    SheetLayout sheetLayout() const;

    ReportKind m_kind = ReportKind::None;
    db::RecordsetPtr m_units;
    int m_unitCount = 0;
    QStringList m_variableNames;  // what the variable lists hold
    int m_working = 0;
    bool m_reportFailed = false;  // the last unit report failed
    int m_gridTop = kGridTopBelowFilters;
    qint64 m_exportProjectId = 0;
    QString m_exportProjectName;

    CaptionLabel* m_labels[5] = {};
    ui::DataCombo* m_chooser = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    QRadioButton* m_dataTypes[3] = {};
    QRadioButton* m_whaKinds[3] = {};
    ui::DataCombo* m_variables[kFilterRowCount] = {};
    ui::DataCombo* m_operators[kFilterRowCount] = {};
    ui::DataCombo* m_criteria[kFilterRowCount] = {};
    QPushButton* m_run = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_mainMenu = nullptr;
    QPushButton* m_printAll = nullptr;
    QPushButton* m_moveFirst = nullptr;
    QPushButton* m_movePrevious = nullptr;
    QPushButton* m_moveNext = nullptr;
    QPushButton* m_moveLast = nullptr;
    QLabel* m_totalRecs = nullptr;
    QLabel* m_navigator = nullptr;
    QProgressBar* m_gauge = nullptr;
    ui::DataGrid* m_grid = nullptr;
    QListWidget* m_list = nullptr;
    QPointer<QMdiSubWindow> m_subWindow;
};

// The window while it is loaded.
frmReportsA* LoadedReportsWindow();
// "Reportin&g Tool": the window in ordinary mode, made when it is not
// loaded; a window left in export mode is unloaded first.
frmReportsA* OpenReportingTool();
// The project manager's filtered export: a fresh window in export mode on
// a project (by default the open one).
frmReportsA* OpenReportsForExport(qint64 projectId, const QString& projectName);
frmReportsA* OpenReportsForExport();


}  // namespace reports
}  // namespace kalto
