// The reporting window's steps: the report choice, the data type, "R&un"
// with its unit list, the unit shown and its report, the navigation,
// "&Print all Units" and "&Export".
#include "platform/ui/Notice.h"
#include "reports/ReportsWindow.h"
#include "reports/ReportsWorking.h"

#include "platform/db/Database.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/Ui.h"
#include "projects/PlotChoices.h"
#include "reports/UnitReports.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace kalto::reports {

namespace {

QString totalText(const QVariant& count)
{
    return QStringLiteral("Total records: ") + count.toString();
}

// Esc pressed anywhere in the window's top-level window while the units
// print: the printing stops before the next unit. The window itself takes
// no keys while it works, so the key is caught on its way.
class EscapeWatch : public QObject {
public:
    explicit EscapeWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }
    EscapeWatch(const EscapeWatch&) = delete;
    EscapeWatch& operator=(const EscapeWatch&) = delete;
    bool pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_window || widget->window() != m_window->window())
            return false;
        m_pressed = true;
        return true;
    }

private:
    QPointer<QWidget> m_window;
    bool m_pressed = false;
};

}  // namespace

CaptionLabel* frmReportsA::Label1(int index) const
{
    return index >= 0 && index < 5 ? m_labels[index] : nullptr;
}

QRadioButton* frmReportsA::Option1(int index) const
{
    return index >= 0 && index < 3 ? m_dataTypes[index] : nullptr;
}

QRadioButton* frmReportsA::Option2(int index) const
{
    return index >= 0 && index < 3 ? m_whaKinds[index] : nullptr;
}

void frmReportsA::letEventsRun()
{
    QCoreApplication::processEvents();
}

void frmReportsA::setNavigationEnabled(bool enabled)
{
    for (QPushButton* b : {m_moveFirst, m_movePrevious, m_moveNext, m_moveLast})
        b->setEnabled(enabled);
}

void frmReportsA::forgetUnits()
{
    m_units.reset();
    m_unitCount = 0;
}

