// The editing dialog's actions on a project or a plot: the one picked, or
// the one whose name or number was typed; where what was typed fits twins,
// the user picks.
#include "projects/ProjectEditing.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Notice.h"
#include "platform/ui/TextAccess.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectPlots.h"
#include "projects/ProjectWindows.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/PlotKeys.h"
#include "shell/ProjectChanges.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>

namespace kalto {

namespace {

const QString kDeletingProjectTitle = QStringLiteral("Deleting Project");
const QString kRenamingProjectTitle = QStringLiteral("Renaming Project");
const QString kDeletePlotTitle = QStringLiteral("Delete Plot Number");
const QString kRenamePlotTitle = QStringLiteral("Rename Plot Number");

// The last question before a plot is deleted or renamed; No is the default.
bool askAboutPlot(const QString& question, const QString& title)
{
    return ui::MsgBox(question, ui::vbYesNo | ui::vbDefaultButton2, title) == ui::vbYes;
}

QString deletePlotQuestion(const QString& number)
{
    return QStringLiteral("Are you sure you want to delete Plot Number ") + number + QStringLiteral("?");
}

// The one plot chosen, by its key, in the open project.
const QString kThePlot = QStringLiteral("PlotID = ? AND ProjectID = ?");

// A number stored with blanks that only the number renamed or deleted stood
// for is stored as typed again; twins left are known to every lookup.
void KeepTwinsFound() { TrimStoredPlotNumbers(*gUserDatabase, gCurrentProjectID); }

}  // namespace

bool ConfirmPlotDeletion(const QString& plotNumber)
{
    return askAboutPlot(deletePlotQuestion(plotNumber), kDeletePlotTitle);
}

// --- Projects -----------------------------------------------------------------------

std::optional<ProjectChoice> frmProjectEditing::chosenProject(const QString& title)
{
    const QString name = m_combo->text();
    std::optional<qint64> projectId = m_pickedProjectId;
    if (*projectId == 0)
        projectId = OneProjectNamed(*gUserDatabase, name, m_combo, title);
    if (!projectId)
        return std::nullopt;
    // As listed now, where twins are told apart: a project picked and
    // deleted since is not there.
    const std::vector<ProjectChoice> listed = ProjectChoices(*gUserDatabase);
    const auto project = *projectId == 0 ? listed.end()
                                         : std::find_if(listed.begin(), listed.end(), [&](const ProjectChoice& p) {
                                               return p.projectId == *projectId;
                                           });
    if (project == listed.end()) {
        ui::MsgBox(QStringLiteral("There is no project named ") + name + QStringLiteral(" in this database."), ui::vbOKOnly,
                   title);
        return std::nullopt;
    }
    return *project;
}

void frmProjectEditing::reloadProjectList()
{
    if (!m_manager)
        return;
    m_manager->LoadListBox();
    if (m_manager)
        if (auto* list = ui::findControl<QListWidget>(m_manager, QStringLiteral("List1")))
            list->repaint();
}

void frmProjectEditing::DeleteProject()
{
    if (m_combo->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please make sure a project is selected"), ui::vbOKOnly, kDeletingProjectTitle);
        return;
    }
    if (!gUserDatabase)
        return;
    std::optional<ProjectChoice> project;
    try {
        project = chosenProject(kDeletingProjectTitle);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The project could not be found."));
        return;
    }
    if (!project)
        return;
    if (ui::MsgBox(QStringLiteral("Are you sure you want to delete project ") + ProjectShown(*project) + QStringLiteral("?"),
                   ui::vbYesNo | ui::vbDefaultButton2, QStringLiteral("Warning there is no undo for this command")) == ui::vbYes) {
        // A refusal of the database is told by DeleteProject itself.
        const bool deleted = m_manager && m_manager->DeleteProject(project->projectId);
        // The open project is gone with its plots: nothing may be read from
        // or written to it any more.
        if (deleted && project->projectId == gCurrentProjectID) {
            if (MdiForm* main = frmMdiForm())
                main->leaveOpenProject();
            else
                ForgetCurrentProject();
        }
        // The list shows it gone; a screen reader is told.
        if (deleted)
            ui::sayNoticeWhereKeysAre(m_manager, QStringLiteral("Project ") + ProjectShown(*project) + QStringLiteral(" deleted."));
    } else {
        ui::MsgBox(QStringLiteral("Delete Canceled"));
    }
    reloadProjectList();
    close();
}

void frmProjectEditing::RenameProject()
{
    const QString newName = TypedKey(m_text->text());
    if (m_combo->text().trimmed().isEmpty() || m_text->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please make sure the \"Choose Existing Project Name\" is selected and the \"New Project Name\" is entered."),
                   ui::vbOKOnly, kRenamingProjectTitle);
        return;
    }
    if (ShowsAsNoName(m_text->text())) {
        ui::MsgBox(NoNameRefusedMessage(m_text->text()), ui::vbOKOnly, kRenamingProjectTitle);
        m_text->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!gUserDatabase)
        return;
    std::optional<ProjectChoice> project;
    try {
        if (ProjectNameInUse(*gUserDatabase, newName)) {
            ui::MsgBox(QStringLiteral("The Project name '") + newName +
                       QStringLiteral("' already exists in the database. Choose a new name or if you want to Merge 2 Projects, use the Merge button."));
            m_text->setFocus(Qt::OtherFocusReason);
            return;
        }
        project = chosenProject(kRenamingProjectTitle);
        if (!project)
            return;
        db::Transaction tx(*gUserDatabase);
        gUserDatabase->execute(QStringLiteral("UPDATE tblProjectManager SET ProjectName = ? WHERE ProjectID = ?"),
                               {newName, project->projectId});
        // A name stored with blanks that only the old name stood for is
        // stored as typed again; twins left are known to every lookup.
        TrimStoredProjectNames(*gUserDatabase);
        tx.commit();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The project could not be renamed; nothing was changed."));
        return;
    }
    // The open project goes by its new name at once.
    if (project->projectId == gCurrentProjectID) {
        gCurrentProjectName = newName;
        for (const db::RecordsetPtr& plots : {gFullPlots, gGroundInspectionPlots})
            if (plots)
                plots->refresh();
    }
    reloadProjectList();
    close();
    ui::MsgBox(QStringLiteral("Rename completed successfully."), ui::vbOKOnly, QStringLiteral("Project Manager"));
}

