// The reporting window's controls, their places, and its opening, showing
// and leaving.
#include "reports/ReportsWindow.h"

#include "forms/FormControls.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/GridCommands.h"
#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"

#include <QApplication>
#include <QGroupBox>
#include <QHideEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace kalto::reports {

namespace {

using ui::placeInTwips;
using ui::twipsToPixels;

const QColor kReportsGreen(0, 128, 0);
const QColor kLightGreen(192, 255, 192);
const QColor kLightBlue(192, 192, 255);

// Places of the controls, in twips.
constexpr int kFrame2Top = 60;
// The frame runs from 60 to kGridTopBelowFilters, which is 60 + 2505 = 2565, so it is 2505 high
// and ends exactly where the grid begins when the grid stands below the filters.
constexpr int kFrame2Height = kGridTopBelowFilters - kFrame2Top;
constexpr int kListTop = 2640;
// Filter row i starts at 465 + i * 375 inside the frame. The fifth row, i = 4, starts at 1965 and
// with a height of 315 ends at 2280, still within the frame's 2505.
constexpr int kFilterRowTop = 465;
constexpr int kFilterRowStep = 375;

// The keyboard to the window: its first control in tab order that takes
// it, unless a control of the window holds it already.
void takeKeyboard(QWidget* window)
{
    if (QWidget* focus = QApplication::focusWidget(); focus && window->isAncestorOf(focus))
        return;
    // Qt's focus chain is a ring through the whole top-level window, so the walk ends when it
    // comes round to the window itself, and widgets outside this window must be passed over by the
    // isAncestorOf test.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // Reached when no control can take the keyboard, for instance when all are hidden or disabled.
    window->setFocus(Qt::OtherFocusReason);
}

// Returns a reference to the pointer itself, because the openers and unload() assign through it.
QPointer<frmReportsA>& instance()
{
    // A QPointer turns null by itself when the window is destroyed, so a test for null is enough
    // to tell whether a window is loaded, even if Qt deleted it as a child of its subwindow.
    static QPointer<frmReportsA> window;
    return window;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The fill flag is needed for the back colour to show: without it a child widget such as a label
// lets its parent's background through.
void paint(QWidget* control, const QColor& text, const QColor& back)
{
    setColour(control, QPalette::WindowText, text);
    setColour(control, QPalette::Window, back);
    control->setAutoFillBackground(true);
}

}  // namespace

const QStringList& ReportNames()
{
    static const QStringList names{"Vegetation",
                                   "Plots per QEL Zone",
                                   "Group PlotNumber Species Avg Cover",
                                   "Group QEL Species Avg Cover",
                                   "Group Lifeform Species Avg Cover",
                                   "All Species",
                                   "QEL PlotNumber Layer Species Cover",
                                   "Environment",
                                   "WHA"};
    return names;
}

ReportKind ReportKindOf(const QString& chooserText)
{
    // Runs parallel to ReportNames(): the position of a name there picks the kind here, so "WHA"
    // at index 8 gives Wha. A report added, removed or moved in one list must be changed in the
    // other at the same place.
    static const ReportKind kinds[] = {ReportKind::Vegetation,         ReportKind::PlotsPerQel,
                                       ReportKind::GroupPlotNumberSpecies, ReportKind::GroupQelSpecies,
                                       ReportKind::GroupLifeformSpecies, ReportKind::AllSpecies,
                                       ReportKind::QelPlotLayerSpecies, ReportKind::Environment,
                                       ReportKind::Wha};
    // The match is exact and case-sensitive. A text that is not in the list gives -1 and must not
    // reach the array; "Export" is one such text and gets its own kind, while an empty or unknown
    // text gives None.
    const qsizetype index = ReportNames().indexOf(chooserText);
    if (index >= 0)
        return kinds[index];
    return chooserText == u"Export" ? ReportKind::Export : ReportKind::None;
}

bool IsSummaryReport(ReportKind kind)
{
    switch (kind) {
    case ReportKind::PlotsPerQel:
    case ReportKind::GroupPlotNumberSpecies:
    case ReportKind::GroupQelSpecies:
    case ReportKind::GroupLifeformSpecies:
    case ReportKind::AllSpecies:
    case ReportKind::QelPlotLayerSpecies:
        return true;
    // Vegetation, Environment and Wha end here, as do None and Export.
    default:
        return false;
    }
}

ReportsExportTargets& reportsExportTargets()
{
    // One object for the whole program, handed out by reference so that its functions can be
    // assigned from outside. They are empty until then, and calling an empty std::function throws.
    static ReportsExportTargets targets;
    return targets;
}

// --- Construction -----------------------------------------------------------------------------

frmReportsA::frmReportsA(QWidget* parent) : QWidget(parent)
{
    setObjectName(kReportsFormName);
    setWindowTitle(QStringLiteral("Reports"));
    ui::setWindowColours(this, kReportsGreen, Qt::white);
    setMinimumSize(twipsToPixels(kReportsWidth), twipsToPixels(kReportsHeight));
    // The order matters: placeControls() moves controls made by both build steps, the filter frame
    // included, so both must have run before it.
    buildControls();
    buildFilterRows();
    resize(minimumSize());
    // Called directly because Qt holds back the resize event of a window that is not yet visible
    // until it is about to be shown.
    placeControls();
    // "&Utilities" is off while the window is up, by the menu's one rule.
    HoldUtilitiesMenuWhileVisible(this);
    ui::applyWindowRules(this);
}

frmReportsA::~frmReportsA()
{
    // The grid command target holds a callback that captures this window, so it must not outlive
    // the window.
    ClearGridCommandTarget(this);
}

// The index is the label's place in m_labels and part of its object name, whichever parent it has.
// The first caption goes in through the constructor, not setCaption(), so building the window
// emits no captionSet.
CaptionLabel* frmReportsA::makeLabel(QWidget* parent, int index, const QString& caption)
{
    auto* label = new CaptionLabel(caption, parent);
    label->setObjectName(ui::controlName(QStringLiteral("Label1"), index));
    // One handler for the five labels.
    connect(label, &CaptionLabel::captionSet, this, &frmReportsA::captionSet);
    m_labels[index] = label;
    return label;
}

void frmReportsA::buildControls()
{
    makeLabel(this, 4, QStringLiteral("STEP 1: Choose A Report"));
    m_chooser = new ui::DataCombo(this);
    m_chooser->setObjectName(QStringLiteral("SSDBCombo1"));
    m_chooser->setColumns({QStringLiteral("Reports")});
    m_chooser->setColumnWidth(0, 3990);
    m_chooser->setListOnly(true);
    for (const QString& name : ReportNames())
        m_chooser->addItem(name);
    m_labels[4]->setBuddy(m_chooser);
    connect(m_chooser, &ui::DataCombo::picked, this, &frmReportsA::reportPicked);

    m_frame1 = new QGroupBox(QStringLiteral("STEP 2: Choose Data Type"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    // Disabling a group box disables the buttons inside it as well, so no data type can be clicked
    // until the frame is enabled; setUpForExport() does that for the export.
    m_frame1->setEnabled(false);
    const char* dataTypes[] = {"Long Form", "Orlanti", "Both Long Form and Orlanti"};
    // The three buttons exclude one another because they share a parent. Their tops are 240, 525
    // and 810, and none is checked yet. The connection is to clicked, which setChecked() does not
    // emit.
    for (int i = 0; i < 3; ++i) {
        m_dataTypes[i] = new QRadioButton(QString::fromLatin1(dataTypes[i]), m_frame1);
        m_dataTypes[i]->setObjectName(ui::controlName(QStringLiteral("Option1"), i));
        placeInTwips(m_dataTypes[i], 120, 240 + i * 285, 2400, 255);
        connect(m_dataTypes[i], &QRadioButton::clicked, this, &frmReportsA::dataTypeClicked);
    }

    m_mainMenu = makeButton(this, "cmdMainMenu", QStringLiteral("&Main Menu"));
    QFont bold = m_mainMenu->font();
    bold.setBold(true);
    m_mainMenu->setFont(bold);
    setColour(m_mainMenu, QPalette::Button, kLightBlue);
    m_mainMenu->setAutoFillBackground(true);
    connect(m_mainMenu, &QPushButton::clicked, this, &frmReportsA::mainMenu);

    m_printAll = makeButton(this, "cmdPrintAll", QStringLiteral("&Print all Units"));
    m_printAll->hide();
    m_printAll->setEnabled(false);
    connect(m_printAll, &QPushButton::clicked, this, &frmReportsA::printAllOrExport);

    m_totalRecs = new QLabel(this);
    m_totalRecs->setObjectName(QStringLiteral("lblTotalRecs"));
    paint(m_totalRecs, Qt::black, kLightGreen);
    placeInTwips(m_totalRecs, 2640, 1260, 1800, 255);
    m_totalRecs->hide();

    makeLabel(this, 0, QStringLiteral("QEL Unit"));
    makeLabel(this, 3, QString());
    paint(m_labels[3], Qt::black, kLightGreen);

    // Each navigation button starts disabled, as there is no unit list to step through before a
    // run. The member function pointer is what tells the four apart.
    const auto navigation = [this](const char* name, const QString& caption, void (frmReportsA::*move)()) {
        QPushButton* b = makeButton(this, name, caption);
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, move);
        return b;
    };
    m_moveFirst = navigation("cmdMoveFirst", QStringLiteral("|<"), &frmReportsA::moveFirst);
    m_movePrevious = navigation("cmdMovePrevious", QStringLiteral("&<"), &frmReportsA::movePrevious);
    m_moveNext = navigation("cmdMoveNext", QStringLiteral("&>"), &frmReportsA::moveNext);
    m_moveLast = navigation("cmdMoveLast", QStringLiteral(">|"), &frmReportsA::moveLast);
    m_navigator = new QLabel(this);
    m_navigator->setObjectName(QStringLiteral("lblDataNavigator"));
    m_navigator->setAlignment(Qt::AlignCenter);
    paint(m_navigator, Qt::black, Qt::white);

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setTextVisible(false);
    m_gauge->setAccessibleName(QStringLiteral("Progress"));
    m_gauge->hide();

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SSDBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Report"));
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    m_grid->setAllowUpdate(false);
    m_grid->setRecordSelectors(false);
    // The settings are filled as each printing begins, so the menu's check mark, the project and
    // the unit are those of that moment. With the project Alder and the unit 12, the header starts
    // "Project: Alder: QEL Unit: 12" and the page part follows.
    connect(m_grid, &ui::DataGrid::printBegin, this, [this](ui::PrintSettings& settings) {
        const MdiForm* main = frmMdiForm();
        settings.rowShading = main && main->mnuIncludeRowShading() && main->mnuIncludeRowShading()->isChecked();
        // The unit shown names the pages; a report without units has none to name.
        const QString unit = m_labels[3]->text();
        settings.pageHeader = QStringLiteral("Project: ") + projectName() +
                              (unit.isEmpty() ? QString() : QStringLiteral(": QEL Unit: ") + unit) +
                              QStringLiteral(": Page <page number>");
    });

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(QStringLiteral("Plots to export"));
    m_list->hide();
}

void frmReportsA::buildFilterRows()
{
    m_frame2 = new QGroupBox(QStringLiteral("STEP 3: Optional Filtering"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setEnabled(false);
    placeInTwips(makeLabel(m_frame2, 1, QStringLiteral("Variables")), 120, 210, 1320, 225);
    placeInTwips(makeLabel(m_frame2, 2, QStringLiteral("Criteria")), 2340, 210, 1320, 225);
    // Rows count from 0 in the arrays and object names but from 1 in the accessible names, so the
    // first row is read out as "Variables 1".
    for (int i = 0; i < kFilterRowCount; ++i) {
        const int top = kFilterRowTop + i * kFilterRowStep;
        const QString number = QString::number(i + 1);
        m_variables[i] = new ui::DataCombo(m_frame2);
        m_variables[i]->setObjectName(ui::controlName(QStringLiteral("cboVariables"), i));
        m_variables[i]->setAccessibleName(QStringLiteral("Variables ") + number);
        m_variables[i]->setColumns({QStringLiteral("Variables")});
        m_variables[i]->setColumnWidth(0, 2400);
        m_variables[i]->setListOnly(true);
        placeInTwips(m_variables[i], 120, top, 1320, 315);
        // The row is captured by value, so each list keeps reporting its own row after the loop
        // has moved on.
        connect(m_variables[i], &ui::DataCombo::picked, this, [this, i] { variablePicked(i); });

        m_operators[i] = new ui::DataCombo(m_frame2);
        m_operators[i]->setObjectName(ui::controlName(QStringLiteral("cboEqual"), i));
        m_operators[i]->setAccessibleName(QStringLiteral("Operator ") + number);
        m_operators[i]->setColumnWidth(0, 600);
        m_operators[i]->setListOnly(true);
        for (const QString& op : FilterOperators())
            m_operators[i]->addItem(op);
        placeInTwips(m_operators[i], 1500, top, 780, 315);

        // The criteria list is not made list-only, unlike the variable and operator lists of the
        // same row.
        m_criteria[i] = new ui::DataCombo(m_frame2);
        m_criteria[i]->setObjectName(ui::controlName(QStringLiteral("cboCriteria"), i));
        m_criteria[i]->setAccessibleName(QStringLiteral("Criteria ") + number);
        m_criteria[i]->setColumns({QStringLiteral("Criteria")});
        m_criteria[i]->setColumnWidth(0, 2400);
        placeInTwips(m_criteria[i], 2340, top, 1320, 315);
    }
    const char* kinds[] = {"Plot-Type ratings", "Evidence of Use", "Management"};
    // The order of these buttons carries meaning: whaKindOf() takes index 1 as Use, 2 as
    // Management and otherwise Ratings, and sheetLayout() tests index 0. Being children of the
    // filter frame, they form a group apart from the data types.
    for (int i = 0; i < 3; ++i) {
        m_whaKinds[i] = new QRadioButton(QString::fromLatin1(kinds[i]), m_frame2);
        m_whaKinds[i]->setObjectName(ui::controlName(QStringLiteral("Option2"), i));
        placeInTwips(m_whaKinds[i], 3780, kFilterRowTop + i * 300, 1680, 255);
        m_whaKinds[i]->hide();
        connect(m_whaKinds[i], &QRadioButton::clicked, this, [this, i] { whaKindClicked(i); });
    }
    // One kind is checked from the start, so the wildlife report has a choice even if the user
    // touches none of the buttons. No click is emitted, so whaKindClicked() does not run here.
    m_whaKinds[0]->setChecked(true);
    m_run = makeButton(m_frame2, "cmdRun", QStringLiteral("R&un"));
    placeInTwips(m_run, 3780, 1470, 1680, 345);
    connect(m_run, &QPushButton::clicked, this, &frmReportsA::run);
    m_clear = makeButton(m_frame2, "cmdClear", QStringLiteral("&Clear"));
    placeInTwips(m_clear, 3780, 1935, 1680, 345);
    connect(m_clear, &QPushButton::clicked, this, &frmReportsA::clearFilters);
}

void frmReportsA::placeControls()
{
    placeInTwips(m_labels[4], 120, 60, 3000, 255);
    placeInTwips(m_chooser, 120, 330, 3000, 330);
    placeInTwips(m_printAll, 120, 780, 2400, 375);
    placeInTwips(m_mainMenu, 120, 1230, 2400, 375);
    placeInTwips(m_frame1, 3240, 60, 2640, 1140);
    placeInTwips(m_frame2, 6000, kFrame2Top, 5580, kFrame2Height);
    placeInTwips(m_labels[0], 120, 1650, 780, 255);
    placeInTwips(m_labels[3], 960, 1620, 1290, 285);
    placeInTwips(m_moveFirst, 120, 1995, 450, 345);
    placeInTwips(m_movePrevious, 600, 1995, 450, 345);
    placeInTwips(m_moveNext, 1080, 1995, 450, 345);
    placeInTwips(m_moveLast, 1560, 1995, 450, 345);
    placeInTwips(m_navigator, 2100, 2040, 2040, 255);
    placeInTwips(m_gauge, 4260, 2040, 1380, 255);
    // The grid and the plot list fill the window below their tops.
    const int width = this->width() * ui::kTwipsPerPixel;
    const int height = this->height() * ui::kTwipsPerPixel;
    // The grid leaves 100 twips free at the right and 500 below. In a window of 11700 by 7620 with
    // the grid at 2565 it becomes 11600 wide and 4555 high. The lower bound of 0 keeps a very
    // small window from giving a negative size.
    placeInTwips(m_grid, 0, m_gridTop, std::max(0, width - 100), std::max(0, height - (m_gridTop + 500)));
    placeInTwips(m_list, 120, kListTop, 3000, std::max(0, height - (kListTop + 500)));
}

void frmReportsA::setGridTop(int twips)
{
    // The top is kept in the member, not just applied, because each later resize places the grid
    // again from it.
    m_gridTop = twips;
    placeControls();
}

void frmReportsA::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
    // A resize can also reach the window while it is hidden, and then the main window's grid
    // commands must not be switched on for it.
    if (isVisible())
        setGridCommands(true);
}

// --- Showing, activation and leaving -------------------------------------------------------------

void frmReportsA::setGridCommands(bool enabled)
{
    MdiForm* main = frmMdiForm();
    if (!main)
        return;
    for (QAction* item : {main->mnuExportToExcel(), main->mnuExportGridToFile(), main->mnuPrint()})
        if (item)
            item->setEnabled(enabled);
}

void frmReportsA::showWindow()
{
    MdiForm* main = frmMdiForm();
    // The window is wrapped only once. Later calls find m_subWindow set and just bring it forward;
    // if the subwindow has been destroyed, the QPointer is null again.
    if (main && !m_subWindow) {
        m_subWindow = main->mdiArea()->addSubWindow(this, Qt::FramelessWindowHint);
        // Closing the subwindow deletes it, and this window goes with it as its child. unload()
        // relies on this.
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose);
        // The signal also comes for other subwindows, and with null when none is active, hence the
        // tests. With this window as context, the connection ends when the window does.
        connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w && w == m_subWindow && isVisible())
                activate();
        });
    }
    if (m_subWindow) {
        m_subWindow->showMaximized();
        main->mdiArea()->setActiveSubWindow(m_subWindow);
    } else {
        show();
    }
    // Needed besides the call in showEvent(), since a window that is already visible gets no new
    // show event, and its button caption and grid target would stay as they were. Running
    // activate() twice does no harm, as it only sets the same state again.
    activate();
}

