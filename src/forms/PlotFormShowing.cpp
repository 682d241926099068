#include "forms/PlotForm.h"
#include "forms/PlotFormParts.h"

#include "platform/ui/BesideForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/ScreenReaderGate.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"
#include "shell/ValidationSwitches.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QCheckBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <algorithm>
#include <unordered_map>

namespace kalto {

namespace {

// The blank first row of a code drop-down: an empty code, "(blank)" in the
// other columns.
QString blankRowFor(int columns, int valueColumn, const QString& custom)
{
    if (!custom.isEmpty())
        return custom;
    QStringList cells;
    for (int c = 0; c < std::max(columns, 1); ++c)
        cells << (c == valueColumn ? QString() : QStringLiteral("(blank)"));
    return cells.join(u'\t');
}

bool isWildlifeForm(const QString& formName)
{
    return formName == u"frmTreeAttributes" || formName == u"frmCoarseWoody" || formName == u"frmWild1998";
}

}  // namespace

// A stored value as a box shows it: Null as nothing, dates month first.
QString frame::shownValue(const db::Recordset& plots, const QString& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    std::optional<db::FieldInfo> info;
    try {
        info = plots.fieldInfo(field);
    } catch (const db::DbError&) {
    }
    if (info && info->type == db::dbDate) {
        if (const std::optional<QString> date = ui::DateBox::format(value))
            return *date;
    }
    return value.toString();
}

// --- Showing a plot ----------------------------------------------------------------------

void PlotForm::ReadGlobalRec()
{
    RefillScope scope(this);
    db::Recordset* rs = plots();
    bool hasRow = hasCurrentPlot();

    QString plotId;
    if (hasRow) {
        try {
            plotId = rs->value(QStringLiteral("PlotID")).toString();
        } catch (const db::DbError& e) {
            // A row that cannot be read now (another program holds the file)
            // shows as empty rather than with the values of the plot before.
            if (e.number() != db::errUnknownField) {
                hasRow = false;
                ui::ShowDbError(e, QStringLiteral("The plot could not be read."));
            }
        }
    }
    // A grid row still being typed is written for the plot it was typed on
    // while the form still names that plot; refused (the user was told
    // why), it cannot follow the form to another plot. Shown again, the
    // same plot's grids write or keep it themselves.
    if (m_txtPlotID->text() != plotId) {
        for (const QPointer<ui::DataGrid>& grid : m_grids)
            if (grid && grid->dataChanged() && !grid->updateRow())
                grid->cancelUpdate();
    }
    // The PlotID first: the navigator and the child grids follow it, also
    // when the same plot is shown again.
    if (m_txtPlotID->text() == plotId)
        plotIdChanged();
    else
        m_txtPlotID->setText(plotId);

    for (Field& f : m_fields) {
        if (hasRow)
            showField(f);
        else
            clearField(f);
    }
    readOwnFields(hasRow);

    // The notes last.
    for (const NotesBox& notes : m_notes) {
        if (!notes.box)
            continue;
        QString text;
        if (hasRow) {
            try {
                const QVariant v = rs->value(notes.field);
                text = v.isNull() ? QString() : v.toString();
            } catch (const db::DbError&) {
                continue;
            }
        }
        notes.box->setPlainText(text);
    }
    if (m_txtNotes)
        m_lblNotes->setText(m_txtNotes->toPlainText().isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"));
}

void PlotForm::clearFields()
{
    RefillScope scope(this);
    for (Field& f : m_fields)
        clearField(f);
    for (const NotesBox& notes : m_notes)
        if (notes.box)
            notes.box->clear();
}

void PlotForm::showAsStored(QWidget* control, const QString& text)
{
    Field* f = fieldFor(control);
    if (!f || !f->control)
        return;
    RefillScope scope(this);
    ui::setControlText(f->control, text);
    f->shownText = ui::controlText(f->control);
    f->settle();
}

void PlotForm::showField(Field& f)
{
    // A form filled slowly shows the wait window (FormComingUp).
    (void)db::longWorkCancelled();
    QWidget* c = f.control;
    const QString field = c ? ui::tag(c) : QString();
    if (field.isEmpty())
        return;
    const db::Recordset& rs = *plots();
    QVariant value;
    try {
        value = rs.value(field);
    } catch (const db::DbError&) {
        // A value that cannot be shown leaves no other plot's value behind.
        clearField(f);
        return;
    }
    switch (f.kind) {
    case FieldKind::Check:
        static_cast<QCheckBox*>(c)->setChecked(!value.isNull() && value.toDouble() != 0);
        break;
    case FieldKind::Options:
        static_cast<ui::OptionSet*>(c)->setValue(value.isNull() ? QString() : value.toString());
        break;
    case FieldKind::Date:
        static_cast<ui::DateBox*>(c)->setStoredValue(value);
        break;
    case FieldKind::Combo:
    case FieldKind::Text:
        ui::setControlText(c, frame::shownValue(rs, field, value));
        break;
    }
    f.shownText = ui::controlText(c);
    f.settle();
}

bool PlotForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plotNumberBox && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_plotNumberBox->rect().contains(mouse->position().toPoint())) {
            findPlot();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        Field* f = fieldFor(qobject_cast<QWidget*>(watched));
        if (f && f->control && hasCurrentPlot() && ui::controlText(f->control) != f->shownText) {
            RefillScope scope(this);
            showField(*f);
            if (auto* box = qobject_cast<QLineEdit*>(f->control.data()))
                box->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlotForm::clearField(Field& f)
{
    QWidget* c = f.control;
    if (!c)
        return;
    switch (f.kind) {
    case FieldKind::Check:
        static_cast<QCheckBox*>(c)->setChecked(false);
        break;
    case FieldKind::Options:
        static_cast<ui::OptionSet*>(c)->clear();
        break;
    default:
        ui::setControlText(c, QString());
        break;
    }
    f.shownText = ui::controlText(c);
    f.settle();
}

void PlotForm::plotIdChanged()
{
    updateNavigator();
    MdiForm* main = frmMdiForm();
    if (m_def.copiesPlotIdToMain && main)
        main->txtPlotID()->setText(m_txtPlotID->text());
    loadChildGrids(m_txtPlotID->text().toLongLong());
}

void PlotForm::updateNavigator()
{
    const db::Recordset* rs = plots();
    int position = 0;
    int count = 0;
    // With no plot at all the navigator says so rather than counting plots
    // that are gone.
    if (rs && rs->recordCount() > 0) {
        position = rs->absolutePosition() + 1;
        count = plotCount();
    }
    if (m_def.navigatorCountsOne && count == 0)
        count = 1;
    m_lblDataNavigator->setText(QStringLiteral("   Plot %1 of %2").arg(position).arg(count));
}

// --- Activation and the drop-downs ----------------------------------------------------------

namespace {

// How often each form has been activated. Showing a form in the main window
// can hide and show it again on the way (maximising), which leaves it marked
// inactive although it was just activated; showing compares this count
// instead, so that one showing refills the form and reads its grids once.
std::unordered_map<const PlotForm*, quint64>& activationCounts()
{
    static std::unordered_map<const PlotForm*, quint64> counts;
    return counts;
}

}  // namespace

void PlotForm::showForm()
{
    // The form's frame comes up as the main window arranges its forms.
    ui::WindowsChanging changing;
    const quint64 activationsBefore = activationCounts()[this];
    for (const QString& name : m_def.keyedFirst)
        ui::markKeyedFirst(ui::findControl<QWidget>(this, name));
    MdiForm* main = frmMdiForm();
    if (main && !m_subWindow) {
        m_subWindow = main->mdiArea()->addSubWindow(this, Qt::FramelessWindowHint);
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose);
        track(connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (!w)
                return;
            if (w != m_subWindow)
                m_active = false;
            else if (!m_active && isVisible())
                runActivation();
        }));
    }
    if (m_subWindow) {
        {
            const QScopedValueRollback maximising(m_maximising, true);
            m_subWindow->showMaximized();
        }
        main->mdiArea()->setActiveSubWindow(m_subWindow);
    } else {
        show();
        raise();
        activateWindow();
    }
    // Showing a window that is already the active one raises no activation.
    if (!m_active && activationCounts()[this] == activationsBefore)
        runActivation();
}

