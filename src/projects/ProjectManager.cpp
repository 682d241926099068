#include "projects/ProjectManager.h"

#include "platform/text/CharactersShown.h"

#include "platform/ui/Errors.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/NewProjectDialog.h"
#include "projects/ProjectChoices.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"
#include "shell/ProjectChanges.h"
#include "shell/UtilitiesMenu.h"
#include "shell/ValidationSwitches.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace kalto {

ProjectManagerTargets& projectManagerTargets()
{
    static ProjectManagerTargets targets;
    return targets;
}

namespace {

constexpr int kProjectIdRole = Qt::UserRole + 1;

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& at,
                    const QColor& colour = QColor())
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(at);
    if (colour.isValid()) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, colour);
        b->setPalette(p);
        b->setAutoFillBackground(true);
    }
    return b;
}

}  // namespace

QString frmProjectManager::listEntry(const QString& projectName, bool stemAnalysis)
{
    return stemAnalysis ? projectName + " (Stem Analysis)" : projectName;
}

frmProjectManager::frmProjectManager(ProjectManagerHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName("frmProjectManager");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 128, 0));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setWindowFlags(Qt::Widget);
    HoldUtilitiesMenuWhileVisible(this);

    // The list in the middle, the create button at the far left, the other
    // commands in one column at the right.
    const auto at = [](int left, int top, int width, int height) {
        return QRect(ui::twipsToPixels(left), ui::twipsToPixels(top), ui::twipsToPixels(width),
                     ui::twipsToPixels(height));
    };
    auto* hint = new QLabel("Double-click a project, or press Enter, to open it.", this);
    hint->setObjectName("Label1");
    hint->setGeometry(at(2760, 240, 4500, 225));
    m_list = new QListWidget(this);
    m_list->setObjectName("List1");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setGeometry(at(2760, 540, 4500, 5700));
    // The list's activation, a double click or Enter, opens the entry chosen:
    // the one selected, or with none selected the one the keys are on (the
    // list's first, come to by Tab, which the arrows cannot choose when it
    // is the only one).
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (!item->isSelected() && !m_list->selectedItems().isEmpty())
            return;
        item->setSelected(true);
        openProject(m_list->row(item));
    });
    m_list->installEventFilter(this);

    button(this, "cmdCreateProject", "Create a &New Project", at(240, 240, 2280, 1200), QColor(192, 255, 255));
    const QColor green(192, 255, 192), cyan(192, 255, 255), orange(255, 224, 192), red(255, 192, 192);
    struct ButtonDef { const char* name; const char* caption; QColor colour; };
    const ButtonDef column[] = {
        {"cmdDeleteProject", "&Delete a Project", {}},
        {"cmdRename", "&Rename a Project", {}},
        {"cmdImportK2", "Import Kalto &2.2", green},
        {"cmdImportK3", "Import Kalto &3.0", green},
        {"cmdImportK4", "Import Kalto &4.2", green},
        {"cmdImportK5", "Import Kalto &5.0", green},
        {"cmdMerge", "&Merge 2 Projects", cyan},
        {"cmdSplit", "&Split Project", cyan},
        {"cmdExportK5", "Export Kalto 5.&0", orange},
        {"cmdExport4", "Export Kalto 4.2", orange},
        {"cmdXML", "Export XML", orange},
        {"cmdExportExcel", "Export a Project to Excel", orange},
        {"cmdImportExcel", "Import  From Excel", green},
        {"cmdChooseDb", "&Choose a different\ndatabase", red},
        {"cmdExit", "E&xit Program", QColor(0, 192, 0)},
    };
    int top = 240;
    for (const auto& s : column) {
        const int height = QString(s.caption).contains('\n') ? 540 : 360;
        button(this, s.name, s.caption, at(7500, top, 2850, height), s.colour);
        top += height + 60;
    }
    auto* import = new QLabel(this);
    import->setObjectName("lblImport");
    import->setGeometry(at(240, 2280, 2280, 900));
    import->setWordWrap(true);
    import->hide();
    auto* wait = new QLabel("Please Wait", this);
    wait->setObjectName("lblPleaseWait");
    wait->setGeometry(at(240, 1920, 2280, 300));
    wait->hide();
    auto* banner = new QLabel("The Data Entry Tool for ecosystem field forms", this);
    banner->setObjectName("lblBanner");
    banner->setGeometry(at(240, 6420, 7020, 300));
    const QSize designed(ui::twipsToPixels(kProjectManagerWidth), ui::twipsToPixels(kProjectManagerHeight));
    resize(designed);
    // Never shown smaller: the main window scrolls it instead.
    setMinimumSize(designed);
    setWindowTitle("Project Manager");

    auto on = [this](const char* name, auto slot) {
        connect(ui::findControl<QPushButton>(this, name), &QPushButton::clicked, this, slot);
    };
    on("cmdCreateProject", [this] { createProject(); });
    on("cmdDeleteProject", [this] { launchEditing(false); });
    on("cmdRename", [this] { launchEditing(true); });
    on("cmdMerge", [] {
        if (projectManagerTargets().showMerge)
            projectManagerTargets().showMerge();
    });
    on("cmdSplit", [this] {
        launchForChosenProject("Please select a Project before continuing.", projectManagerTargets().showSplit);
    });
    on("cmdXML", [this] {
        launchForChosenProject("Please select the Project to export from the list box.",
                               projectManagerTargets().showXmlExport);
    });
    const std::pair<const char*, ProjectManagerTargets::ExchangeCommand ProjectManagerTargets::*> exchange[] = {
        {"cmdImportK2", &ProjectManagerTargets::importK2},       {"cmdImportK3", &ProjectManagerTargets::importK3},
        {"cmdImportK4", &ProjectManagerTargets::importK4},       {"cmdImportK5", &ProjectManagerTargets::importK5},
        {"cmdExportK5", &ProjectManagerTargets::exportK5},       {"cmdExport4", &ProjectManagerTargets::export4},
        {"cmdExportExcel", &ProjectManagerTargets::exportExcel}, {"cmdImportExcel", &ProjectManagerTargets::importExcel},
    };
    for (const auto& [name, command] : exchange)
        on(name, [this, command] { runExchange(projectManagerTargets().*command); });
    on("cmdChooseDb", [this] { chooseDifferentDatabase(); });
    on("cmdExit", [this] { exitProgram(); });
    ui::applyWindowRules(this);
}