void frmReportsA::activate()
{
    // The caption follows gReportsCaller and not exportMode(), so the openers must set the caller
    // before they call showWindow().
    m_mainMenu->setText(gReportsCaller == kExportCaller ? QStringLiteral("&Project Manager")
                                                         : QStringLiteral("&Main Menu"));
    // The main window's grid commands act on the report while it is shown.
    SetGridCommandTarget(this, {m_grid}, [this] { return sheetLayout(); });
    setGridCommands(true);
    UpdateUtilitiesMenu();
}

SheetLayout frmReportsA::sheetLayout() const
{
    // The report chosen as the export runs decides how its sheet is laid out.
    if (m_chooser->text() != QStringLiteral("WHA"))
        return SheetLayout::Report;
    return m_whaKinds[0]->isChecked() ? SheetLayout::WildlifeRatings : SheetLayout::Wildlife;
}

void frmReportsA::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised main window is restored.
    // The window was not hidden by the program then, so there is nothing to set up again.
    if (!event->spontaneous())
        activate();
}

void frmReportsA::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the main window also arrives here as a spontaneous event; the window must keep
    // its grid target then, because showEvent() does not set it again for such a case.
    if (event->spontaneous())
        return;
    ClearGridCommandTarget(this);
    // A hidden window takes no keys: they go back to the main window.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        if (MdiForm* main = frmMdiForm())
            main->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
}