void frmReportsA::clearDataTypes()
{
    for (QRadioButton* option : m_dataTypes) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

// --- The report choice ---------------------------------------------------------------------------

void frmReportsA::reportPicked()
{
    const ReportKind kind = ReportKindOf(m_chooser->text());
    // Export mode's variable lists are filled once, by its set-up.
    if (kind == ReportKind::Export || exportMode())
        return;
    m_kind = kind;
    // The units and "&Print all Units" belong to the report that listed them.
    forgetUnits();
    m_printAll->hide();
    m_printAll->setEnabled(false);

    // The window as a fresh choice finds it.
    for (QWidget* shown : std::initializer_list<QWidget*>{m_labels[0], m_frame1, m_frame2})
        shown->show();
    m_frame1->setEnabled(true);
    m_labels[0]->setCaption(QStringLiteral("QEL Unit"));
    m_labels[3]->setCaption(QString());
    m_grid->removeAllColumns();
    clearDataTypes();
    m_frame2->setEnabled(false);
    for (QWidget* shown : std::initializer_list<QWidget*>{m_moveFirst, m_movePrevious, m_moveNext, m_moveLast, m_navigator})
        shown->show();
    m_navigator->clear();
    setNavigationEnabled(false);
    for (QRadioButton* kindOption : m_whaKinds)
        kindOption->hide();
    ClearCbo();
    m_totalRecs->clear();
    setGridTop(kGridTopBelowMainMenu);
    ui::placeInTwips(m_totalRecs, 2640, 1260, 1800, 255);
    m_totalRecs->show();
    QPointer<frmReportsA> self(this);
    letEventsRun();
    letEventsRun();
    if (!self)
        return;

    switch (m_kind) {
    case ReportKind::Vegetation:
        setGridTop(kGridTopBelowFilters);
        ui::placeInTwips(m_totalRecs, 2310, 1620, 1800, 255);
        LoadVegFilter();
        break;
    case ReportKind::Environment:
        setGridTop(kGridTopBelowFilters);
        LoadEnvFilter();
        break;
    case ReportKind::Wha:
        setGridTop(kGridTopBelowFilters);
        for (QWidget* hidden : std::initializer_list<QWidget*>{m_moveFirst, m_movePrevious, m_moveNext, m_moveLast,
                                                               m_navigator, m_totalRecs})
            hidden->hide();
        LoadWHAFilter();
        for (QRadioButton* kindOption : m_whaKinds)
            kindOption->show();
        m_dataTypes[2]->setChecked(true);
        dataTypeClicked();
        break;
    default:
        if (!IsSummaryReport(m_kind))
            break;
        for (QWidget* hidden : std::initializer_list<QWidget*>{m_moveFirst, m_movePrevious, m_moveNext, m_moveLast,
                                                               m_navigator, m_labels[0], m_frame1, m_frame2})
            hidden->hide();
        repaint();
        letEventsRun();
        if (!self)
            return;
        switch (m_kind) {
        case ReportKind::PlotsPerQel: LoadPlotsPerQEL(); break;
        case ReportKind::GroupPlotNumberSpecies: LoadGrpPlotNumberSppAvgCover(); break;
        case ReportKind::GroupQelSpecies: LoadGrpQELSppAvgCover(); break;
        case ReportKind::GroupLifeformSpecies: LoadGrpLifeformSppAvgCover(); break;
        case ReportKind::AllSpecies: LoadSppAvgCover(); break;
        case ReportKind::QelPlotLayerSpecies: LoadGrpQelPlotLayerSppAvgCover(); break;
        default: break;
        }
        break;
    }
    placeControls();
}

void frmReportsA::dataTypeClicked()
{
    m_frame2->setEnabled(true);
    clearFilters();
    m_grid->removeAllColumns();
    setNavigationEnabled(false);
    // Another kind of plots: the units listed before are not this report's.
    if (!exportMode()) {
        forgetUnits();
        m_printAll->hide();
        m_printAll->setEnabled(false);
    }
}

void frmReportsA::whaKindClicked(int index)
{
    m_labels[0]->setCaption(m_whaKinds[index]->text());
}

void frmReportsA::clearFilters()
{
    for (int i = 0; i < kFilterRowCount; ++i) {
        m_variables[i]->setText(QString());
        m_criteria[i]->setText(QString());
    }
    setNavigationEnabled(false);
    m_navigator->clear();
    m_grid->removeAllColumns();
}

// --- "R&un" ----------------------------------------------------------------------------------------

void frmReportsA::run()
{
    if (m_kind == ReportKind::Wha && !m_whaKinds[0]->isChecked() && !m_whaKinds[1]->isChecked() &&
        !m_whaKinds[2]->isChecked()) {
        ui::MsgBox(QStringLiteral("Please select a WHA report to run."));
        return;
    }
    // A row that cannot be run stops here, before any query.
    if (const std::optional<FilterProblem> problem = CheckFilterRows(filterRows(), m_variableNames, &plotColumnType)) {
        ui::MsgBox(problem->message);
        return;
    }
    if (!gUserDatabase)
        return;
    QPointer<frmReportsA> self(this);
    Working working(this);
    if (m_kind == ReportKind::Wha) {
        if (CreateWHAPreQueries())
            RunWHAPreQueries();
        return;
    }
    m_labels[3]->setCaption(QString());
    letEventsRun();
    if (!self)
        return;

    // The unit list. Export mode lists every unit of the project's plots of
    // the data type chosen, with or without vegetation.
    const BoundClause query = UnitListQuery(boundWhere(), boundHave(), projectId(), dataType(),
                                            m_kind == ReportKind::Vegetation);
    m_grid->setCaption(m_chooser->text());
    db::RecordsetPtr units;
    try {
        ui::BusyCursor busy;
        units = db::Recordset::snapshot(gUserDatabase, query.text, query.params);
    } catch (const db::DbError& e) {
        forgetUnits();
        setNavigationEnabled(false);
        m_navigator->clear();
        ui::ShowDbError(e, QStringLiteral("The units could not be listed."));
        return;
    }
    m_units = units;
    m_unitCount = m_units->recordCount();
    if (m_unitCount == 0) {
        // Nothing to move through, print or export; shown as an empty grid,
        // and said.
        ui::sayNoticeWhereKeysAre(m_totalRecs, totalText(0));
        forgetUnits();
        setNavigationEnabled(false);
        m_navigator->clear();
        m_printAll->hide();
        m_printAll->setEnabled(false);
        if (exportMode())
            m_list->clear();
        return;
    }
    if (exportMode()) {
        m_printAll->show();
        m_printAll->setEnabled(true);
        if (const auto& loadExport = reportsExportTargets().loadExport)
            loadExport(*this);
        return;
    }
    showCurrentUnit();
    if (!self)
        return;
    setNavigationEnabled(true);
    m_printAll->setEnabled(true);
    m_printAll->show();
}

// --- The unit shown ------------------------------------------------------------------------------

void frmReportsA::showCurrentUnit()
{
    if (!m_units || m_units->bof() || m_units->eof())
        return;
    const QVariant total = m_units->value(QStringLiteral("Total"));
    m_labels[3]->setCaption(UnitCaption(m_units->value(QStringLiteral("Zone")), m_units->value(QStringLiteral("SubZone")),
                                        m_units->value(QStringLiteral("SiteSeries"))));
    m_totalRecs->setText(totalText(total));
    ui::sayNoticeWhereKeysAre(m_totalRecs, m_totalRecs->text());
}

void frmReportsA::captionSet()
{
    if (m_units)
        m_navigator->setText(QStringLiteral("   Plot %1 of %2").arg(m_units->absolutePosition() + 1).arg(m_unitCount));
    m_reportFailed = false;
    if (m_labels[3]->text().isEmpty()) {
        m_grid->removeAllColumns();
        return;
    }
    switch (m_kind) {
    case ReportKind::Vegetation: m_reportFailed = !LoadVeg(); break;
    case ReportKind::Environment: m_reportFailed = !LoadEnv(); break;
    default: break;
    }
}

void frmReportsA::moveUnits(const std::function<void(db::Recordset&)>& move)
{
    if (!m_units)
        return;
    Working working(this);
    move(*m_units);
    showCurrentUnit();
}

void frmReportsA::moveFirst()
{
    moveUnits([](db::Recordset& units) { units.moveFirst(); });
}

void frmReportsA::movePrevious()
{
    // Never before the first unit.
    moveUnits([](db::Recordset& units) {
        if (!units.bof())
            units.movePrevious();
        if (units.bof())
            units.moveFirst();
    });
}

void frmReportsA::moveNext()
{
    // Never past the last unit.
    moveUnits([](db::Recordset& units) {
        if (!units.eof())
            units.moveNext();
        if (units.eof())
            units.moveLast();
    });
}

void frmReportsA::moveLast()
{
    moveUnits([](db::Recordset& units) { units.moveLast(); });
}

// --- The environment unit report -----------------------------------------------------------------

bool frmReportsA::unitReportCanRun()
{
    if (!gUserDatabase || !m_units || m_units->bof() || m_units->eof())
        return false;
    // The filter rows may have changed since "R&un".
    if (const std::optional<FilterProblem> problem = CheckFilterRows(filterRows(), m_variableNames, &plotColumnType)) {
        m_grid->removeAllColumns();
        ui::MsgBox(problem->message);
        return false;
    }
    return true;
}

bool frmReportsA::LoadEnv()
{
    if (!unitReportCanRun())
        return false;
    Working working(this);
    const BoundClause unit = UnitCondition(m_units->value(QStringLiteral("Zone")),
                                           m_units->value(QStringLiteral("SubZone")),
                                           m_units->value(QStringLiteral("SiteSeries")));
    const BoundClause query = EnvironmentQuery(boundWhere(), unit, projectId(), dataType());
    EnvironmentReport report;
    try {
        ui::BusyCursor busy;
        report = RunEnvironmentReport(*gUserDatabase, query, [this](int plot, int plots) {
            if (plot == 0) {
                m_gauge->setRange(0, plots);
                m_gauge->show();
                m_totalRecs->setText(totalText(plots));
            }
            m_gauge->setValue(plot);
        });
        ui::sayNoticeWhereKeysAre(m_totalRecs, m_totalRecs->text());
        // A column per plot: twins the eye reads alike are headed by their place.
        if (!report.plotNumbers.isEmpty()) {
            const DataType kinds = dataType();
            const QHash<QString, QString> twins = TwinNumbersByPlace(
                *gUserDatabase, projectId(),
                kinds == DataType::LongForm  ? std::optional<bool>(false)
                : kinds == DataType::Orlanti ? std::optional<bool>(true)
                                             : std::nullopt);
            for (QString& number : report.plotNumbers)
                number = twins.value(number, number);
        }
        if (!report.plotNumbers.isEmpty())
            ShowEnvironmentReport(*m_grid, std::move(report));
        else
            m_grid->removeAllColumns();
        m_gauge->hide();
    } catch (const db::DbError& e) {
        m_gauge->hide();
        m_grid->removeAllColumns();
        ui::ShowDbError(e, QStringLiteral("The report of the unit %1 could not be made.").arg(m_labels[3]->text()));
        return false;
    }
    return true;
}

// --- "&Print all Units" and "&Export" -------------------------------------------------------------

void frmReportsA::printAllOrExport()
{
    if (exportMode())
        exportPlots();
    else
        printAllUnits();
}

void frmReportsA::printAllUnits()
{
    if (!m_units || m_unitCount == 0 || (m_kind != ReportKind::Environment && m_kind != ReportKind::Vegetation))
        return;
    // This system cannot print without asking where to: one dialog for all
    // the units, Cancel prints nothing.
    const std::unique_ptr<QPrinter> printer = ui::PrintDialog();
    if (!printer)
        return;
    QPointer<frmReportsA> self(this);
    Working working(this);
    m_grid->printSettings().headerFontName = QStringLiteral("Times New Roman");
    m_grid->printSettings().fontName = QStringLiteral("Arial");
    // Into a file, every unit goes into the one document, each from a new
    // page; on a printer each unit is a job of its own.
    std::optional<ui::PrintJob> document;
    if (printer->outputFormat() == QPrinter::PdfFormat)
        document.emplace(*printer);
    bool printed = false;
    std::optional<QString> failure;
    if (document && !document->isActive())
        failure = document->finish();
    const EscapeWatch escape(this);
    m_units->moveLast();
    const int units = m_units->recordCount();
    m_units->moveFirst();
    for (int k = 0; k < units && !failure && !escape.pressed(); ++k) {
        m_labels[3]->setCaption(UnitCaption(m_units->value(QStringLiteral("Zone")),
                                            m_units->value(QStringLiteral("SubZone")),
                                            m_units->value(QStringLiteral("SiteSeries"))));
        letEventsRun();
        if (!self)
            return;
        // A report that failed has said so once: the rest are not printed;
        // after Esc the unit in hand is not printed either.
        if (m_reportFailed || escape.pressed())
            break;
        if (!m_labels[3]->text().isEmpty() && m_grid->rows() > 0) {
            if (document) {
                m_grid->print(document->painter(), document->device(), printed);
            } else {
                ui::PrintJob job(*printer);
                if (job.isActive())
                    m_grid->print(job.painter(), job.device(), false);
                failure = job.finish();
            }
            printed = printed || !failure;
        }
        m_units->moveNext();
    }
    if (document && !failure) {
        // The units printed so far make a whole file; none printed, no file.
        if (!printed)
            document->drop();
        else
            failure = document->finish();
    }
    if (failure)
        ui::MsgBox(QStringLiteral("The units could not be printed: ") + *failure + u'.', ui::vbExclamation);
}

void frmReportsA::exportPlots()
{
    if (!gUserDatabase)
        return;
    // The export takes the listed plots by their keys from the list itself:
    // nothing is kept in the database, which an export only reads.
    Working working(this);
    if (const auto& exportWithFilter = reportsExportTargets().exportWithFilter)
        exportWithFilter(*this);
    QApplication::beep();
}

}  // namespace kalto::reports