// --- Plots --------------------------------------------------------------------------

std::optional<frmProjectEditing::ChosenPlot> frmProjectEditing::choosePlot(const QString& title)
{
    const QString number = m_combo->text();
    ChosenPlot chosen;
    if (m_optGIF->isChecked()) {
        chosen.groundInspection = true;
    } else if (!m_optLongForm->isChecked()) {
        ui::MsgBox(QStringLiteral("Please choose Long Form or GIF Form first."), ui::vbOKOnly, title);
        m_staysOpen = true;
        return std::nullopt;
    }
    const QString kind = PlotKindName(chosen.groundInspection);
    std::optional<PlotChoice> plot;
    try {
        std::vector<qint64> plots;
        if (m_pickedPlotId != 0)
            plots.push_back(m_pickedPlotId);
        else
            plots = PlotsNumbered(*gUserDatabase, gCurrentProjectID, number, chosen.groundInspection);
        if (plots.size() > 1) {
            // Twins: the user says which, from the list that tells them apart.
            ui::MsgBox(TwinsToPickMessage(number, chosen.groundInspection), ui::vbOKOnly, title);
            m_staysOpen = true;
            m_combo->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        // As stored now: its place among its kind, and whether twins share its number.
        if (!plots.empty())
            plot = PlotChoiceOf(*gUserDatabase, plots.front());
        // A plot picked and since deleted, or moved to the other kind elsewhere, is not there.
        if (!plot || plot->groundInspection != chosen.groundInspection) {
            ui::MsgBox(QStringLiteral("There is no ") + kind + QStringLiteral(" plot numbered ") + number +
                           QStringLiteral(" in this project."),
                       ui::vbOKOnly, title);
            return std::nullopt;
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot could not be found."));
        return std::nullopt;
    }
    chosen.plotId = plot->plotId;
    // A twin of its kind is named with its place, so that the question says which plot goes.
    chosen.named = number;
    if (plot->kindTwin)
        chosen.named += QStringLiteral(" (%1, %2)").arg(kind, PlotPlace(*plot));
    return chosen;
}

void frmProjectEditing::DeletePlotNumber()
{
    const QString number = m_combo->text();
    if (TypedKey(number).isEmpty()) {
        // Nothing chosen is said, never passed over.
        ui::MsgBox(QStringLiteral("Please choose the plot number to delete."), ui::vbOKOnly, kDeletePlotTitle);
        m_staysOpen = true;
        return;
    }
    if (!gUserDatabase)
        return;
    const std::optional<ChosenPlot> plot = choosePlot(kDeletePlotTitle);
    if (!plot || !askAboutPlot(deletePlotQuestion(plot->named), kDeletePlotTitle))
        return;

    {
        ui::BusyCursor busy;
        try {
            // The plot's rows in the other tables go with it (cascade).
            db::Transaction tx(*gUserDatabase);
            gUserDatabase->execute(QStringLiteral("DELETE FROM tblPlotData WHERE ") + kThePlot,
                                   {plot->plotId, gCurrentProjectID});
            KeepTwinsFound();
            tx.commit();
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The plot could not be deleted; nothing was changed."));
            return;
        }
        refreshPlots(plot->groundInspection);
    }
    ui::MsgBox(QStringLiteral("Plot number successfully deleted."), ui::vbOKOnly, kDeletePlotTitle);
}

bool frmProjectEditing::newNumberRefused(qint64 plotId)
{
    const auto refused = [this] {
        // The dialog stays with the number typed, to be mended or left.
        m_staysOpen = true;
        m_text->setFocus(Qt::OtherFocusReason);
        m_text->selectAll();
        return true;
    };
    // The blanks around a number typed are no part of it; where composing
    // its characters is what makes it too long, that is said.
    while (TypedKey(m_text->text()).size() > frmPlotNumber::kMaxPlotNumber) {
        const std::optional<QString> answer =
            ui::InputBox(QStringLiteral("Name can only be 15 characters long.") +
                             ComposedLongerWords(m_text->text(), frmPlotNumber::kMaxPlotNumber) +
                             QStringLiteral(" Please enter new name."),
                         kRenamePlotTitle, QString());
        if (!answer || TypedKey(*answer).isEmpty())
            return refused();
        m_text->setText(*answer);
    }
    // No other plot of the project, of either kind, may have the number,
    // however it is written (merging and Find rely on one plot per number);
    // the plot itself may change the letter case or the blanks of its own.
    const KeyCondition same = SameKeyCondition(*gUserDatabase, QStringLiteral("PlotNumber"), TypedKey(m_text->text()));
    if (gUserDatabase
            ->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ? AND ") + same.sql +
                         QStringLiteral(" AND PlotID <> ?"),
                     QVariantList{gCurrentProjectID} + same.params + QVariantList{plotId})
            .toInt() == 0)
        return false;
    ui::MsgBox(QStringLiteral("This PlotNumber already exists please choose a different PlotNumber."), ui::vbOKOnly,
               kRenamePlotTitle);
    return refused();
}

void frmProjectEditing::RenamePlotNumber()
{
    const QString oldNumber = m_combo->text();
    if (TypedKey(oldNumber).isEmpty() || TypedKey(m_text->text()).isEmpty()) {
        ui::MsgBox(QStringLiteral("Please make sure both the plot number to rename and the new plot number are entered."),
                   ui::vbOKOnly, kRenamePlotTitle);
        m_staysOpen = true;
        return;
    }
    if (!gUserDatabase)
        return;
    const std::optional<ChosenPlot> plot = choosePlot(kRenamePlotTitle);
    if (!plot)
        return;
    try {
        // The new number is checked before the user is asked.
        if (newNumberRefused(plot->plotId))
            return;
        const QString newNumber = TypedKey(m_text->text());
        if (!askAboutPlot(QStringLiteral("Are you sure you want to Rename Plot Number ") + plot->named + u'?',
                          kRenamePlotTitle))
            return;
        // A number given here is free text: no permanent-sample-plot parts
        // may be left to contradict it.
        QString clearParts;
        for (const char* part : frmPlotNumber::kPartColumns)
            clearParts += QStringLiteral(", ") + QLatin1String(part) + QStringLiteral(" = NULL");
        db::Transaction tx(*gUserDatabase);
        gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET PlotNumber = ?") + clearParts +
                                   QStringLiteral(" WHERE ") + kThePlot,
                               {newNumber, plot->plotId, gCurrentProjectID});
        KeepTwinsFound();
        tx.commit();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot could not be renamed; nothing was changed."));
        return;
    }
    ui::MsgBox(QStringLiteral("Plot number successfully renamed."), ui::vbOKOnly, kRenamePlotTitle);
    refreshPlots(plot->groundInspection);
}