void frmReportsA::mainMenu()
{
    MdiForm* main = frmMdiForm();
    // Leaving export mode only hides the window, which stays loaded with m_kind still Export. That
    // is why OpenReportingTool() asks exportMode() as well as the caller, which is cleared here.
    if (exportMode()) {
        // The project manager comes into view again; the window stays loaded,
        // but the export is over: the menu's "Reportin&g Tool" opens an
        // ordinary window.
        gReportsCaller.clear();
        if (main)
            main->Picture(1)->hide();
        if (m_subWindow)
            m_subWindow->hide();
        else
            hide();
    } else {
        unload();
    }
    UpdateUtilitiesMenu();
}

void frmReportsA::unload()
{
    forgetUnits();
    ClearGridCommandTarget(this);
    if (exportMode() || gReportsCaller == kExportCaller)
        gReportsCaller.clear();
    // Must happen here and not wait for the QPointer: the deletion below is deferred, and until
    // then LoadedReportsWindow() and the openers would still be given the window that is going
    // away.
    if (instance() == this)
        instance() = nullptr;
    if (MdiForm* main = frmMdiForm())
        main->Picture(1)->show();
    if (m_subWindow) {
        m_subWindow->hide();
        // With WA_DeleteOnClose Qt deletes the subwindow later, from the event loop, just as
        // deleteLater() does in the other branch. This object therefore still exists for the calls
        // below and for mainMenu() after it returns.
        m_subWindow->close();
    } else {
        hide();
        deleteLater();
    }
    // Comes after the hiding, because activate() and resizeEvent() switch these commands on while
    // the window is visible.
    setGridCommands(false);
    UpdateUtilitiesMenu();
}

