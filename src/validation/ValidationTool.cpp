#include "validation/ValidationTool.h"

#include "forms/PlotForm.h"
#include "platform/db/DbError.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/ProjectChanges.h"
#include "shell/GridCommands.h"
#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"
#include "shell/ValidationSwitches.h"
#include "validation/ValidationRun.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace kalto::validation {

using ui::twipsToPixels;

namespace {

const int kStatus = 1;  // the switch grid's Status column
const int kResultsTop = 3510;  // twips

QPointer<frmValidation>& instance()
{
    static QPointer<frmValidation> tool;
    return tool;
}

QRect twips(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

bool ticked(const QVariant& value)
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok && number != 0;
}

}  // namespace

frmValidation::frmValidation(MdiForm* main)
    : QDialog(main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMaximizeButtonHint),
      m_main(main)
{
    setObjectName(QStringLiteral("frmValidation"));
    setWindowTitle(QStringLiteral("Validation Tool"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 192, 0));
    setPalette(palette);
    setAutoFillBackground(true);
    resize(twipsToPixels(5880), twipsToPixels(3465));

    m_switches = new ui::DataGrid(this);
    m_switches->setObjectName(QStringLiteral("SSDBGrid1"));
    m_switches->setGeometry(twips(0, 0, 4545, 2685));
    m_switches->setCaption(QStringLiteral("Validation is ON when checked"));
    m_switches->setAccessibleName(m_switches->caption());
    m_switches->setFieldSeparator(QStringLiteral("\t"));
    m_switches->addUnboundColumn(QStringLiteral("Form"), QStringLiteral("Form"))->setWidth(2970);
    m_switches->column(0)->setLocked(true);
    ui::GridColumn* status = m_switches->addUnboundColumn(QStringLiteral("Status"), QStringLiteral("Status"));
    status->setWidth(960);
    status->setStyle(ui::ColumnStyle::CheckBox);
    m_switches->setAllowAddNew(false);
    m_switches->setAllowDelete(false);
    m_switches->setRecordSelectors(false);
    connect(m_switches, &ui::DataGrid::afterColUpdate, this, [this](int col) {
        if (col == kStatus)
            statusClicked(m_switches->row());
    });

    m_results = new ui::DataGrid(this);
    m_results->setObjectName(QStringLiteral("SSDBGrid2"));
    m_results->setGeometry(twips(0, kResultsTop, 7185, 795));
    m_results->setCaption(
        QStringLiteral("These are the fields that did not pass validation. Editing this grid does not affect the database."));
    m_results->setAccessibleName(m_results->caption());
    m_results->setFieldSeparator(QStringLiteral(","));
    const std::pair<const char*, int> resultColumns[] = {{"Form", 1080},     {"Plot Number", 1365}, {"Column 1", 1050},
                                                         {"Column 2", 1215}, {"Column 3", 915},     {"Column 4", 1110},
                                                         {"Column 5", 1065}};
    for (const auto& [caption, width] : resultColumns)
        m_results->addUnboundColumn(QString::fromLatin1(caption), QString::fromLatin1(caption))->setWidth(width);
    m_results->setAllowAddNew(false);
    m_results->setAllowDelete(false);
    m_results->hide();
    connect(m_results, &ui::DataGrid::rowLoaded, this, [this] { widenResultColumns(); });
    connect(m_results, &ui::DataGrid::printBegin, this, [this](ui::PrintSettings& settings) {
        settings.rowShading = m_main && m_main->mnuIncludeRowShading() && m_main->mnuIncludeRowShading()->isChecked();
        settings.pageHeader = QStringLiteral("Project: ") + gCurrentProjectName + QStringLiteral(": Page <page number>");
    });

    const auto button = [this](const char* name, const char* caption, int top) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twips(4620, top, 1140, 375));
        return b;
    };
    m_return = button("Command1", "&Return", 120);
    m_view = button("cmdView", "&View Results", 600);
    m_view->setEnabled(false);
    m_print = button("cmdPrint", "&Print", 1080);
    m_print->setEnabled(false);
    connect(m_return, &QPushButton::clicked, this, &frmValidation::returnToForms);
    connect(m_view, &QPushButton::clicked, this, &frmValidation::viewResults);
    connect(m_print, &QPushButton::clicked, this, &frmValidation::printResults);

    m_label = new QLabel(kNotInListText, this);
    m_label->setObjectName(QStringLiteral("lblValidation"));
    m_label->setGeometry(twips(0, 2745, 5760, 675));
    m_label->setWordWrap(true);
    m_label->setFont(ui::sansFont(8.25, true));
    QPalette white = m_label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(white);
    m_label->hide();

    m_untick = new QTimer(this);
    m_untick->setObjectName(QStringLiteral("Timer1"));
    m_untick->setInterval(5);
    m_untick->setSingleShot(true);
    connect(m_untick, &QTimer::timeout, this, &frmValidation::untick);

    fillSwitchGrid();
    // The switches and results shown are the open project's: another project
    // opened meanwhile is shown afresh, without the results of the one before.
    WhenOpenProjectChanges(this, [this] {
        m_failed.clear();
        m_results->removeAll();
        m_view->setEnabled(false);
        m_print->setEnabled(false);
        // A hidden tool is filled when it is shown (activate); moving its
        // grid meanwhile would tell a screen reader of a window that is
        // not on the screen.
        if (isVisible())
            fillSwitchGrid();
        else
            m_switches->removeAll();
    });
    // "&Utilities" is off while the tool is up, by the menu's one rule.
    HoldUtilitiesMenuWhileVisible(this);
    ui::applyWindowRules(this);
}