void PlotForm::hideForm()
{
    ui::WindowsChanging changing;
    if (m_subWindow)
        m_subWindow->hide();
    else
        hide();
    // A hidden form keeps no keyboard focus (hiding passes it on to the next
    // box of the same form): it goes to the window that is shown now.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus))) {
        MdiForm* main = frmMdiForm();
        QMdiSubWindow* shown = main ? main->mdiArea()->activeSubWindow() : nullptr;
        if (shown && shown != m_subWindow && shown->isVisible() && shown->widget())
            shown->widget()->setFocus(Qt::OtherFocusReason);
        else if (main)
            main->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
}

void PlotForm::unloadForm()
{
    hideForm();
    for (auto& [name, entry] : frame::formRegistry())
        if (entry.instance == this)
            entry.instance = nullptr;
    if (m_subWindow)
        m_subWindow->deleteLater();
    else
        deleteLater();
}

void PlotForm::hideEvent(QHideEvent* event)
{
    // Hidden by the program (not by minimising the main window, nor for a
    // moment while its sub-window is maximised): the next showing is an
    // activation. Otherwise the program's becoming active again (the window
    // manager's doing around a box) would refill the form over what is
    // being typed.
    if (!event->spontaneous() && !m_maximising)
        m_active = false;
    QWidget::hideEvent(event);
}

