// The reporting window's reports beyond the environment unit report: the
// vegetation unit report, the wildlife habitat reports and the six
// summaries. Each says in plain words when the database refuses it; the
// pointer and the progress bar come back either way.
#include "platform/ui/Notice.h"
#include "reports/ReportsWindow.h"
#include "reports/ReportsWorking.h"

#include "platform/db/Database.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "reports/ReportTable.h"
#include "reports/SummaryReports.h"
#include "reports/UnitReports.h"
#include "reports/VegetationReport.h"
#include "reports/WhaReports.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QProgressBar>
#include <QRadioButton>

namespace kalto::reports {

namespace {

QString totalRecords(qsizetype count)
{
    return QStringLiteral("Total records: ") + QString::number(count);
}

// The common run of the summaries: the table read, its rows counted and
// shown, 110 twips per character of a column's name and at least 1,000.
void showSummary(frmReportsA& window, const std::function<ReportTable()>& read, const QString& failure)
{
    ReportTable table;
    try {
        // Lives only inside the try block, so the normal pointer is back before either message box
        // opens.
        ui::BusyCursor busy;
        table = read();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, failure);
        return;
    }
    if (table.isEmpty()) {
        ui::MsgBox(QStringLiteral("No records were found in this report."));
        return;
    }
    QProgressBar* gauge = window.Gauge();
    // Zero to zero would turn a QProgressBar into an endless busy bar; the empty table has already
    // returned above.
    gauge->setRange(0, table.rowCount());
    window.lblTotalRecs()->setText(totalRecords(table.rowCount()));
    gauge->show();
    // A name of 9 characters comes to 990 and is raised to 1000, while one of 12 gets 1320. The
    // callback moves the bar as rows are shown.
    ShowReportTable(*window.SSDBGrid1(), table, 110, 1000, [gauge](int row) { gauge->setValue(row); });
    gauge->hide();
    // The count is said once the report is shown, where the user is.
    ui::sayNoticeWhereKeysAre(window.lblTotalRecs(), window.lblTotalRecs()->text());
}

void showSummaryQuery(frmReportsA& window, const BoundClause& query)
{
    // Without an open database the summary does nothing and says nothing.
    if (!gUserDatabase)
        return;
    // Capturing the query by reference works because showSummary() calls the reader before it
    // returns and does not keep it.
    showSummary(
        window, [&query] { return ReadSummary(*gUserDatabase, query); },
        QStringLiteral("The report \"%1\" could not be made.").arg(window.SSDBCombo1()->text()));
}

}  // namespace

// --- The vegetation unit report ------------------------------------------------------------------

bool frmReportsA::LoadVeg()
{
    if (!unitReportCanRun())
        return false;
    // Holds the window in its working state until the function is left, by whichever return.
    Working working(this);
    // The values are written into the SQL text because it is stored as a named query, and
    // ReadVegetationReport() is given only the database, with no values to bind.
    const QString unit = InlineParams(UnitCondition(m_units->value(QStringLiteral("Zone")),
                                                    m_units->value(QStringLiteral("SubZone")),
                                                    m_units->value(QStringLiteral("SiteSeries"))));
    const QString sql = VegetationQuerySql(BuildWhere(), unit, gCurrentProjectID, dataType());
    VegetationReport report;
    try {
        ui::BusyCursor busy;
        RecreateTempQuery(*gUserDatabase, kVegetationQueryName, sql);
        report = ReadVegetationReport(*gUserDatabase);
    } catch (const db::DbError& e) {
        // Clears the grid so that the previous unit's rows do not stand under the caption of the
        // unit that failed.
        m_grid->removeAllColumns();
        ui::ShowDbError(e, QStringLiteral("The report of the unit %1 could not be made.").arg(m_labels[3]->text()));
        return false;
    }
    // Said before the limit is tested, so the user learns how many plots there are even when the
    // report is refused.
    m_totalRecs->setText(totalRecords(report.plots));
    ui::sayNoticeWhereKeysAre(m_totalRecs, m_totalRecs->text());
    // Too many plots, like no rows further down, counts as an answer and not a failure: the grid
    // is emptied and the result is true.
    if (report.plots > kVegetationPlotLimit) {
        m_grid->removeAllColumns();
        ui::MsgBox(QStringLiteral("There is a limit on the amount of Plots you can place in a Report. The max is 240. "
                                  "Please filter the query to obtain less than 240 Plots."));
        return true;
    }
    if (report.rows.empty()) {
        m_grid->removeAllColumns();
        ui::MsgBox(QStringLiteral("No Records found"));
        return true;
    }
    ShowVegetationReport(*m_grid, std::move(report));
    return true;
}

// --- The wildlife habitat reports ----------------------------------------------------------------