qint64 frmProjectManager::projectIdAt(int row) const
{
    const auto* item = m_list->item(row);
    return item ? item->data(kProjectIdRole).toLongLong() : 0;
}

qint64 frmProjectManager::selectedProjectId() const
{
    const int row = m_list->currentRow() >= 0 ? m_list->currentRow() : m_rowWhileHidden;
    return row >= 0 && row < m_list->count() && m_list->item(row)->isSelected() ? projectIdAt(row) : 0;
}

void frmProjectManager::clearList() { m_list->clear(); }

void frmProjectManager::LoadListBox()
{
    try {
        if (!gUserDatabase)
            throw db::DbError(db::errGeneric, "No database is open.");
        QHash<qint64, bool> stemAnalysis;
        for (const auto& row : gUserDatabase->query("SELECT ProjectID, StemAnalysis FROM tblProjectManager"))
            stemAnalysis.insert(row[0].toLongLong(), row[1].toInt() != 0);
        const std::vector<ProjectChoice> projects = ProjectChoices(*gUserDatabase);
        m_list->clear();
        for (const ProjectChoice& project : projects) {
            // A project whose name cleans to nothing is listed in words that
            // say so; projects the eye reads alike, by their place too.
            auto* item = new QListWidgetItem(listEntry(ProjectShown(project), stemAnalysis.value(project.projectId)), m_list);
            item->setData(kProjectIdRole, project.projectId);
        }
    } catch (const db::DbError& e) {
        if (gDatabaseRefused)
            return;
        ui::MsgBox("An error has occured. Closing the Project Manager form.\n\n" + e.plainText());
        unload();
    }
}

