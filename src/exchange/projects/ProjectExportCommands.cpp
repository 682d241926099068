/*
 * Leads the user from the project list to a finished export along one of two paths. Without a
 * filter the whole project is written at once; with one, the reports window takes over, LoadExport
 * fills its list with the matching plots, and ExportK5WithFilter writes what that list holds. The
 * list items carry the plot keys from one step to the next, so LoadExport has to run first. Both
 * paths end in ExportProject and show either its message or the completion notice.
 */
#include "exchange/projects/ProjectExportCommands.h"

#include "exchange/projects/LinkedRun.h"
#include "exchange/projects/ProjectExport.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/ProgressSteps.h"
#include "platform/ui/Ui.h"
#include "projects/PlotChoices.h"
#include "projects/ProjectChoices.h"
#include "projects/ProjectManager.h"
#include "reports/ReportsWindow.h"
#include "shell/Globals.h"
#include "shell/NewDatabaseFile.h"
#include "shell/PlotKeys.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <unordered_map>

namespace kalto::exchange {

namespace {

// Said once the file is whole on the disk: the user may take the disk.
QString exportCompleted(const QString& target)
{
    return QStringLiteral("Export Completed.\n\n") + OnTheDisk(target);
}

}  // namespace

// Checks run from cheapest to most involved, and each one ends the command before a file name is
// asked for.
void ExportK5(frmProjectManager& manager)
{
    if (!gUserDatabase) return;
    const qint64 projectId = manager.selectedProjectId();
    // Zero stands for no selection.
    if (projectId == 0) {
        ui::MsgBox(QStringLiteral("Please select the Project to export from the list box."));
        return;
    }
    QString name;
    QStringList unnamed;
    try {
        const auto rows =
            gUserDatabase->query(QStringLiteral("SELECT ProjectName FROM tblProjectManager WHERE ProjectID = ?"), {projectId});
        // A project deleted meanwhile: nothing to export, nothing to say.
        if (rows.empty()) return;
        name = rows.front()[0].toString();
        // The list is filled only when this project's own name shows as none, so a properly named
        // project passes even if others lack a name.
        if (ShowsAsNoName(name)) unnamed = ProjectsShownAsNoName(*gUserDatabase, projectId);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The projects could not be read."));
        return;
    }
    // Its file would not come back through Import Kalto 5.0: said before
    // anything is chosen or written.
    if (!unnamed.isEmpty()) {
        ui::MsgBox(NoNameExportRefusal(unnamed, QStringLiteral("Import Kalto 5.0")), ui::vbOKOnly | ui::vbExclamation,
                   QStringLiteral("Export Project"));
        return;
    }
    // Any answer but Yes exports the whole project.
    if (ui::MsgBox(QStringLiteral("Do you want to filter the Project you are about to Export?"), ui::vbYesNo,
                   QStringLiteral("Export Project")) != ui::vbYes) {
        ExportK5NoFilter(projectId);
        return;
    }
    reports::OpenReportsForExport(projectId, name);
}

void ExportK5NoFilter(qint64 projectId)
{
    const std::optional<QString> target = ChooseExportFile();
    if (!target) return;
    // The screen repaints after the dialog.
    QCoreApplication::processEvents();
    // Held in an optional so that it can be closed before the closing message appears. 17 is the
    // progress value of the last export step.
    std::optional<ProgressGauge> gauge(std::in_place, 17);
    const std::optional<QString> failure = ExportProject(projectId, std::nullopt, *target, [&](const ExportStep& step) {
        gauge->step(step.caption, step.progress);
    });
    gauge.reset();
    if (failure)
        ui::MsgBox(*failure, ui::vbOKOnly | ui::vbExclamation);
    else
        ui::MsgBox(exportCompleted(*target));
}

// Expects the window to hold the project and the data type already, and leaves in List1 the exact
// set that ExportK5WithFilter will write.
void LoadExport(reports::frmReportsA& window)
{
    if (!gUserDatabase) return;
    const reports::BoundClause where = window.boundWhere();
    // The plots of the data type chosen in the first step that pass the filter.
    QString sql = QStringLiteral("SELECT PlotID, PlotNumber FROM tblPlotData ");
    // Values bind by position, so the filter's come first and the project's key is appended last,
    // matching its `?` after the filter text. A filter with values a and b gives a, b, projectId.
    QVariantList params = where.params;
    // The filter text brings its own WHERE and must end in a blank, since AND is joined straight
    // on.
    sql += where.isEmpty() ? QStringLiteral("WHERE ") : where.text + QStringLiteral("AND ");
    sql += QStringLiteral("tblPlotData.ProjectID = ?") + reports::DataTypeCondition(window.dataType()) +
           QStringLiteral(" ORDER BY tblPlotData.PlotNumber, tblPlotData.PlotID");
    params << window.projectId();

    window.SSDBGrid1()->hide();
    QProgressBar* bar = window.Gauge();
    QListWidget* list = window.List1();
    // Rows left from an earlier listing would otherwise be exported as well.
    list->clear();
    try {
        const ui::BusyCursor busy;
        const auto rows = gUserDatabase->query(sql, params);
        // Twins are each listed, told apart by their kind and place on the forms.
        std::unordered_map<qint64, PlotChoice> plots;
        // Covers the project's plots regardless of the filter; the query's rows decide which are
        // listed, and this map only supplies their captions.
        for (PlotChoice& plot : ProjectPlotChoices(*gUserDatabase, window.projectId()))
            plots.emplace(plot.plotId, std::move(plot));
        bar->setRange(0, int(rows.size()));
        bar->setValue(0);
        bar->show();
        list->show();
        int listed = 0;
        for (const db::Row& row : rows) {
            const qint64 plotId = row[0].toLongLong();
            const auto plot = plots.find(plotId);
            // A plot without an entry in the map is still listed, under its bare number. Passing
            // the list as parent adds the item and makes the list its owner.
            auto* item = new QListWidgetItem(plot != plots.end() ? PlotShown(plot->second) : CharactersShown(row[1].toString()), list);
            // The export reads this key back, not the caption, which need not identify a plot.
            item->setData(reports::kListedPlotId, plotId);
            item->setData(reports::kListedPlotNumber, row[1]);
            ui::moveBar(bar, listed++);
        }
    } catch (const db::DbError& e) {
        bar->hide();
        // Nothing listed, nothing to export.
        window.cmdPrintAll()->hide();
        ui::ShowDbError(e, QStringLiteral("The plots could not be listed."));
        return;
    }
    bar->hide();
}

void ExportK5WithFilter(reports::frmReportsA& window)
{
    const std::optional<QString> target = ChooseExportFile();
    if (!target) return;
    // Pending events run further down may close the window. The project's key and the plots are
    // therefore copied out beforehand, and the window is reached only through this guarded pointer
    // afterwards.
    const QPointer<reports::frmReportsA> alive(&window);
    const qint64 projectId = window.projectId();
    // Exactly the plots the list shows, by their keys.
    std::vector<qint64> plots;
    // Goes through every item, whether selected or not.
    for (int i = 0; i < window.List1()->count(); ++i)
        plots.push_back(window.List1()->item(i)->data(reports::kListedPlotId).toLongLong());
    QCoreApplication::processEvents();
    // Guarded separately, because the bar can also vanish while the export runs; the pointer then
    // turns null and the steps go unshown while the writing carries on.
    QPointer<QProgressBar> bar = alive ? alive->Gauge() : nullptr;
    if (bar) {
        bar->show();
        // The same scale as the gauge of the unfiltered export, since both receive the progress
        // values of ProjectExportSteps.
        bar->setRange(0, 17);
        // From its start, whatever the listing left on it.
        bar->setValue(0);
        // Paints at once instead of waiting for the event loop.
        bar->repaint();
    }
    const std::optional<QString> failure = ExportProject(projectId, plots, *target, [&](const ExportStep& step) {
        if (!bar) return;
        bar->setValue(step.progress);
        bar->repaint();
    });
    if (failure)
        ui::MsgBox(*failure, ui::vbOKOnly | ui::vbExclamation);
    else
        ui::MsgBox(exportCompleted(*target));
}

}  // namespace kalto::exchange
