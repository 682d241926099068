#pragma once
// PlotForm: what every one-plot data window has in common. The window shows
// the current row of the shared plot recordset of its kind (gFullPlots or
// gGroundInspectionPlots), so all forms of one kind show the same plot. The
// frame owns the standard controls (navigator, notes, validation label, the
// Find / Copy / Paste / Notes / Validation / navigation / Main Menu buttons,
// the switch buttons to the other forms, Timer1), refills the form from the
// current row, saves each declared control when it loses the focus, and runs
// the navigation, Find, switching, activation, drop-down filling, list
// validation, notes, date box and add-plot rules. A form built on it declares
// what is its own, in its constructor:
//
//   class SoilForm : public PlotForm {
//   public:
//       SoilForm() : PlotForm({.formName = "frmSoil", .formKey = "Soil",
//                              .firstField = "cbo1(0)", .notesField = "SoilNotes"}) {
//           auto* humus = new ui::DataCombo(this);
//           humus->setObjectName(ui::controlName("cbo1", 0));
//           ui::setTag(humus, "HumusForm");
//           addField(humus);                    // saved on loss of focus, list-checked
//           fillFromList(humus, gListHumus);    // "(blank)", the list, its empty row
//           addGrid(grdOrganic);                // cell checks and drop-down list checks
//           lblDataNavigator()->setGeometry(...);   // the frame's controls are placed by the form
//       }
//   protected:
//       void loadChildGrids(qint64 plotId) override { ... bind the grids to the plot ... }
//       bool leaveCheck() override { return ...; }   // Find, switching and Main Menu
//   };
//   RegisterPlotForm("frmSoil", [] { return new SoilForm; });
//
// Other windows open a form by name (OpenPlotForm), call ReadGlobalRec, and
// read or write lblValidation, lblCopy, cmdPaste, txtPlotID and txtNotes.

#include "platform/db/LongWork.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TextAccess.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>
#include <optional>

class QCheckBox;