bool frmProjectManager::eventFilter(QObject* watched, QEvent* event)
{
    // The keys come into the list: they are on an entry (its first, in a
    // list refilled since they were last in it), which a screen reader is
    // told after the list itself, once the focus has moved; nothing is
    // selected.
    if (watched == m_list && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
        QTimer::singleShot(0, m_list, [list = m_list] {
            if (!list->hasFocus() || list->count() == 0)
                return;
            if (list->currentRow() < 0) {
                list->setCurrentRow(0, QItemSelectionModel::NoUpdate);  // said as it becomes current
                return;
            }
            QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
            QAccessibleInterface* entry =
                view && view->tableInterface() ? view->tableInterface()->cellAt(list->currentRow(), 0) : nullptr;
            if (!entry)
                return;
            QAccessibleEvent focused(list, QAccessible::Focus);
            focused.setChild(view->indexOfChild(entry));
            ui::tellScreenReader(&focused);
        });
    return QWidget::eventFilter(watched, event);
}

void frmProjectManager::hideEvent(QHideEvent* event)
{
    // A list's current entry says on the accessibility bus that it has the
    // focus, shown or not: hidden behind a form, the manager would be where
    // a screen reader looking for the keys is sent. It keeps no current
    // entry until it is shown again.
    if (m_list && m_list->currentRow() >= 0 && m_list->selectionModel()) {
        m_rowWhileHidden = m_list->currentRow();
        m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QWidget::hideEvent(event);
}

void frmProjectManager::showEvent(QShowEvent* event)
{
    if (m_list && m_rowWhileHidden >= 0 && m_rowWhileHidden < m_list->count() && m_list->currentRow() < 0)
        m_list->setCurrentRow(m_rowWhileHidden, QItemSelectionModel::NoUpdate);
    m_rowWhileHidden = -1;
    QWidget::showEvent(event);
}

void frmProjectManager::openProject(int row)
{
    const qint64 projectId = projectIdAt(row);
    if (projectId == 0 || !gUserDatabase)
        return;
    std::vector<db::Row> project;
    try {
        project = gUserDatabase->query(
            "SELECT ProjectName, ProjectType FROM tblProjectManager WHERE ProjectID = ?", {projectId});
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, "The project could not be opened.");
        return;
    }
    if (project.empty())
        return;

    std::optional<ui::BusyCursor> busy(std::in_place);
    m_host.showWait("Loading Project ... Please Wait");
    db::RecordsetPtr plots;
    qint64 firstPlot = 0;
    // Why the project's switch rows could not be read, when they could not.
    QString unreadSwitches;
    try {
        // A plot the builder was adding when the program was stopped goes
        // before the plots are counted.
        RemovePlotsLeftByBuilder(*gUserDatabase, projectId);
        plots = OpenFullPlots(gUserDatabase, projectId);
        if (plots->recordCount() > 0) {
            plots->moveFirst();
            firstPlot = plots->value("PlotID").toLongLong();
        }
        // The switches once the project could be read, before anything of
        // it shows: a project that could not be read, or whose reading was
        // cancelled, leaves the open project with its own. A database that
        // cannot give them (it lacks their table, which opening told the
        // user) has every form's validation ON, never the switches the
        // project opened before left behind.
        const bool switchesKept = gUserDatabase->tableExists("tblValidation");
        try {
            if (!switchesKept)
                throw db::DbError(db::errUnknownField, "The database has no table tblValidation.");
            LoadValidationSettings(*gUserDatabase, projectId);
        } catch (const db::DbError& e) {
            if (e.number() == db::errCancelled)
                throw;
            SeedValidationSettings(project[0][1].isNull() ? 0 : project[0][1].toInt());
            ValidationRowsUnread(projectId);
            if (switchesKept)
                unreadSwitches = e.plainText();
        }
    } catch (const db::DbError& e) {
        m_host.closeWait();
        // The user stopped it: that is all there is to say.
        if (e.number() == db::errCancelled)
            ui::MsgBox(e.plainText());
        else
            ui::MsgBox("Not able to read this Project. Please check to make sure this is a Kalto 5 database.\n\n" +
                       e.plainText());
        return;
    }
    gCurrentProjectName = project[0][0].toString();
    gFullPlots = plots;
    gGroundInspectionPlots.reset();
    gGroundInspectionPlotCount = 0;
    gCurrentProjectID = projectId;
    if (!project[0][1].isNull())
        gCurrentProjectType = project[0][1].toInt();
    gFullPlotCount = plots->recordCount();
    gNoPlotsYet = gFullPlotCount == 0;
    OpenProjectChanged();
    if (gNoPlotsYet) {
        TurnOffButtionsNoPlots();
    } else {
        gCurrentPlotID = firstPlot;
        m_host.setMainPlotID(QString::number(gCurrentPlotID));
        m_host.setPlotFormButtonsEnabled(true);
    }
    m_host.closeWait();
    hide();
    m_host.showMainPanel();
    m_host.showMainButtons();
    QApplication::processEvents();
    // The tool waits for the user: not under the busy pointer.
    busy.reset();
    if (!unreadSwitches.isEmpty())
        ui::MsgBox("The validation switches of the project " + CharactersShown(gCurrentProjectName) +
                   " could not be read, so every form's validation is ON while it is open. The switches the project "
                   "keeps stay as they are, and a change made to them in the Validation Tool is not kept.\n\n" +
                   unreadSwitches);
    if (!gUserDatabasePath.isEmpty())
        m_host.showValidationTool();
}

void frmProjectManager::AddProject2Tables()
{
    for (;;) {
        {
            frmNewProject dialog(this);
            dialog.exec();
        }
        if (gCurrentProjectName.isEmpty())
            return;
        if (ProjectNameInUse(*gUserDatabase, gCurrentProjectName)) {
            ui::MsgBox("This name already exists. Please choose a different name.", ui::vbOKOnly, "Invalid Project Name");
            continue;
        }
        ui::BusyCursor busy;
        gUserDatabase->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType, StemAnalysis) VALUES (?, ?, ?)",
                               {gCurrentProjectName, gCurrentProjectType, gStemAnalysis});
        gCurrentProjectID = gUserDatabase->lastInsertId();
        return;
    }
}

