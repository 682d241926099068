#pragma once
// frmValidation, the "Validation Tool": one validation switch per form key of
// the open project, ON only after the form's data in the whole project has
// passed its validation run, OFF after a question; and the result lines of
// the last run, shown in the results grid, exported and printed from there.
//
// A window of its own beside the main window. It is shown modally after a
// project is opened or created, from "&Validate Data" and, with its
// not-in-list label, by a form whose code is not in its list; a form's
// "V&alidation" button shows it without waiting. "&Return" only hides it (its
// results stay); closing it releases it.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;

namespace kalto {

class MdiForm;

namespace ui {
class DataGrid;
}

namespace validation {

class frmValidation : public QDialog {
    Q_OBJECT
public:
    // main: the owner, whose menus the tool switches; may be null.
    explicit frmValidation(MdiForm* main);
    ~frmValidation() override;

    // --- Openers ----------------------------------------------------------------
    // After a project was opened or created, and "&Validate Data": modal, or
    // brought to the front when it is already up beside a form.
    void showModal();
    // A form met a code that is not in its list: the label shows, modal.
    void showNotInList(const QString& labelText);
    // A form's "V&alidation": visible beside the form, not modal.
    void showBeside();
    // Whether the tool is the window the user works in.
    bool isActiveTool() const;

    // --- Controls -------------------------------------------------------------------
    ui::DataGrid* SSDBGrid1() const { return m_switches; }  // Form, Status
    ui::DataGrid* SSDBGrid2() const { return m_results; }   // the result lines, split at commas
    QPushButton* Command1() const { return m_return; }      // "&Return"
    QPushButton* cmdView() const { return m_view; }         // "&View Results"
    QPushButton* cmdPrint() const { return m_print; }       // "&Print"
    QLabel* lblValidation() const { return m_label; }
    QTimer* Timer1() const { return m_untick; }

    // The result lines of the last Status click.
    const QStringList& FailedFields() const { return m_failed; }
    qsizetype FailedFieldCount() const { return m_failed.size(); }

    // --- Actions ----------------------------------------------------------------------
    // A click in the Status column of a switch row (the grid has toggled its
    // check box): a ticked row switches OFF after a question, an unticked one
    // is validated and switched ON when nothing fails.
    void statusClicked(int row);
    void viewResults();
    void printResults();
    void returnToForms();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void activate();
    void fillSwitchGrid();
    void switchOn(int row, const QString& key);
    void switchOff(int row, const QString& key);
    void storeSwitch(const QString& key, bool on);
    void updateFormLabels(const QString& key, bool on);
    void setStatus(int row, int value);
    void untick();
    void widenResultColumns();
    void setGridCommands(bool enabled);

    MdiForm* m_main;
    ui::DataGrid* m_switches;
    ui::DataGrid* m_results;
    QPushButton* m_return;
    QPushButton* m_view;
    QPushButton* m_print;
    QLabel* m_label;
    QTimer* m_untick;
    QStringList m_failed;
    int m_clickedRow = -1;
    bool m_inClick = false;
    bool m_resumes = false;  // the next activation comes back to where the user was
};

// The tool, made on first use with the main window as its owner.
frmValidation* ValidationTool();
// The tool while it is loaded; nullptr otherwise.
frmValidation* LoadedValidationTool();

}  // namespace validation
}  // namespace kalto