namespace kalto {

namespace ui {
class DataCombo;
class DataGrid;
class DateBox;
class DropDown;
class OptionSet;
}  // namespace ui

class PlotForm;

enum class PlotKind { Full, GroundInspection };

struct PlotFormDefinition {
    QString formName{};    // "frmSoil": its object name, and gCurrentFormName while it is in front
    QString formKey{};     // "Soil": the value of its validation switch
    PlotKind kind = PlotKind::Full;
    QString firstField{};  // object name of the control focused when the form is opened
    QString notesField{};  // the plot field behind txtNotes; empty: the form keeps no notes
    // The site form is refilled by whoever opens it, not on activation.
    bool refillOnActivate = true;
    // Whether "&Utilities" is off while the form is in front (on for the site
    // form and the first ground-inspection page).
    bool disablesUtilities = true;
    // The tree-attribute, woody-debris and wildlife forms keep the main
    // window's PlotID as it is.
    bool copiesPlotIdToMain = true;
    // The ground-inspection pages have no switch buttons.
    bool switchButtons = true;
    // The site form focuses its first field again after each move.
    bool focusFirstFieldAfterMove = false;
    // The site form's notes are not written while a plot is being added.
    bool skipNotesWhileAddingPlot = false;
    // The ground-inspection pages count "of 1" when the project has no plot.
    bool navigatorCountsOne = false;
    // The size the form was drawn at, in twips (0: none). It is never shown
    // smaller: the main window's client area scrolls it instead.
    int width = 0;
    int height = 0;
    // The boxes a crew keys first on a new plot (object names): a window
    // opened beside the form, such as the paste window, leaves them clear.
    QStringList keyedFirst{};
};

// The text of the validation tool's label when a value is not in its list.
inline const QString kNotInListText = QStringLiteral(
    "This value is not found in the list!  In order to use this value, you must turn off the form's validation.");

// The validation tool, which the validation subsystem installs here.
struct ValidationToolTargets {
    // Shows the tool modally with its label visible, captioned labelText.
    std::function<void(const QString& labelText)> showNotInList;
    // "V&alidation": makes the tool visible, not modal.
    std::function<void()> show;
    // Whether the tool is the active window (list tests are then skipped).
    std::function<bool()> isActive;
    // Shows the tool modally without its label (a form that has asked the
    // user to switch its validation off).
    std::function<void()> showModal;
    // Whether the tool is on the screen, modal or not.
    std::function<bool()> isShown;
};
ValidationToolTargets& validationToolTargets();
// Whether the tool is the active window (list tests are then skipped).
bool ValidationToolActive();
// A value not in its list: the tool shown modally with its label visible.
void ShowValidationToolNotInList();
// Whether the tool is on the screen.
bool ValidationToolShown();
// The tool shown modally without its label, for a form that has asked the
// user whether to switch its validation off.
void ShowValidationToolModal();

// The forms by name. A form registers a factory; the frame makes the one
// instance when it is first needed and again after it was unloaded.
using PlotFormFactory = std::function<PlotForm*()>;
void RegisterPlotForm(const QString& formName, PlotFormFactory factory);
void UnregisterPlotForm(const QString& formName);
// The instance, made now when there is none; nullptr when no form of that
// name is registered.
PlotForm* PlotFormInstance(const QString& formName);
// The instance only when it exists.
PlotForm* LoadedPlotForm(const QString& formName);
// Every form that exists now.
std::vector<PlotForm*> LoadedPlotForms();
// Opens a form as the switch buttons do: gCurrentFormName := formName, shows
// it maximised in the main window (its activation follows), refills the site
// form at the main window's PlotID, focuses its first field, disables the
// main window's "Paste Form" and says the plot the form shows (sayPlot
// false: the caller moves it to another plot at once and says that one).
// False when no such form is registered.
bool OpenPlotForm(const QString& formName, bool sayPlot = true);

// While a form comes up (made, shown, filled): a form slow to come up shows
// the wait window once the action has run past its threshold, as other long
// actions do, saying so and offering no Cancel; the frame looks at the clock
// as it builds and fills the form.
class FormComingUp {
public:
    FormComingUp();
    FormComingUp(const FormComingUp&) = delete;
    FormComingUp& operator=(const FormComingUp&) = delete;

private:
    db::LongWorkTopic m_topic;
};

// "Paste Form" of each form, installed by the paste windows' subsystem.
void RegisterFormPaste(const QString& formName, std::function<void()> paste);

// While a window that writes into the plot it was opened for is up (a
// builder, a dialog of the plot), no form of that plot's kind moves to
// another plot: their navigation, Find and adding a plot are off, and
// opening a form does not look the plot up afresh. The window keeps a
// PlotHold for as long as it is up; it writes by the plot's key all the same.
class PlotHold {
public:
    explicit PlotHold(PlotKind kind);
    ~PlotHold();
    PlotHold(const PlotHold&) = delete;
    PlotHold& operator=(const PlotHold&) = delete;

private:
    PlotKind m_kind;
};
// Whether a window holds the forms of that kind on their plot.
bool PlotHeld(PlotKind kind);

class PlotForm : public QWidget {
    Q_OBJECT
public:
    explicit PlotForm(PlotFormDefinition definition, QWidget* parent = nullptr);
    ~PlotForm() override;

    const PlotFormDefinition& definition() const { return m_def; }
    // The plot recordset of the form's kind; nullptr while none is open.
    db::Recordset* plots() const;
    int plotCount() const;
    bool hasCurrentPlot() const;

    // Copies the current row into the controls, each field on its own with
    // errors ignored, Null as empty text: txtPlotID first, txtNotes last.
    // Nothing is written. With no current row every control is emptied.
    void ReadGlobalRec();