frmValidation::~frmValidation()
{
    ClearGridCommandTarget(this);
}

// --- Openers ------------------------------------------------------------------------------

void frmValidation::showModal()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // In front of the dialog or form the unknown code was typed in.
    ui::execInFront(this);
}

void frmValidation::showNotInList(const QString& labelText)
{
    m_label->setText(labelText.isEmpty() ? kNotInListText : labelText);
    m_label->show();
    if (isVisible() && !isModal())
        hide();  // up beside a form: shown again, this time waiting for the user
    showModal();
}

void frmValidation::showBeside()
{
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

bool frmValidation::isActiveTool() const
{
    return isVisible() && QApplication::activeWindow() == this;
}

// --- Load and activation ------------------------------------------------------------------

void frmValidation::fillSwitchGrid()
{
    m_switches->removeAll();
    for (const QString& key : ValidationFormKeys(gCurrentProjectType))
        m_switches->addItem(key + u'\t' + (ValidationSwitchOn(key) ? QStringLiteral("1") : QStringLiteral("0")));
    m_switches->moveFirst();
}

bool frmValidation::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // The window taking the activation is the active one by now: a box
        // of the tool's own, or none of the program's (another program, or
        // none while a box goes).
        QWidget* now = QApplication::activeWindow();
        m_resumes = !now;
        for (const QWidget* w = now ? now->parentWidget() : nullptr; w && !m_resumes; w = w->parentWidget())
            m_resumes = w == this;
    } else if (event->type() == QEvent::WindowActivate) {
        // Coming back from a box of its own (a Status click's message, a
        // print dialog) or from outside the program is no activation of the
        // tool: the user stays where they were, on the switch just ticked.
        if (!m_resumes)
            activate();
        m_resumes = false;
    }
    return QDialog::event(event);
}

void frmValidation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing is an activation, also where the window system hands none.
    if (!event->spontaneous())
        activate();
}

void frmValidation::activate()
{
    // A Status click decides its row itself; the message boxes it shows hand
    // the activation back to the tool before it is done.
    if (!m_inClick)
        fillSwitchGrid();
    m_return->setFocus(Qt::OtherFocusReason);
}

// --- The Status click ---------------------------------------------------------------------

void frmValidation::statusClicked(int row)
{
    if (m_inClick || row < 0 || row >= m_switches->rows())
        return;
    m_inClick = true;
    m_failed.clear();
    m_view->setEnabled(false);
    m_print->setEnabled(false);
    m_clickedRow = row;
    const QString key = m_switches->cellText(row, 0);
    // The grid has toggled the box: ticked now means it was OFF.
    if (ticked(m_switches->column(kStatus)->value()))
        switchOn(row, key);
    else
        switchOff(row, key);
    m_switches->updateRow();
    m_inClick = false;
}

void frmValidation::switchOn(int row, const QString& key)
{
    const QStringList missing = MissingValidators(key);
    if (!missing.isEmpty()) {
        setStatus(row, 0);
        QString text = QStringLiteral("The ") + key + QStringLiteral(" data cannot be checked against the code lists yet");
        if (missing != QStringList{key})
            text += QStringLiteral(" (no check yet for ") + missing.join(QStringLiteral(", ")) + u')';
        ui::MsgBox(text + QStringLiteral(", so Validation stays OFF for ") + key + u'.', ui::vbExclamation);
        return;
    }
    try {
        ui::BusyCursor busy;
        if (!gUserDatabase || !gUserDatabase->isOpen())
            throw db::DbError(db::errGeneric, QStringLiteral("No database is open."));
        m_failed = RunValidation(*gUserDatabase, gCurrentProjectID, key);
    } catch (const db::DbError& e) {
        m_failed.clear();
        setStatus(row, 0);
        const QString action = QStringLiteral("The %1 data could not be checked, so Validation stays OFF for %1.");
        ui::ShowDbError(e, action.arg(key));
        return;
    }
    if (!m_failed.isEmpty()) {
        ui::MsgBox(QStringLiteral(
            "Could not turn Validation on because some of the data is invalid. Correct the data and try again."));
        m_view->setEnabled(true);
        m_print->setEnabled(true);
        m_untick->start();
        return;
    }
    storeSwitch(key, true);
    setStatus(row, 1);
    updateFormLabels(key, true);
    ui::MsgBox(QStringLiteral("The ") + key + QStringLiteral(" data has been validated and has passed the validation procedure."));
}