void frmProjectManager::createProject()
{
    if (!gUserDatabase)
        return;
    // Cancel must leave the open project as it was.
    const qint64 previousId = gCurrentProjectID;
    const int previousType = gCurrentProjectType;
    const QString previousName = gCurrentProjectName;
    try {
        AddProject2Tables();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, "The project could not be created.");
        gCurrentProjectName.clear();
    }
    if (gCurrentProjectName.isEmpty()) {
        gCurrentProjectID = previousId;
        gCurrentProjectType = previousType;
        gCurrentProjectName = previousName;
        return;
    }
    std::optional<ui::BusyCursor> busy(std::in_place);
    m_host.showWait("Creating Project ... Please Wait");
    db::RecordsetPtr plots;
    try {
        plots = OpenFullPlots(gUserDatabase, gCurrentProjectID);
    } catch (const db::DbError& e) {
        // The project is stored and listed; the one open before stays open.
        m_host.closeWait();
        LoadListBox();
        gCurrentProjectID = previousId;
        gCurrentProjectType = previousType;
        gCurrentProjectName = previousName;
        ui::ShowDbError(e, "The new project could not be opened.");
        return;
    }
    gNoPlotsYet = true;
    gFullPlotCount = 0;
    m_host.setMainPlotID(QString());
    LoadListBox();
    gFullPlots = plots;
    gGroundInspectionPlots.reset();
    gGroundInspectionPlotCount = 0;
    OpenProjectChanged();
    SeedValidationSettings(gCurrentProjectType);
    m_host.closeWait();
    TurnOffButtionsNoPlots();
    QApplication::processEvents();
    m_host.showMainButtons();
    busy.reset();
    if (!gUserDatabasePath.isEmpty())
        m_host.showValidationTool();
}

void frmProjectManager::TurnOffButtionsNoPlots()
{
    hide();
    m_host.showMainPanel();
    m_host.setPlotFormButtonsEnabled(false);
}

bool frmProjectManager::DeleteProject(qint64 projectId)
{
    if (!gUserDatabase)
        return false;
    try {
        ui::BusyCursor busy;
        db::Transaction tx(*gUserDatabase);
        gUserDatabase->execute("DELETE FROM tblPlotData WHERE ProjectID = ?", {projectId});
        gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectID = ?", {projectId});
        // A name stored with blanks that only the deleted one stood for is
        // found by its name again.
        TrimStoredProjectNames(*gUserDatabase);
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, "The project could not be deleted; nothing was changed.");
        return false;
    }
}

