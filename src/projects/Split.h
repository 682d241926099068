#pragma once
// frmSplit ("Split a Project"): turns one project into two new ones. The
// user shares the project's plots out over two lists (the work tables
// TmpSplit1, left, and TmpSplit2, right), names the two new projects and
// splits: each new project gets copies of the plots of its list with all
// their rows, and a copy of the source project's validation switches. The
// source project keeps everything it had.
//
// The split is one transaction: a row the database refuses leaves the
// database as it was and says which table.

#include "platform/db/Database.h"
#include "projects/Linking.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace kalto {

namespace ui {
class ActionButton;
class DataGrid;
}  // namespace ui

class frmProjectManager;

// Rewrites the classification unit of every plot of the database: zone and
// subzone, then "/" and the site series when there is one.
void ConCatQEL(db::Database& db);

// The statements that fill one new project of a split, in the order they
// run: the plots of the source project listed in `workTable`, then every
// level below them, with the source's validation rows among them.
std::vector<CopyStep> SplitSteps(db::Database& db, qint64 sourceProject, const QString& workTable, qint64 newProject);

// Splits a project into two new projects named `leftName` (the plots of
// TmpSplit1) and `rightName` (those of TmpSplit2), both with the source's
// ProjectType, StemAnalysis, ProjectDate, Agency and the terrain subtype lists, in one transaction. `onProgress`
// hears each step that advances the progress bar. Returns the two new
// ProjectIDs; throws db::DbError (CopyRefused for a refused row) with
// nothing changed.
std::pair<qint64, qint64> SplitProject(db::Database& db, qint64 sourceProject, const QString& leftName,
                                       const QString& rightName, const std::function<void()>& onProgress = {});

class frmSplit : public QDialog {
    Q_OBJECT
public:
    frmSplit(qint64 projectId, const QString& projectName, QWidget* parent = nullptr);
    ~frmSplit() override;

    // What the window does as it comes up: the units rewritten, every plot
    // of the project in the left list. False when the database refused (the
    // user has been told).
    bool activate();

    // Reads both lists again from the work tables.
    void LoadGrids();
    // Fills the work tables afresh: every plot to the left (autoSeparate
    // false), or full plots to the left and ground inspection plots to the
    // right.
    void InitializeTmpSplit(bool autoSeparate);

    QLabel* lblProjectName() const { return m_lblProjectName; }
    QLineEdit* Text1(int index) const { return m_text[index]; }
    ui::DataGrid* SSDBGrid1(int index) const { return m_grid[index]; }
    QPushButton* Command1() const { return m_moveLeft; }   // "<="
    QPushButton* Command2() const { return m_moveRight; }  // "=>"
    QPushButton* cmdSplit() const;
    QPushButton* cmdReturn() const { return m_cmdReturn; }
    QProgressBar* Gauge1() const { return m_gauge; }
    QMenuBar* menuBar() const { return m_menuBar; }
    QAction* mnuToolsSepKO() const { return m_sepKO; }
    QAction* mnuToolsReload() const { return m_reload; }
    QAction* mnuToolsRefresh() const { return m_refresh; }
    QAction* mnuFileSplit() const { return m_fileSplit; }
    // Sort items 0 to 4 of the ascending and the descending list.
    QAction* sortItem(bool descending, int item) const { return m_sort[descending ? 1 : 0][item]; }

    // Whether the split ran to its end.
    bool split() const { return m_split; }

private:
    void buildControls();
    void buildMenus();
    QString orderClause() const;
    void loadGrid(int index);
    // Moves the selected rows of one list to the other.
    void moveRows(int from);
    void autoSeparate();
    void reload();
    void cmdSplit_Click();
    // The name checks; false when a name was refused (the user has been told).
    bool namesAccepted();
    bool runAction(const std::function<void()>& action, const QString& whatFailed);

    qint64 m_projectId;
    QString m_projectName;
    QMenuBar* m_menuBar = nullptr;
    QLabel* m_lblProjectName = nullptr;
    QLineEdit* m_text[2] = {};
    ui::DataGrid* m_grid[2] = {};
    QPushButton* m_moveRight = nullptr;
    QPushButton* m_moveLeft = nullptr;
    QProgressBar* m_gauge = nullptr;
    ui::ActionButton* m_cmdSplit = nullptr;
    QPushButton* m_cmdReturn = nullptr;
    QAction* m_fileSplit = nullptr;
    QAction* m_sort[2][5] = {};
    QAction* m_refresh = nullptr;
    QAction* m_sepKO = nullptr;
    QAction* m_reload = nullptr;
    QString m_captionPrefix;
    bool m_split = false;
    UtilitiesMenuHold m_utilities;
};

// The project manager's "&Split Project" on the chosen project: the window,
// modal; the manager's list is read again after a split.
void ShowSplit(qint64 projectId, const QString& projectName, frmProjectManager* manager, QWidget* parent = nullptr);

}  // namespace kalto