    // Puts the entry of the control that holds the focus through the same
    // check and save as a loss of focus would (a cell being edited in a grid
    // is taken and its row written). False when it was refused: the focus
    // stays in the control and the caller goes no further. Called before
    // every action of the frame, and by the main window when it closes.
    Q_INVOKABLE bool commitPendingEntry();
    // What a refused commitPendingEntry left unstored, one line each, for
    // the user to be told before leaving the program ("\"Soil Form ...\",
    // plot R01: Rooting Depth (cm) = -5").
    Q_INVOKABLE QStringList refusedEntries() const;
    // The user leaves the program without them: the boxes show what is
    // stored again and the grids drop their rows, so that nothing asks for
    // them or writes them while the windows go.
    Q_INVOKABLE void dropPendingEntry();

    // The buttons' actions.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void findPlot();
    // The place on this form (from 1) of the twin the user picks among the
    // plots at `places` that `number` fits; nullopt when the user picks none.
    std::optional<int> pickTwin(const QString& number, const std::vector<int>& places, int count);
    virtual void switchTo(const QString& formName);
    virtual void mainMenu();
    virtual void showNotes();
    // The notes window on one of the form's notes boxes (button: the one
    // pressed). While it is open the form's tag reads tagWhileOpen when one
    // is given: the notes window gives its text back to the box that the
    // tag names (txtNotes(0) for "WildMain" ...).
    void editNotes(QPlainTextEdit* box, QPushButton* button, const QString& tagWhileOpen = {});
    void showValidationTool();
    virtual void copyForm();
    void pasteForm();
    // Adds a plot through the plot number builder; true when one was added.
    bool addPlot();
    // The plot shown, in the words a screen reader says after the plot
    // changes: its number and its place in the navigator ("Plot Number R02,
    // Plot 2 of 12"); the navigator's words alone when no plot is shown.
    QString plotShownWords() const;
    // Says the plot shown (plotShownWords) once the action that showed it
    // is over: the navigator, Find, a plot added or renumbered, a delete.
    void sayPlotShown();

    // The window: shown maximised in the main window's client area (on its
    // own when there is no main window), hidden, or unloaded (released).
    void showForm();
    void hideForm();
    void unloadForm();
    QMdiSubWindow* subWindow() const { return m_subWindow; }

    // The standard controls.
    QLineEdit* txtPlotID() const { return m_txtPlotID; }
    QLabel* lblDataNavigator() const { return m_lblDataNavigator; }
    QLabel* lblValidation() const { return m_lblValidation; }
    QPlainTextEdit* txtNotes() const { return m_txtNotes; }  // nullptr on a form without notes
    QLabel* lblNotes() const { return m_lblNotes; }
    QLabel* lblCopy() const { return m_lblCopy; }
    QLabel* lblLoading() const { return m_lblLoading; }
    QPushButton* cmdNotes() const { return m_cmdNotes; }
    QPushButton* Command1() const { return m_cmdValidation; }
    QPushButton* cmdFind() const { return m_cmdFind; }
    QPushButton* cmdCopy() const { return m_cmdCopy; }
    QPushButton* cmdPaste() const { return m_cmdPaste; }
    QPushButton* cmdMoveFirst() const { return m_cmdMoveFirst; }
    QPushButton* cmdMovePrevious() const { return m_cmdMovePrevious; }
    QPushButton* cmdMoveNext() const { return m_cmdMoveNext; }
    QPushButton* cmdMoveLast() const { return m_cmdMoveLast; }
    QPushButton* cmdMainMenu() const { return m_cmdMainMenu; }
    // The switch button that opens formName ("frmSite1" ...); nullptr when none.
    QPushButton* switchButton(const QString& formName) const;
    QTimer* Timer1() const { return m_timer1; }
    QWidget* firstField() const;
    // After the program changed what the form shows (a paste), the keys go
    // to its first box, else its plot number box, in the form's window.
    void keysToFirstBox();
    bool validationOn() const;
    // Shows "ON" or "OFF" in lblValidation and runs the form's reaction to
    // its label (validationLabelChanged).
    void setValidationLabel(bool on);
    // The validation tool has switched this form's validation: the label,
    // and whatever the form switches beside it (the vegetation form's
    // species drop-downs follow only this, not the label's refill at
    // activation).
    virtual void validationSwitched(bool on) { setValidationLabel(on); }