void frmValidation::switchOff(int row, const QString& key)
{
    const int answer = ui::MsgBox(
        QStringLiteral("This will turn the validation OFF for ") + key + QStringLiteral(" in the entire Project."),
        ui::vbYesNo);
    if (answer != ui::vbYes) {
        setStatus(row, 1);
        return;
    }
    storeSwitch(key, false);
    setStatus(row, 0);
    updateFormLabels(key, false);
}

void frmValidation::storeSwitch(const QString& key, bool on)
{
    // Kept for the run, and in the project's rows at leaving, whether or not
    // the settings file takes it (which the store says once).
    registry::RegistryWriteSoon(registry::kValidationKey, key, on ? QStringLiteral("1") : QStringLiteral("0"),
                                registry::kRegSz);
}

void frmValidation::updateFormLabels(const QString& key, bool on)
{
    // Only the form in front whose own switch this is; the two ground
    // inspection pages share theirs, so both follow. Form names are
    // compared as the program writes them in either case ("frmORLANTI").
    const std::vector<PlotForm*> forms = LoadedPlotForms();
    const auto sameKey = [&key](const PlotForm* form) {
        return form->definition().formKey.compare(key, Qt::CaseInsensitive) == 0;
    };
    const bool frontIsOwn = std::any_of(forms.begin(), forms.end(), [&](const PlotForm* form) {
        return form->definition().formName.compare(gCurrentFormName, Qt::CaseInsensitive) == 0 && sameKey(form);
    });
    if (!frontIsOwn)
        return;
    for (PlotForm* form : forms)
        if (sameKey(form))
            form->validationSwitched(on);
}

void frmValidation::setStatus(int row, int value)
{
    if (row < 0 || row >= m_switches->rows())
        return;
    if (m_switches->row() != row && !m_switches->setRow(row))
        return;
    m_switches->column(kStatus)->setValue(value);
    if (!m_inClick)
        m_switches->updateRow();
}

void frmValidation::untick()
{
    setStatus(m_clickedRow, 0);
}

// --- The results --------------------------------------------------------------------------

void frmValidation::widenResultColumns()
{
    for (int c = 0; c < m_results->columnCount(); ++c) {
        ui::GridColumn* column = m_results->column(c);
        const int wanted = 100 * int(column->text().size());
        if (wanted > column->width())
            column->setWidth(wanted);
    }
    for (int c = 0; c < m_results->columnCount(); ++c)
        if (m_results->column(c)->width() < 700)
            m_results->column(c)->setWidth(700);
}

void frmValidation::setGridCommands(bool enabled)
{
    if (!m_main)
        return;
    for (QAction* item : {m_main->mnuExportToExcel(), m_main->mnuExportGridToFile(), m_main->mnuPrint()})
        if (item)
            item->setEnabled(enabled);
}

void frmValidation::viewResults()
{
    setGridCommands(true);
    m_results->removeAll();
    m_results->show();
    for (const QString& line : m_failed)
        m_results->addItem(line);
    m_results->moveFirst();
    // While the results are shown the main window's grid commands act on them.
    SetGridCommandTarget(this, {m_results});
    m_view->setEnabled(false);
    // The results lie below the switches: the window takes the screen, also
    // where no window manager maximises it.
    if (QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

void frmValidation::printResults()
{
    if (m_results->rows() < 1)
        return;
    PrintGrids({m_results});
}

void frmValidation::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    m_resumes = false;  // shown again, it is brought to the front afresh
    // A hidden window takes no keys: they go back to the main window.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    if (m_main && m_main->isVisible()) {
        m_main->activateWindow();
        // Over the main panel, with no form up, the keys go to its first
        // form button; a form in front keeps its own focus.
        const QMdiSubWindow* sub = m_main->mdiArea()->activeSubWindow();
        if (!sub || !sub->isVisible())
            if (QWidget* first = ui::firstControl(m_main))
                first->setFocus(Qt::OtherFocusReason);
    }
}

void frmValidation::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int top = twipsToPixels(kResultsTop);
    m_results->setGeometry(0, top, std::max(0, width() - twipsToPixels(100)),
                           std::max(0, height() - top - twipsToPixels(500)));
}

// --- Leaving ----------------------------------------------------------------------------------

void frmValidation::returnToForms()
{
    setGridCommands(false);
    ClearGridCommandTarget(this);
    m_label->hide();
    m_results->hide();
    hide();
}

void frmValidation::reject()
{
    returnToForms();
}

void frmValidation::closeEvent(QCloseEvent* event)
{
    // The results go with the window; nothing is left for the commands.
    setGridCommands(false);
    ClearGridCommandTarget(this);
    QDialog::closeEvent(event);
    // Closing releases the window (not on delete-on-close: a modal showing
    // would release it on "&Return" too); the next use loads it anew.
    if (event->isAccepted())
        deleteLater();
}

frmValidation* ValidationTool()
{
    if (!instance())
        instance() = new frmValidation(frmMdiForm());
    return instance();
}

frmValidation* LoadedValidationTool()
{
    return instance();
}

}  // namespace kalto::validation
