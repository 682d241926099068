#pragma once
// frmProjectEditing: one small dialog for several editing tasks on the open
// database: deleting or renaming a project (opened by the project manager),
// deleting or renaming a plot (the main window's Utilities menu), and
// choosing the pH method of a plot's organic or mineral horizons (the soil
// form), and renaming a vegetation species code throughout the open project
// (the Utilities menu). Its opener chooses the mode; the mode decides the
// caption, the controls shown and what "Command1" does.
//
// A plot is renamed or deleted alone: the one picked from the list of the
// kind chosen in the dialog, or the one plot of that kind whose number is
// the one typed. A full plot and a ground-inspection plot may share a
// number, and an older file may hold twins of one kind (numbers only letter
// case or blanks tell apart): each is a plot of its own, listed once.
// Every change is one transaction; a failure is reported and changes nothing.

#include "platform/db/Recordset.h"
#include "projects/PlotChoices.h"
#include "projects/ProjectChoices.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kalto {

namespace ui {
class ActionButton;
class DataCombo;
}  // namespace ui

class frmProjectManager;

// The horizons whose pH method is chosen.
enum class PhHorizons { Organic, Mineral };

// What the dialog needs of the windows above it, filled in by the program's
// wiring.
struct ProjectEditingTargets {
    // Plots of one kind were renamed or deleted; their recordset has been
    // requeried (it stands on its first row) and counted again. Every open
    // form of that kind shows its current row and its new count.
    std::function<void(bool groundInspection)> plotsRequeried;
    // The synonym tool looking up `code`: the code the user accepted there,
    // empty when the tool was left without one.
    std::function<QString(const QString& code, QWidget* parent)> lookUpSynonym;
    // The species-code rename dialog closed: the vegetation grids show the
    // stored codes again and the main panel is back.
    std::function<void()> speciesRenameClosed;
};
ProjectEditingTargets& projectEditingTargets();

// Utilities > Delete Plot's question before the plot of this number goes
// with every form's rows: true when the user answers Yes (No is the default).
bool ConfirmPlotDeletion(const QString& plotNumber);

class frmProjectEditing : public QDialog {
    Q_OBJECT
public:
    enum class Mode { DeleteProject, RenameProject, DeletePlot, RenamePlot, PhOrganic, PhMineral, RenameSpecies };
    // The caption by which each mode is known.
    static QString modeCaption(Mode mode);

    // The dialog in its design state: every control hidden.
    explicit frmProjectEditing(QWidget* parent = nullptr);
    ~frmProjectEditing() override;

    // --- Setting up a mode (what the openers do before showing it) ----------
    // "&Delete a Project" / "&Rename a Project": the combo lists every
    // project, its text the project chosen in the manager's list (empty when
    // none). The manager's list is reloaded after a change.
    void setUpProjectMode(Mode mode, qint64 chosenProjectId, const QString& chosenName, frmProjectManager* manager);
    // "&Delete Plot" / "&Rename Plot": the combo stays empty until a kind is
    // chosen with "Long Form" or "GIF Form".
    void setUpPlotMode(Mode mode);
    // The pH method of the plot at the current row of `plots`: the combo
    // lists "(blank)" and the system's pH methods, its text the plot's code.
    void setUpPhMode(PhHorizons horizons, db::RecordsetPtr plots);
    // "Rename a Species Code": the combo lists the species codes of the open
    // project's vegetation layers with their names and life form. False
    // (after telling the user) when the project has none or they cannot be
    // read.
    bool setUpSpeciesMode();
    // Fills the combo with the open project's species; false when none.
    bool LoadSpeciesCodes();

    Mode mode() const { return m_mode; }

    // --- Controls ------------------------------------------------------------
    QLabel* Label1(int index) const { return m_label[index]; }
    QLabel* lblLoad() const { return m_lblLoad; }
    QRadioButton* optLongForm() const { return m_optLongForm; }
    QRadioButton* optGIF() const { return m_optGIF; }
    ui::DataCombo* SSDBCombo1() const { return m_combo; }
    QLineEdit* Text1() const { return m_text; }
    QPushButton* cmdLookup() const;
    QPushButton* Command1() const;
    QPushButton* cmdReturn() const { return m_cmdReturn; }

    // Fills the combo with the plot numbers of the open project's full plots
    // (LoadPlotNumber2Cbo) or ground-inspection plots (LoadOrlantiPlotNumber2Cbo).
    void LoadPlotNumber2Cbo();
    void LoadOrlantiPlotNumber2Cbo();