    // The switch buttons: caption, button name, colour and target form.
    struct SwitchTarget {
        const char* caption;
        const char* name;
        QColor colour;
        const char* target;
    };
    static const std::vector<SwitchTarget>& switchTargets();

protected:
    // --- What the form declares, in its constructor ---------------------------
    // A control whose tag names its field: a text box (QLineEdit,
    // QPlainTextEdit), a ui::DataCombo, the ui::DateBox, a QCheckBox or a
    // ui::OptionSet. Refilled by ReadGlobalRec; text boxes, combos and the date
    // box are saved when they lose the focus, check boxes and option sets when
    // the user changes them.
    void addField(QWidget* control);
    // Fills a combo or a grid drop-down from a code list at every activation:
    // first a row with an empty code and "(blank)" in every other column (or
    // blankRow, TAB-separated, when given), then every element of the list.
    // The list must outlive the form (the gList lists do).
    void fillFromList(ui::DataCombo* combo, const QStringList& list, const QString& blankRow = {});
    void fillFromList(ui::DropDown* dropDown, const QStringList& list, const QString& blankRow = {});
    // The same fill of a combo or drop-down, now (for lists a form fills on
    // a tick of its own); blankRowFirst false: the list alone.
    void fillNow(QObject* target, const QStringList& list, const QString& blankRow = {}, bool blankRowFirst = true);
    // A child grid: its drop-down columns are list-checked and its bound cells
    // checked against their fields before they are taken.
    void addGrid(ui::DataGrid* grid);
    // An emptied text box stores Null in its text field, not an empty text.
    void storeEmptyAsNull(QWidget* control);
    // The form's own test of the control (checkEntry) comes before the
    // shared check against its field, so that its message is the one shown.
    void checkOwnRuleFirst(QWidget* control);
    // A control of the form's own that moves it to another plot (its button
    // that adds a plot): off while the plot is held (PlotHold).
    void movesToOtherPlot(QWidget* control);
    // The locked yellow plot-number box: shows PlotNumber, read only; Tab
    // reaches it (a screen reader reads the plot there), a click runs Find.
    QLineEdit* addPlotNumberBox(const QString& objectName);
    // A further notes box writing its own field, like txtNotes.
    QPlainTextEdit* addNotesBox(const QString& objectName, const QString& field);
    // The frame's navigation row (|<, <, the navigator, >, >|, "&Find",
    // "&Notes" and its marker) in `band` (a bar of the form, or the form
    // itself) at its usual places along `top`, in twips.
    void placeNavigationRow(QWidget* band, int top);
    // Moves a control into `band` at a place in twips, shown or hidden as it was.
    static void placeInBand(QWidget* band, QWidget* control, int left, int top, int width, int height = 375);
    // A button of the frame's kind, and its action: a mouse click acts only
    // when the entry being left was accepted; the access key commits the
    // entry being typed before the action (which calls commitPendingEntry).
    QPushButton* addButton(const QString& objectName, const QString& caption);
    void connectAction(QPushButton* button, std::function<void()> action);

    // --- Hooks ------------------------------------------------------------------
    // The form's leave check before Find, switching and "&Main Menu"; false stops.
    virtual bool leaveCheck() { return true; }
    // The form's check before the navigation buttons move; false stops.
    virtual bool moveCheck() { return true; }
    // The form's own test of a changed entry, once the shared check against
    // its field has passed; false refuses it (the form has told the user).
    // It may change the control's text (upper case) before the save.
    virtual bool checkEntry(QWidget* control);
    // ReadGlobalRec's part for what the form shows by itself, after the
    // declared fields and before the notes; hasRow false: no current row.
    virtual void readOwnFields(bool hasRow);
    // commitPendingEntry's part for the form's own controls, after the
    // declared ones were taken; false stops the action (the form has told
    // the user and placed the focus).
    virtual bool commitOwnEntry();
    // After a control's value was written.
    virtual void entrySaved(QWidget* control);
    // A combo's text that is not in its list while validation is ON: the
    // validation tool says so; true takes the text all the same (the user
    // switched the validation off). By default the text is refused.
    virtual bool takeCodeNotInList(ui::DataCombo* combo);
    // Refills the child grids for the plot shown (0: none).
    virtual void loadChildGrids(qint64 plotId);
    // The form's own part of a grid cell update, after the frame's checks passed.
    virtual void gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel);
    // The plot number proposed by Find.
    virtual QString findDefault() const { return {}; }
    // After the frame's activation steps.
    virtual void activated() {}
    // After lblValidation was set: the combos take only list entries while
    // it reads "ON".
    virtual void validationLabelChanged() {}
    // Before a plot is added; false stops.
    virtual bool canAddPlot() { return true; }