void PlotForm::showEvent(QShowEvent* event)
{
    // Text boxes of the form offer the Edit menu, not their own.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box->contextMenuPolicy() == Qt::DefaultContextMenu)
            box->setContextMenuPolicy(Qt::NoContextMenu);
    for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>())
        if (box->contextMenuPolicy() == Qt::DefaultContextMenu)
            box->setContextMenuPolicy(Qt::NoContextMenu);
    QWidget::showEvent(event);
}

void PlotForm::runActivation()
{
    m_active = true;
    ++activationCounts()[this];
    // The menu follows the form in front, whichever form was in front before.
    SetUtilitiesMenuHeldByForm(m_def.disablesUtilities);
    setValidationLabel(ValidationSwitchOn(m_def.formKey));
    m_cmdPaste->setEnabled(false);
    // A refill never drops without a word what waits in a box: a form the
    // user is brought back to at leaving shows the entry it was asked about.
    if (m_def.refillOnActivate && std::none_of(m_fields.begin(), m_fields.end(), [this](const Field& f) { return waits(f); }))
        ReadGlobalRec();
    m_lblLoading->setText(QStringLiteral("Loading drop downs."));
    m_lblLoading->show();
    m_timer1->start();
    updateSwitchButtons();
    applyPlotHold();
    activated();
    // Brought back to an entry that waits (from the question at leaving):
    // the focus goes into its box.
    for (const Field& f : m_fields) {
        if (waits(f)) {
            f.control->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

bool PlotForm::inFront() const
{
    if (!isVisible())
        return false;
    const QMdiArea* area = m_subWindow ? m_subWindow->mdiArea() : nullptr;
    return !area || area->currentSubWindow() == m_subWindow;
}

void PlotForm::updateSwitchButtons()
{
    for (const auto& [target, button] : m_switchButtons)
        button->setEnabled(target != m_def.formName && !(gWildlifeFormsHidden && isWildlifeForm(target)));
}

void PlotForm::fillDropDowns()
{
    m_timer1->stop();
    for (const ListFill& fill : m_lists)
        fillNow(fill.target, *fill.list, fill.blankRow);
    m_lblLoading->hide();
}

void PlotForm::fillNow(QObject* target, const QStringList& list, const QString& blankRow, bool blankRowFirst)
{
    (void)db::longWorkCancelled();
    if (auto* combo = qobject_cast<ui::DataCombo*>(target)) {
        combo->removeAll();
        if (blankRowFirst)
            combo->addItem(blankRowFor(combo->columnCount(), combo->valueColumn(), blankRow));
        for (const QString& element : list)
            combo->addItem(element);
    } else if (auto* dropDown = qobject_cast<ui::DropDown*>(target)) {
        dropDown->removeAll();
        if (blankRowFirst)
            dropDown->addItem(blankRowFor(dropDown->columnCount(), dropDown->valueColumn(), blankRow));
        for (const QString& element : list)
            dropDown->addItem(element);
    }
}

}  // namespace kalto
