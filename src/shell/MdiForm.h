#pragma once
// frmMdiForm: the main window. Its menus and form buttons reach every other
// window; its main panel (Picture1) is the main menu while no data window is
// up; its hidden txtPlotID carries the current PlotID between windows. The
// windows of the later parts of the program wire themselves to the buttons
// and menu items through the accessors below.

#include "platform/db/Database.h"
#include "shell/Program.h"
#include "platform/ui/Ui.h"
#include "shell/SingleInstance.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kalto {

namespace db {
class LockWaitLimit;
}

class PictureBox;

// Follows the database's path in the caption while the file cannot be written.
inline const QString kReadOnlyCaption = QStringLiteral(" (read-only)");

class MdiForm : public QMainWindow {
    Q_OBJECT
public:
    MdiForm();
    ~MdiForm() override;

    // The start-up sequence run when the window loads, before it is first
    // shown. False when the program must end.
    bool Load(const StartupOptions& options = {});

    // The window opens large enough for its main panel and for the largest
    // form made known here (in pixels, shown below the top band), or
    // maximised when the screen is smaller.
    void makeRoomFor(const QSize& formSize);
    QSize openingSize() const;
    void showAtOpeningSize();

    // The form buttons, headings and frames of the main panel.
    void HideMainButtons();
    void ShowMainButtons();

    // File menu.
    // The chosen file when it is a database of ours, else empty; `readThrough`
    // keeps the connection it was classified through.
    QString OpenDB(db::DatabasePtr& readThrough);
    void OpenDatabase();       // "&Open Database"
    void CreateNewDatabase();  // "&Create a New Database"
    void CompactDatabase();    // "Com&pact a Database"
    void Exit();               // "E&xit": leaveProgram, the validation switches saved

    // The user leaves the program (File > Exit, the close box, the window
    // manager's close, the project manager's "E&xit Program"). The entries
    // being typed in every window, shown or hidden behind another, go
    // through their windows' checks and saves; one that cannot be stored is
    // shown first (its own refusal, then a question naming it), and the user
    // may go back to it (its window brought to the front) or leave without it;
    // another program holding the file is said, with a try again. A dialog
    // waiting for its answer is brought to the front instead. True when the
    // program ends; false when the user went back to an entry or a dialog.
    bool leaveProgram(bool saveSwitches);
    // The desktop ends the program (SIGTERM, SIGHUP, the session's end):
    // nobody is there to answer a box. What can be stored is, another
    // program's lock waited for a few seconds in all; each dropped entry is
    // named on standard error; the validation switches are saved. Asked
    // while a file is being written, it comes once the file is on the disk.
    void endUnattended();
    // The entries still being typed in the open windows, shown or hidden,
    // go through their windows' checks and saves. Before another database
    // replaces the open one, or the user goes back to the project manager,
    // this stops at the first refusal (false: the window said why and comes
    // to the front with the entry and the focus in it); at the end of the
    // program every window is visited.
    bool commitPendingEntries(bool stopAtRefusal);
    // Before another window is put over the window in front (the Utilities
    // menu's tools): its entry being typed is stored, or refused as moving
    // to another form refuses it (false: it stays in front with the entry).
    bool commitEntryInFront();
    // Adds the terrain columns that gUserDatabase's tblPlotData lacks.
    void AddMissingTerrainFields();

    // Help menu.
    void ShowAbout();
    void LookupLists();  // "Lookup Lists"

    // Utilities menu and the ground-inspection button.
    void TableEntryTool();      // "&Table Entry Tool"
    void ExportToBramtor();     // "E&xport to Bramtor"
    void ExportAllProjects();   // "Export &All Projects"
    void ImportSiteIndex();     // "I&mport Site Index"
    void GroundInspection();    // "&GIF"

    // Before another database replaces the open one, when the open project
    // is deleted or the user leaves it for another database: the open
    // project's windows close and the project is forgotten.
    void leaveOpenProject();

