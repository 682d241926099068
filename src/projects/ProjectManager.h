#pragma once
// The project manager: lists the projects of the open user database, opens
// and creates them, and launches the project tools. The list keeps each
// entry's ProjectID beside its text, so a project is always found by its key,
// whatever its name holds.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMdiSubWindow;
class QPushButton;

namespace kalto {

class frmProjectManager;

// What the project manager needs of the main window.
class ProjectManagerHost {
public:
    virtual ~ProjectManagerHost() = default;
    virtual void showMainPanel() = 0;      // Picture1
    virtual void showMainButtons() = 0;
    virtual void hideMainButtons() = 0;
    // cmdCWD, cmdMensuration, cmdSoil, cmdTreeAttributes, cmdVeg, cmdWildlifeHabitat
    virtual void setPlotFormButtonsEnabled(bool enabled) = 0;
    // The open project's windows close and the project is forgotten.
    virtual void leaveOpenProject() = 0;
    virtual void setMainPlotID(const QString& plotId) = 0;  // txtPlotID
    virtual void showWait(const QString& caption) = 0;       // frmSave
    virtual void closeWait() = 0;
    virtual void showValidationTool() = 0;  // modal
    // The user leaves the program: the entries being typed are stored, or
    // shown for the user to go back to; the validation switches are not saved.
    virtual void endProgram() = 0;
};

// The windows the project manager launches that other parts of the system
// provide; each may be left empty.
struct ProjectManagerTargets {
    enum class EditMode { Delete, Rename };
    // The editing dialog, given the chosen project (0 and empty when none).
    std::function<void(EditMode, qint64 projectId, const QString& projectName)> showEditing;
    // The validation tool, shown modally after a project is opened or created.
    std::function<void()> showValidationTool;
    // The merge dialog (modal).
    std::function<void()> showMerge;
    // The split window (modal) and the XML export window, given the chosen project.
    using ProjectWindow = std::function<void(qint64 projectId, const QString& projectName)>;
    ProjectWindow showSplit;
    ProjectWindow showXmlExport;
    // The exchange of whole projects with other files, one command per
    // button, each given the project manager it runs under. While one runs,
    // the manager's commands are disabled.
    using ExchangeCommand = std::function<void(frmProjectManager&)>;
    ExchangeCommand importK2;     // "Import Kalto &2.2"
    ExchangeCommand importK3;     // "Import Kalto &3.0"
    ExchangeCommand importK4;     // "Import Kalto &4.2"
    ExchangeCommand importK5;     // "Import Kalto &5.0"
    ExchangeCommand exportK5;     // "Export Kalto 5.&0"
    ExchangeCommand export4;      // "Export Kalto 4.2"
    ExchangeCommand exportExcel;  // "Export a Project to Excel"
    ExchangeCommand importExcel;  // "Import  From Excel"
};
ProjectManagerTargets& projectManagerTargets();

// The size the project manager is drawn at, in twips.
inline constexpr int kProjectManagerWidth = 10590;
inline constexpr int kProjectManagerHeight = 6900;

class frmProjectManager : public QWidget {
    Q_OBJECT
public:
    explicit frmProjectManager(ProjectManagerHost& host, QWidget* parent = nullptr);

    // Empties List1 (a newly created database).
    void clearList();

    // Refills List1 from tblProjectManager. On failure tells the user and
    // closes the window (silently after a database refused for its version).
    void LoadListBox();

    // Deletes a project's plots (their child rows cascade) and its row, all
    // or nothing. False when the database refused (the user has been told).
    bool DeleteProject(qint64 projectId);

    // Opens the project of a list row (what a double-click does).
    void openProject(int row);
    // "Create a &New Project".
    void createProject();

    // The ProjectID of a list row, or 0.
    qint64 projectIdAt(int row) const;
    // The ProjectID of the selected entry, or 0 when none is selected.
    qint64 selectedProjectId() const;

    static QString listEntry(const QString& projectName, bool stemAnalysis);

    // Disables the window's commands (its buttons and the project list)
    // while an operation runs that lets the event loop run meanwhile, and
    // gives them back as they were.
    class CommandsHeld {
    public:
        explicit CommandsHeld(frmProjectManager& manager);
        ~CommandsHeld();
        CommandsHeld(const CommandsHeld&) = delete;
        CommandsHeld& operator=(const CommandsHeld&) = delete;

    private:
        std::vector<std::pair<QPointer<QWidget>, bool>> m_held;
        QPointer<QWidget> m_focus;
        // The manager's frame among the main window's child windows, and
        // the child window active while the commands are held.
        QPointer<QMdiSubWindow> m_frame;
        QPointer<QMdiSubWindow> m_activeWhileHeld;
    };

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddProject2Tables();
    void TurnOffButtionsNoPlots();
    struct ChosenProject {
        qint64 id = 0;  // 0: no entry selected
        QString name;
    };
    // The selected entry's project; nullopt when the database could not be
    // read (the user has been told).
    std::optional<ChosenProject> chosenProject();
    void launchEditing(bool rename);
    // "&Split Project" and "Export XML": the chosen project to its window, or
    // the request to choose one.
    void launchForChosenProject(const QString& noneChosen, const ProjectManagerTargets::ProjectWindow& window);
    void runExchange(const ProjectManagerTargets::ExchangeCommand& command);
    void chooseDifferentDatabase();
    void exitProgram();
    void unload();

    ProjectManagerHost& m_host;
    QListWidget* m_list = nullptr;
    // The list's current entry while the manager is hidden (-1: none).
    int m_rowWhileHidden = -1;
};

}  // namespace kalto