void frmProjectEditing::refreshPlots(bool groundInspection)
{
    const db::RecordsetPtr& plots = groundInspection ? gGroundInspectionPlots : gFullPlots;
    if (!plots)
        return;  // no window holds plots of this kind
    // A reader hears the boxes the forms show changed, not the main
    // window's hidden plot field nor every box refilled.
    ui::QuietRefill quiet(frmMdiForm());
    int count = 0;
    try {
        if (groundInspection) {
            plots->requery();
            count = plots->recordCount();
        } else {
            ReloadFullPlots();
            count = gFullPlotCount;
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plots could not be read again."));
    }
    // Counted again, never merely lowered: the change may have touched no
    // plot of the kind shown, or several.
    if (groundInspection) {
        gGroundInspectionPlotCount = count;
    } else {
        gFullPlotCount = count;
        gNoPlotsYet = count == 0;
        QString first;
        if (count > 0) {
            try {
                first = plots->value(QStringLiteral("PlotID")).toString();
            } catch (const db::DbError&) {
            }
        }
        if (MdiForm* main = frmMdiForm())
            main->txtPlotID()->setText(first);
        if (count == 0)
            SetPlotFormButtonsEnabled(false);
    }
    if (projectEditingTargets().plotsRequeried)
        projectEditingTargets().plotsRequeried(groundInspection);
}

}  // namespace kalto