    // While a RefillScope lives the form is being filled by the program:
    // change handlers must not write.
    // A screen reader hears one word of each box the refill changed.
    class RefillScope {
    public:
        explicit RefillScope(PlotForm* form) : m_form(form), m_quiet(form) { ++m_form->m_refilling; }
        ~RefillScope() { --m_form->m_refilling; }
        RefillScope(const RefillScope&) = delete;
        RefillScope& operator=(const RefillScope&) = delete;

    private:
        PlotForm* m_form;
        ui::QuietRefill m_quiet;
    };
    bool refilling() const { return m_refilling > 0; }
    // The not-in-list rule for a code the form checks itself: nothing while
    // the validation tool is in front, validation is OFF, the text is empty
    // or in its list; otherwise the tool says so, and the code is refused
    // unless the user switched the validation off there.
    bool refuseNotInList(bool inList, const QString& text);
    // Tells the user that the database refused to store the value of a
    // field (read-only, in use by another program ...). Every refused save
    // of a form goes through here.
    void reportRefusedSave(const QString& field, const db::DbError& error);
    // Writes one field of the current row now, for a control the form
    // handles itself. A value the field refuses leaves it as it was; any
    // other refusal is reported. False when nothing was written.
    bool writePlotField(const QString& field, const QVariant& value);
    // Empties every declared field and notes box as a refill without a row
    // does: nothing is written, and leaving an emptied box writes nothing.
    void clearFields();
    // Shows text in a declared box as what it holds now: leaving the box
    // unchanged writes nothing. For a value the form wrote itself, or a
    // stand-in it shows for a Null (the stored Null stays).
    void showAsStored(QWidget* control, const QString& text);
    // For checkEntry when it refuses: the focus goes on to `target` (the
    // field that must be filled first) instead of back to the control.
    void refuseFocusTo(QWidget* target);
    // Puts a declared control's entry through its check and save now, as
    // leaving it would; false when it was refused.
    bool commitEntry(QWidget* control);

    // A connection of the form's own, cut before its controls are torn down.
    void track(const QMetaObject::Connection& connection);

    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class FieldKind { Text, Combo, Date, Check, Options };
    struct Field {
        QPointer<QWidget> control;
        FieldKind kind;
        QString shownText;  // what the control showed after its last refill or save
        bool emptyIsNull = false;
        bool ownRuleFirst = false;
        // Its entry was refused and waits in it, though the focus may have
        // moved on (to the field to fill first).
        bool refused = false;
        // The box was left while the form was hidden (another window put
        // over it), so its check did not run: what was typed waits in it
        // for the next action or the leaving to check it.
        bool leftUnchecked = false;
        // Stored, refilled or dropped: nothing waits in it.
        void settle()
        {
            refused = false;
            leftUnchecked = false;
        }
    };
    struct ListFill {
        QPointer<QObject> target;
        const QStringList* list;
        QString blankRow;
    };
    struct NotesBox {
        QPointer<QPlainTextEdit> box;
        QString field;
    };
    enum class CommitMode { FocusLost, Pending };
    // commitPendingEntry while the program ends: everything that can be
    // stored is, and every refused entry is dropped and named.
    bool commitUnattended();
    // "\"Soil Form . Project = Road\", plot R01"
    QString entryPlace() const;
    // "\"Soil Form . Project = Road\", plot R01: Rooting Depth (cm) = -5"
    QString fieldEntry(const Field& field) const;
    // "\"Soil Form . Project = Road\", plot R01, \"Mineral\": Horizon = Ae"
    QString gridEntry(const ui::DataGrid& grid) const;
    // Shows what is stored again in a box whose entry is dropped.
    void dropField(Field& field);
    // Every grid of the form itself (the frame's and the form's own), not
    // those of the dialogs it owns.
    std::vector<ui::DataGrid*> ownGrids() const;

