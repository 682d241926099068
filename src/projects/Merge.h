#pragma once
// frmMerge ("Merge 2 Projects"): makes a new project of two projects of the
// open database, A and B. The new project gets every plot of A and every
// plot of B whose number A does not hold, each plot with all its rows; A and
// B stay as they are. The user works through four steps: choose both
// projects, test for duplicate plot numbers, name the new project, merge.
//
// The projects are taken by the keys of the rows picked in the two combos,
// never by the words the rows show, and a project is never merged with
// itself; a merge is one transaction, so a row the database refuses leaves
// the database as it was and says which table.

#include "platform/db/Database.h"
#include "projects/Linking.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalto {

namespace ui {
class ActionButton;
class DataCombo;
class DataGrid;
}  // namespace ui

class frmProjectManager;

// The statements of a merge once the new project row exists, in the order
// they run: the validation rows, A's plots, B's plots but those whose number
// A holds, then every level below the plots.
std::vector<CopyStep> MergeSteps(db::Database& db, qint64 projectA, qint64 projectB, qint64 newProject);

// Merges A and B into a new ordinary project named `newName`, in one
// transaction: the project row (StemAnalysis, ProjectDate, Agency and the
// terrain subtype lists of A; `differing` gets the names of those last three
// where B holds others), the
// validation rows (a form ON only where it is ON in both A and B), TMP
// emptied, then MergeSteps. `onStep` hears each step's caption before it
// runs. Returns the new ProjectID; throws db::DbError (CopyRefused for a
// refused row) with nothing changed.
qint64 MergeProjects(db::Database& db, qint64 projectA, qint64 projectB, const QString& newName,
                     const std::function<void(const QString& caption)>& onStep = {}, QStringList* differing = nullptr);

// The merge window's test: remakes the saved queries Project1qry and
// Project2qry (the plot numbers of A and of B, which stay in the database)
// and lists A's number once for each plot of B whose number A holds, the
// plots the merge leaves out.
QStringList DuplicatePlotNumbers(db::Database& db, qint64 projectA, qint64 projectB);

class frmMerge : public QDialog {
    Q_OBJECT
public:
    explicit frmMerge(QWidget* parent = nullptr);
    ~frmMerge() override;

    ui::DataCombo* SSDBCombo1(int index) const { return m_combo[index]; }
    QPushButton* cmdTest() const;
    QLineEdit* Text1() const { return m_text; }
    ui::DataGrid* SSDBGrid1() const { return m_grid; }
    QPushButton* cmdMerge() const;
    QPushButton* cmdReturn() const { return m_cmdReturn; }
    QLabel* lblGauge() const { return m_lblGauge; }

    // The names of the projects the merges made since the dialog opened, in
    // the order made.
    const QStringList& createdProjects() const { return m_created; }

private:
    void buildControls();
    void Form_Load();
    void projectChosen();
    void cmdTest_Click();
    void cmdMerge_Click();
    // The ProjectID of the row picked in a combo, of the one entry whose
    // words were typed, or of the one project the name typed fits; 0 when it
    // fits none. Where it fits twins the user is asked to pick, and nullopt
    // comes back.
    std::optional<qint64> chosenProject(int index);

    ui::DataCombo* m_combo[2] = {};
    // The ProjectID of the row picked in each combo; 0 once text is typed.
    qint64 m_picked[2] = {};
    ui::ActionButton* m_cmdTest = nullptr;
    QLineEdit* m_text = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::ActionButton* m_cmdMerge = nullptr;
    QPushButton* m_cmdReturn = nullptr;
    QLabel* m_lblGauge = nullptr;
    // The projects of the last test; the merge takes these.
    qint64 m_testedA = 0;
    qint64 m_testedB = 0;
    QStringList m_created;
    UtilitiesMenuHold m_utilities;
};

// The project manager's "&Merge 2 Projects": the dialog, modal; the
// manager's list is read again when merges made new projects.
void ShowMerge(frmProjectManager* manager, QWidget* parent = nullptr);

}  // namespace kalto