    // The pH method code written by "&OK"; nullopt while none was.
    const std::optional<QString>& chosenPhMethod() const { return m_chosenPhMethod; }

protected:
    void done(int result) override;

private:
    void buildControls();
    void showControls(std::initializer_list<QWidget*> controls);
    void setPrompts(const QString& comboPrompt, const QString& textPrompt);
    void loadPlotNumbers(bool groundInspection);
    void onCommand1();
    void onReturn();
    // Puts the entry of the box holding the focus through its check, as its
    // loss of focus would; false when it was refused.
    bool commitPendingEntry();
    bool textEntryRefused();
    bool comboEntryRefused();

    void DeleteProject();
    void RenameProject();
    void DeletePlotNumber();
    void RenamePlotNumber();
    void choosePhMethod();
    void RenameSpecies();
    bool loadSpeciesRows();
    void lookUpSynonym();
    void upperCaseCombo();

    // The project chosen: the one picked from the list (or chosen in the
    // manager's list) while the combo shows it, else the one project whose
    // name is the one typed (by the key rule); nullopt when none is, or the
    // name fits twins (the user was told, and asked to pick one).
    std::optional<ProjectChoice> chosenProject(const QString& title);
    // The plot chosen: the row picked from the list, else the one plot of
    // the kind chosen with the option buttons whose number is the one typed
    // (by the key rule); nullopt when none is (the user was told) or the
    // number fits twins (the user was asked to pick one; the dialog stays).
    struct ChosenPlot {
        qint64 plotId = 0;
        bool groundInspection = false;
        QString named;  // as the questions name it: a twin with its place
    };
    std::optional<ChosenPlot> choosePlot(const QString& title);
    // Whether the new number typed for the plot is refused (too long, or
    // another plot's): the user was told, and the dialog stays with it.
    bool newNumberRefused(qint64 plotId);
    void refreshPlots(bool groundInspection);
    void reloadProjectList();

    Mode m_mode = Mode::DeleteProject;
    QLabel* m_label[2] = {};
    QLabel* m_lblLoad = nullptr;
    QRadioButton* m_optLongForm = nullptr;
    QRadioButton* m_optGIF = nullptr;
    ui::DataCombo* m_combo = nullptr;
    QLineEdit* m_text = nullptr;
    ui::ActionButton* m_cmdLookup = nullptr;
    ui::ActionButton* m_command1 = nullptr;
    QPushButton* m_cmdReturn = nullptr;

    // The project of the row last picked from the project list (or chosen
    // in the manager's list), while the combo still shows its name; 0 when
    // the name was typed.
    qint64 m_pickedProjectId = 0;
    // The plot of the row last picked from the plot list, while the combo
    // still shows its number; 0 when the number was typed.
    qint64 m_pickedPlotId = 0;
    // The plot modes' action did not end the task (twins to pick between, a
    // new number refused): the dialog stays, with what was typed.
    bool m_staysOpen = false;
    // The project whose species codes the combo lists.
    qint64 m_speciesProjectId = 0;
    QPointer<frmProjectManager> m_manager;
    db::RecordsetPtr m_phPlots;
    PhHorizons m_phHorizons = PhHorizons::Organic;
    std::optional<QString> m_chosenPhMethod;
    UtilitiesMenuHold m_utilities;
};

// --- The openers ---------------------------------------------------------------

// The project manager's "&Delete a Project" (rename false) and "&Rename a
// Project": the dialog, modal, on the chosen project (0 and empty: none).
void ShowProjectEditing(bool rename, qint64 projectId, const QString& projectName, frmProjectManager* manager,
                        QWidget* parent = nullptr);

// The main window's Utilities "&Delete Plot" (rename false) and "&Rename Plot".
void ShowPlotEditing(bool rename, QWidget* parent = nullptr);

// The soil form's pH method choice: the dialog, modal, for the plot at the
// current row of `plots`, its combo preset with the plot's code. "&OK"
// writes the chosen code (empty: Null) into that plot's PhMethodField and
// closes the dialog; a write the database refuses is reported and the
// dialog stays open. Returns the code written, or nullopt when the dialog
// was closed without one.
std::optional<QString> ChoosePhMethod(PhHorizons horizons, const db::RecordsetPtr& plots, QWidget* parent = nullptr);

// The Utilities menu's "Rename S&pecies Code": the dialog, modeless, over
// `parent`, once the open project is found to hold vegetation species (the
// user is told when it holds none). It stays open for several renames and
// deletes itself when closed. Returns it, or nullptr when it did not open.
frmProjectEditing* ShowSpeciesRename(QWidget* parent = nullptr);

// The plot field that holds the horizons' pH method code.
QString PhMethodField(PhHorizons horizons);

// The caption of the soil form's horizon grid once a method is chosen:
// "ORGANIC HORIZONS / LAYERS    pH Method:  W  (Click the pH column to change)".
QString PhMethodGridCaption(PhHorizons horizons, const QString& code);

}  // namespace kalto