    void buildStandardControls();
    void runActivation();
    // Shown and not behind another child window of the main window.
    bool inFront() const;
    void fillDropDowns();
    void plotIdChanged();
    void updateNavigator();
    void updateSwitchButtons();
    Field* fieldFor(const QWidget* control);
    QWidget* focusedField() const;
    bool commitField(Field& field, CommitMode mode);
    // Whether an entry waits in the field's box though the focus left it
    // (refused, or left while the form was hidden).
    bool waits(const Field& field) const;
    // The shared plots on the plot the form shows, before a field of it is
    // written; false when that plot is gone (said, and the entry refused).
    bool toShownPlot(Field& field, CommitMode mode);
    bool commitDate(Field& field, CommitMode mode);
    void refuse(Field& field, CommitMode mode);
    void refuseSave(Field& field, const db::DbError& error, CommitMode mode);
    void showField(Field& field);
    void clearField(Field& field);
    void writeDirect(Field& field);
    void notesChanged(const NotesBox& notes);
    bool listTestFails(bool inList, const QString& text);
    void gridBeforeColUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel);
    void afterMove();
    // Turns the controls that move to another plot off while the plot is
    // held, and back to what they were once it is not.
    void applyPlotHold();
    friend class PlotHold;

    PlotFormDefinition m_def;
    QLineEdit* m_txtPlotID = nullptr;
    QLabel* m_lblDataNavigator = nullptr;
    QLabel* m_lblValidation = nullptr;
    QPlainTextEdit* m_txtNotes = nullptr;
    QLabel* m_lblNotes = nullptr;
    QLabel* m_lblCopy = nullptr;
    QLabel* m_lblLoading = nullptr;
    QPushButton* m_cmdNotes = nullptr;
    QPushButton* m_cmdValidation = nullptr;
    QPushButton* m_cmdFind = nullptr;
    QPushButton* m_cmdCopy = nullptr;
    QPushButton* m_cmdPaste = nullptr;
    QPushButton* m_cmdMoveFirst = nullptr;
    QPushButton* m_cmdMovePrevious = nullptr;
    QPushButton* m_cmdMoveNext = nullptr;
    QPushButton* m_cmdMoveLast = nullptr;
    QPushButton* m_cmdMainMenu = nullptr;
    std::map<QString, QPushButton*> m_switchButtons;  // by target form name
    QTimer* m_timer1 = nullptr;
    QPointer<QMdiSubWindow> m_subWindow;
    QPointer<QLineEdit> m_plotNumberBox;

    std::vector<Field> m_fields;
    std::vector<ListFill> m_lists;
    std::vector<NotesBox> m_notes;
    std::vector<QPointer<ui::DataGrid>> m_grids;
    std::vector<QMetaObject::Connection> m_connections;
    int m_refilling = 0;
    bool m_active = false;
    // The sub-window is being maximised: it hides and shows itself again,
    // which is no leaving of the form.
    bool m_maximising = false;
    QPointer<QWidget> m_refuseTarget;
    std::vector<QPointer<QWidget>> m_plotMovers;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_heldOff;  // a control and whether it was enabled
    bool m_redirecting = false;  // the focus leaves a refused control for the one to fill first
    // The control whose entry is being checked: its check may wait in a box
    // when the program ends.
    QPointer<QWidget> m_checking;
};

}  // namespace kalto