    // Members other windows use.
    QLineEdit* txtPlotID() const { return m_txtPlotID; }
    QWidget* Picture(int number) const;  // 1 to 5
    QLabel* Label(int index) const;      // Label(0) to Label(3)
    QLabel* Label1() const { return m_loadingLabel; }
    QTimer* Timer1() const { return m_timer1; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    // Shows `window` maximised and frameless in the window area; on the first
    // call it becomes a sub-window there, deleted when closed, kept in
    // `subWindow`.
    void showMaximisedChild(QWidget* window, QPointer<QMdiSubWindow>& subWindow);

    // Buttons by name: cmdProjectManager, cmdSite, cmdSoil, cmdVeg,
    // cmdMensuration, cmdTreeAttributes, cmdCWD, cmdWildlifeHabitat, cmdOrlanti.
    QPushButton* button(const QString& name) const;
    QPushButton* cmdProjectManager() const { return button(QStringLiteral("cmdProjectManager")); }
    QPushButton* cmdSite() const { return button(QStringLiteral("cmdSite")); }
    QPushButton* cmdSoil() const { return button(QStringLiteral("cmdSoil")); }
    QPushButton* cmdVeg() const { return button(QStringLiteral("cmdVeg")); }
    QPushButton* cmdMensuration() const { return button(QStringLiteral("cmdMensuration")); }
    QPushButton* cmdTreeAttributes() const { return button(QStringLiteral("cmdTreeAttributes")); }
    QPushButton* cmdCWD() const { return button(QStringLiteral("cmdCWD")); }
    QPushButton* cmdWildlifeHabitat() const { return button(QStringLiteral("cmdWildlifeHabitat")); }
    QPushButton* cmdOrlanti() const { return button(QStringLiteral("cmdOrlanti")); }

    // Menu items by name ("mnuUtilities", "mnuPrint", "mnuPaste" ...). A
    // submenu's item is the action that opens it; its enabled state is the
    // submenu's.
    QAction* action(const QString& name) const;
    QAction* mnuCreateNewDatabase() const { return action(QStringLiteral("mnuCreateNewDatabase")); }
    QAction* mnuOpenDatabase() const { return action(QStringLiteral("mnuOpenDatabase")); }
    QAction* mnuExit() const { return action(QStringLiteral("mnuExit")); }
    QAction* mnuAbout() const { return action(QStringLiteral("mnuAbout")); }
    QAction* mnuUtilities() const { return action(QStringLiteral("mnuUtilities")); }
    QAction* mnuPrint() const { return action(QStringLiteral("mnuPrint")); }
    QAction* mnuPrintGrid() const { return action(QStringLiteral("mnuPrintGrid")); }
    QAction* mnuIncludeRowShading() const { return action(QStringLiteral("mnuIncludeRowShading")); }
    QAction* mnuExportToExcel() const { return action(QStringLiteral("mnuExportToExcel")); }
    QAction* mnuExportGridToFile() const { return action(QStringLiteral("mnuExportGridToFile")); }
    QAction* mnuCompactDatabase() const { return action(QStringLiteral("mnuCompactDatabase")); }
    QAction* mnuTableEntryTool() const { return action(QStringLiteral("mnuTableEntryTool")); }
    QAction* mnuDeletePlot() const { return action(QStringLiteral("mnuDeletePlot")); }
    QAction* mnuRenamePlot() const { return action(QStringLiteral("mnuRenamePlot")); }
    QAction* mnuRenameSpeciesCode() const { return action(QStringLiteral("mnuRenameSpeciesCode")); }
    QAction* mnuValidateData() const { return action(QStringLiteral("mnuValidateData")); }
    QAction* mnuReportingTool() const { return action(QStringLiteral("mnuReportingTool")); }
    QAction* mnuImportSiteIndex() const { return action(QStringLiteral("mnuImportSiteIndex")); }
    QAction* mnuExportToBramtor() const { return action(QStringLiteral("mnuExportToBramtor")); }
    QAction* mnuExportAllProjects() const { return action(QStringLiteral("mnuExportAllProjects")); }
    QAction* mnuLookup() const { return action(QStringLiteral("mnuLookup")); }
    QAction* mnuCopy() const { return action(QStringLiteral("mnuCopy")); }
    QAction* mnuPaste() const { return action(QStringLiteral("mnuPaste")); }
    // The Edit menu, never in the menu bar; the data forms pop it up.
    QMenu* mnuEdit() const { return m_editMenu; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanel();
    void buildMenus();
    void loadPictures();
    void timer1Tick();
    void saveValidationIfProjectOpen();
    // The windows that may hold an entry being typed: the child windows,
    // shown or hidden, the one in front first, and the windows of their own
    // on the screen.
    std::vector<QPointer<QWidget>> entryWindows() const;
    // One window's entries stored at the user's leaving, or shown and
    // answered: false when the user went back to them.
    bool storeOrAskAtLeaving(QWidget* window);
    // The user goes back to a window's entry: the window comes to the front,
    // shown again if it was hidden, the windows in front of it giving way as
    // they do when the user goes back to a form from them.
    void bringBack(QWidget* window);
    void showDatabaseCaption();
    // Scrolls the client area so that a control of a child window is in view.
    void revealInArea(QWidget* control);

    std::unique_ptr<InstanceLock> m_lock;
    QMdiArea* m_mdiArea = nullptr;
    // Undone in the destructor, before QWidget's own runs.
    QMetaObject::Connection m_focusConnection;
    PictureBox* m_pictures[5] = {};
    QLineEdit* m_txtPlotID = nullptr;
    QLabel* m_labels[4] = {};
    QLabel* m_loadingLabel = nullptr;
    QWidget* m_shapes[2] = {};
    QTimer* m_timer1 = nullptr;
    QMenu* m_editMenu = nullptr;
    QSize m_panelExtent;
    QSize m_largestForm;
    std::map<QString, QAction*> m_actions;  // every menu item and submenu, by name
    bool m_ending = false;
    bool m_leaving = false;  // the user's leaving is asking about an entry
    // From the end's start on, nobody is there to answer a box.
    std::unique_ptr<ui::UnattendedBoxes> m_unattended;
    // From an unattended end's start on, another program's lock is waited
    // for a few seconds in all.
    std::unique_ptr<db::LockWaitLimit> m_lockWait;
};

// The windows of later parts that the main window's commands show; each is
// filled in by the program's wiring and may be left empty, in which case the
// command does only its own part.
struct MainWindowTargets {
    // The table entry tool, brought to the front.
    std::function<void()> showTableEntryTool;
    // The ground inspection form as "&GIF" opens it.
    std::function<void()> showGroundInspection;
    // The site-index export window, given its caption and tag.
    std::function<void(const QString& caption, const QString& tag)> showSiteIndexExport;
    // The site-index import window, offering the site-index import alone.
    std::function<void()> showSiteIndexImport;
    // The code-list viewer of the Help menu, modal; needs no open database.
    std::function<void()> showLookupLists;
};
MainWindowTargets& mainWindowTargets();

// The main window while it exists.
MdiForm* frmMdiForm();

// The entry being typed in a window (a data form, a tool) through the
// window's own check and save, as its invokable commitPendingEntry() does;
// true when it was stored or there was none.
bool CommitWindowEntry(QWidget* window);

// The form the user works in: the active child window of the main window,
// or the active top-level window.
QWidget* ActiveForm();

}  // namespace kalto