std::optional<frmProjectManager::ChosenProject> frmProjectManager::chosenProject()
{
    ChosenProject chosen;
    chosen.id = selectedProjectId();
    if (chosen.id == 0 || !gUserDatabase)
        return chosen;
    try {
        chosen.name = gUserDatabase->scalar("SELECT ProjectName FROM tblProjectManager WHERE ProjectID = ?", {chosen.id})
                          .toString();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, "The projects could not be read.");
        return std::nullopt;
    }
    return chosen;
}

// The launchers hand the chosen project to their window; the open project
// stays open.
void frmProjectManager::launchEditing(bool rename)
{
    if (!gUserDatabase)
        return;
    const std::optional<ChosenProject> chosen = chosenProject();
    if (!chosen)
        return;
    int projects = 0;
    try {
        projects = gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, "The projects could not be read.");
        return;
    }
    if (projects == 0) {
        ui::MsgBox("Currently, there are no projects for this database.", ui::vbOKOnly, "Project Manager");
        return;
    }
    if (projectManagerTargets().showEditing)
        projectManagerTargets().showEditing(rename ? ProjectManagerTargets::EditMode::Rename
                                                   : ProjectManagerTargets::EditMode::Delete,
                                            chosen->id, chosen->name);
}

void frmProjectManager::launchForChosenProject(const QString& noneChosen,
                                               const ProjectManagerTargets::ProjectWindow& window)
{
    const std::optional<ChosenProject> chosen = chosenProject();
    if (!chosen)
        return;
    if (chosen->id == 0) {
        ui::MsgBox(noneChosen);
        return;
    }
    if (window)
        window(chosen->id, chosen->name);
}

frmProjectManager::CommandsHeld::CommandsHeld(frmProjectManager& manager) : m_focus(QApplication::focusWidget())
{
    QList<QWidget*> commands;
    for (QPushButton* b : manager.findChildren<QPushButton*>()) commands << b;
    commands << manager.m_list;
    for (QWidget* w : commands) {
        m_held.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
    }
    m_frame = qobject_cast<QMdiSubWindow*>(manager.parentWidget());
    if (m_frame && m_frame->mdiArea())
        m_activeWhileHeld = m_frame->mdiArea()->activeSubWindow();
}

frmProjectManager::CommandsHeld::~CommandsHeld()
{
    for (const auto& [widget, enabled] : m_held)
        if (widget) widget->setEnabled(enabled);
    // A window the command brought to the front (the filtered export's plot
    // chooser) keeps the keyboard: taking the focus back would put the
    // manager over it.
    if (m_frame && m_frame->mdiArea()) {
        QMdiSubWindow* active = m_frame->mdiArea()->activeSubWindow();
        if (active && active != m_frame && active != m_activeWhileHeld && active->isVisible())
            return;
    }
    // Disabling the command that had the focus sent the focus elsewhere.
    if (m_focus && m_focus->isEnabled() && m_focus->isVisible()) m_focus->setFocus(Qt::OtherFocusReason);
}

void frmProjectManager::runExchange(const ProjectManagerTargets::ExchangeCommand& command)
{
    if (!command)
        return;
    // A copy: the command may replace the targets while it runs.
    const ProjectManagerTargets::ExchangeCommand run = command;
    const CommandsHeld held(*this);
    run(*this);
}

void frmProjectManager::chooseDifferentDatabase()
{
    // The user leaves the project for another database: nothing of it may be
    // reached from the main window any more.
    m_host.leaveOpenProject();
    m_host.hideMainButtons();
    unload();
    m_host.showMainPanel();
}

void frmProjectManager::exitProgram()
{
    if (ui::MsgBox("Are you sure?", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, "Exit Kalto") == ui::vbYes)
        m_host.endProgram();
}

void frmProjectManager::unload()
{
    hide();
    emit closed();
    deleteLater();
}

}  // namespace kalto