qint64 frmReportsA::projectId() const
{
    return exportMode() ? m_exportProjectId : gCurrentProjectID;
}

QString frmReportsA::projectName() const
{
    return exportMode() ? m_exportProjectName : gCurrentProjectName;
}

void frmReportsA::setUpForExport(qint64 projectId, const QString& projectName)
{
    // From here on exportMode() is true, and projectId() and projectName() answer with the two
    // values set next instead of the open project.
    m_kind = ReportKind::Export;
    m_exportProjectId = projectId;
    m_exportProjectName = projectName;
    // The print button is hidden along with the rest, although it gets its "&Export" caption
    // below.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_printAll, m_gauge, m_labels[0], m_labels[3], m_moveFirst,
                                                           m_movePrevious, m_moveNext, m_moveLast, m_navigator,
                                                           m_whaKinds[0], m_whaKinds[1], m_whaKinds[2], m_labels[4]})
        hidden->hide();
    m_frame1->setTitle(QStringLiteral("STEP 1: Choose Data Type"));
    m_frame1->setEnabled(true);
    m_frame2->setTitle(QStringLiteral("STEP 2: Optional Filtering"));
    m_printAll->setText(QStringLiteral("&Export"));
    m_chooser->removeAll();
    // Agrees with m_kind: ReportKindOf() turns this text into Export.
    m_chooser->setText(QStringLiteral("Export"));
    // The variable lists hold the environment names once, however often the
    // window is set up.
    ClearCbo();
    LoadEnvFilter();
    // setChecked() emits no clicked signal, so the handler has to be called by hand after it.
    m_dataTypes[2]->setChecked(true);
    dataTypeClicked();
    activate();
}