namespace {

// Ratings is the fallback, so the function gives a kind even if no button is checked.
WhaKind whaKindOf(const frmReportsA& window)
{
    if (window.Option2(1)->isChecked())
        return WhaKind::Use;
    if (window.Option2(2)->isChecked())
        return WhaKind::Management;
    return WhaKind::Ratings;
}

}  // namespace

// First half of the wildlife report. The project, filter rows and data type go into the queries
// made here; RunWHAPreQueries() passes on only the kind, so it must run after this, with the same
// kind still checked.
bool frmReportsA::CreateWHAPreQueries()
{
    if (!gUserDatabase)
        return false;
    try {
        ui::BusyCursor busy;
        QStringList plotColumns;
        for (const db::FieldInfo& field : gUserDatabase->fields(QStringLiteral("tblPlotData")))
            plotColumns << field.name;
        const QString plotSite =
            PlotSiteSql(gCurrentProjectID, WhaFilterPart(BuildWhere()), dataType(), plotColumns);
        CreateWhaQueries(*gUserDatabase, whaKindOf(*this), plotSite);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The wildlife habitat report could not be prepared."));
        return false;
    }
    return true;
}

void frmReportsA::RunWHAPreQueries()
{
    // Letting events run can destroy this window or close the database. The QPointer shows whether
    // the window survived, and no member may be used before that test.
    QPointer<frmReportsA> self(this);
    letEventsRun();
    if (!self || !gUserDatabase)
        return;
    ReportTable table;
    try {
        ui::BusyCursor busy;
        table = ReadReport(*gUserDatabase, WhaReportSql(whaKindOf(*this)));
    } catch (const db::DbError& e) {
        // The grid keeps what it showed.
        ui::ShowDbError(e, QStringLiteral("The wildlife habitat report could not be made."));
        return;
    }
    // An empty result clears the grid, whereas a failed read above leaves it alone.
    if (table.isEmpty()) {
        ui::MsgBox(QStringLiteral("No records found"));
        m_grid->removeAllColumns();
        return;
    }
    m_gauge->setRange(0, table.rowCount());
    m_gauge->show();
    // Uses 100 twips per character and a minimum of 0, so short names get narrow columns here,
    // unlike in the summaries.
    ShowReportTable(*m_grid, table, 100, 0, [this](int row) { m_gauge->setValue(row); });
    m_gauge->hide();
    QApplication::beep();
    ui::sayNoticeWhereKeysAre(m_grid, totalRecords(table.rowCount()));
}

// --- The summary reports -------------------------------------------------------------------------

void frmReportsA::LoadPlotsPerQEL()
{
    if (!gUserDatabase)
        return;
    try {
        ui::BusyCursor busy;
        // A failure here is reported but does not end the report, which has its own error handling
        // in showSummaryQuery().
        RewriteQelUnits(*gUserDatabase);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The QEL units of the plots could not be brought up to date; the report "
                                          "lists them as they are stored."));
    }
    showSummaryQuery(*this, PlotsPerQelQuery(gCurrentProjectID));
}

void frmReportsA::LoadGrpPlotNumberSppAvgCover()
{
    showSummaryQuery(*this, PlotNumberSpeciesQuery(gCurrentProjectID));
}

void frmReportsA::LoadGrpQELSppAvgCover()
{
    showSummaryQuery(*this, QelSpeciesQuery(gCurrentProjectID));
}

void frmReportsA::LoadGrpLifeformSppAvgCover()
{
    // Checked here because the database is used before showSummary() is reached.
    if (!gUserDatabase)
        return;
    ReportTable table;
    try {
        ui::BusyCursor busy;
        // The crosstab is read in two steps: the named query is made anew for the current project,
        // then ReadLifeformCrosstab() reads with only the database to go by. The order cannot be
        // changed.
        RecreateTempQuery(*gUserDatabase, kLifeformQueryName, LifeformQuerySql(gCurrentProjectID));
        table = ReadLifeformCrosstab(*gUserDatabase);
    } catch (const db::DbError& e) {
        // No species limit stands any more: the user hears what failed.
        ui::ShowDbError(e, QStringLiteral("The report \"%1\" could not be made.").arg(SSDBCombo1()->text()));
        return;
    }
    // The table has already been read, so the reader only hands it over, which works once, as the
    // move empties it. It raises no database error, hence the empty failure text.
    showSummary(*this, [&table] { return std::move(table); }, QString());
}

void frmReportsA::LoadSppAvgCover()
{
    showSummaryQuery(*this, AllSpeciesQuery(gCurrentProjectID));
}

void frmReportsA::LoadGrpQelPlotLayerSppAvgCover()
{
    showSummaryQuery(*this, QelPlotLayerSpeciesQuery(gCurrentProjectID));
}

}  // namespace kalto::reports