frmReportsA* LoadedReportsWindow()
{
    return instance();
}

frmReportsA* OpenReportingTool()
{
    // A window left in export mode does not come back as a plot chooser.
    if (frmReportsA* loaded = instance(); loaded && (loaded->exportMode() || gReportsCaller == kExportCaller)) {
        gReportsCaller.clear();
        // Unloading empties instance(), so a new window is made below. It also shows the main
        // panel, which is why the pictures are hidden only after this.
        loaded->unload();
    }
    gReportsCaller.clear();
    gCurrentFormName = kReportsFormName;
    if (MdiForm* main = frmMdiForm())
        for (int picture : {1, 2, 3})
            main->Picture(picture)->hide();
    // An ordinary window that is still loaded is used again with everything it holds.
    if (!instance())
        instance() = new frmReportsA;
    instance()->showWindow();
    return instance();
}

frmReportsA* OpenReportsForExport(qint64 projectId, const QString& projectName)
{
    if (frmReportsA* loaded = instance()) {
        // An export never takes over a loaded window, even one already in export mode; it starts
        // from fresh controls and an empty unit list.
        loaded->unload();
        // Unloading brings the main panel back over the window area; the
        // chooser stands over the project manager that asked, in that area.
        if (MdiForm* main = frmMdiForm())
            main->Picture(1)->hide();
    }
    // Set after the unloading, which may clear the caller, and before showWindow(), which reads it
    // for the button's caption.
    gReportsCaller = kExportCaller;
    instance() = new frmReportsA;
    instance()->showWindow();
    // Must come before the keyboard is given out: takeKeyboard() picks the first visible and
    // enabled control, and this step decides which ones are.
    instance()->setUpForExport(projectId, projectName);
    // In front of the project manager that asked, with the keyboard.
    takeKeyboard(instance());
    return instance();
}

frmReportsA* OpenReportsForExport()
{
    return OpenReportsForExport(gCurrentProjectID, gCurrentProjectName);
}

}  // namespace kalto::reports
