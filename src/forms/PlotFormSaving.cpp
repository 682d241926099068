#include "forms/PlotForm.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Focus.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/Program.h"

#include <QApplication>
#include <QCheckBox>
#include <QScopedValueRollback>

namespace kalto {

namespace {

const QString kDateProblemTitle = QStringLiteral("Date Problem");

// Stores Null in a field of the current row. A value the field refuses
// leaves it as it was; any other refusal is returned to be reported.
std::optional<db::DbError> writeNull(db::Recordset& plots, const QString& field)
{
    try {
        plots.writeField(field, QVariant());
    } catch (const db::DbError& e) {
        try {
            if (plots.editing())
                plots.cancelUpdate();
        } catch (const db::DbError&) {
        }
        if (!IsValueRefusal(e))
            return e;
    }
    return std::nullopt;
}

bool focusInside(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

}  // namespace

// --- Saving ----------------------------------------------------------------------------------

bool PlotForm::commitPendingEntry()
{
    if (ui::UnattendedBoxes::current())
        return commitUnattended();
    QWidget* focused = focusedField();
    if (focused) {
        if (Field* f = fieldFor(focused); f && !commitField(*f, CommitMode::Pending))
            return false;
    }
    // An entry refused earlier, or left while another window was put over
    // the form, still waits in its box: it goes in now that its rule may be
    // met, or stops the action again; it is never dropped.
    for (Field& f : m_fields) {
        if (waits(f) && f.control != focused && !commitField(f, CommitMode::Pending))
            return false;
    }
    for (const QPointer<ui::DataGrid>& grid : m_grids) {
        if (grid && grid->dataChanged() && !grid->updateRow())
            return false;
    }
    return commitOwnEntry();
}

QString PlotForm::entryPlace() const
{
    QString place = QLatin1Char('"') + windowTitle() + QLatin1Char('"');
    if (const db::Recordset* rs = plots(); rs && hasCurrentPlot()) {
        try {
            place += QStringLiteral(", plot ") + rs->value(QStringLiteral("PlotNumber")).toString();
        } catch (const db::DbError&) {
        }
    }
    return place;
}

QString PlotForm::fieldEntry(const Field& f) const
{
    QString name = f.control ? f.control->accessibleName() : QString();
    if (name.isEmpty() && f.control)
        name = ui::tag(f.control);
    return entryPlace() + QStringLiteral(": ") + name + QStringLiteral(" = ")
           + (f.control ? ui::controlText(f.control) : QString());
}

QString PlotForm::gridEntry(const ui::DataGrid& grid) const
{
    return entryPlace() + QStringLiteral(", \"") + grid.caption() + QStringLiteral("\": ") + grid.changedCellsText();
}

void PlotForm::dropField(Field& f)
{
    RefillScope scope(this);
    ui::setControlText(f.control, f.shownText);
    f.settle();
}

std::vector<ui::DataGrid*> PlotForm::ownGrids() const
{
    std::vector<ui::DataGrid*> grids;
    for (ui::DataGrid* grid : findChildren<ui::DataGrid*>()) {
        const QWidget* w = grid;
        while (w && w != this && !w->isWindow())
            w = w->parentWidget();
        if (w == this)
            grids.push_back(grid);
    }
    return grids;
}

QStringList PlotForm::refusedEntries() const
{
    QStringList entries;
    for (const Field& f : m_fields)
        if (f.control && f.refused && ui::controlText(f.control) != f.shownText)
            entries << fieldEntry(f);
    for (const ui::DataGrid* grid : ownGrids())
        if (grid->dataChanged())
            entries << gridEntry(*grid);
    // A form's own rule over several boxes (a substrate total) has no line
    // of its own.
    if (entries.isEmpty())
        entries << entryPlace() + QStringLiteral(": the entry being typed");
    return entries;
}

void PlotForm::dropPendingEntry()
{
    for (Field& f : m_fields)
        if (f.control && f.refused)
            dropField(f);
    for (ui::DataGrid* grid : ownGrids())
        if (grid->dataChanged() && !grid->inEvent())
            grid->cancelUpdate();
}

bool PlotForm::commitUnattended()
{
    const QWidget* focused = focusedField();
    bool all = true;
    for (Field& f : m_fields) {
        if (!f.control || (f.control != focused && f.control != m_checking && !f.refused && !f.leftUnchecked))
            continue;
        const QString text = ui::controlText(f.control);
        if (text == f.shownText || commitField(f, CommitMode::Pending))
            continue;
        all = false;
        ui::UnattendedBoxes::recordDropped(fieldEntry(f));
        // Dropped: what is stored shows again, and nothing asks for it later.
        dropField(f);
    }
    for (const QPointer<ui::DataGrid>& grid : m_grids) {
        if (!grid || !grid->dataChanged())
            continue;
        const QString entry = gridEntry(*grid);
        if (grid->updateRow())
            continue;
        all = false;
        ui::UnattendedBoxes::recordDropped(entry);
        if (!grid->inEvent())
            grid->cancelUpdate();
    }
    if (!commitOwnEntry()) {
        all = false;
        ui::UnattendedBoxes::recordDropped(entryPlace() + QStringLiteral(": the entry being typed"));
    }
    return all;
}

bool PlotForm::commitField(Field& f, CommitMode mode)
{
    QWidget* c = f.control;
    if (!c || f.kind == FieldKind::Check || f.kind == FieldKind::Options || m_redirecting)
        return true;
    // Once the program ends, the windows going away move the focus; the
    // entries were committed before that.
    if (mode == CommitMode::FocusLost && ProgramEnding())
        return true;
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return true;  // no plot to write into
    const QString text = ui::controlText(c);
    // Keys that reach a hidden form are not the user's entry for the plot
    // shown elsewhere. A box the user was typing in when another window was
    // put over the form is left while the form is hidden for a moment: what
    // it holds waits for the next action, or the leaving, to check it.
    if (mode == CommitMode::FocusLost && !isVisible()) {
        f.leftUnchecked = f.leftUnchecked || text != f.shownText;
        return true;
    }
    // What the box showed needs no check and no write: leaving a box
    // untouched never turns a Null into an empty text.
    if (text == f.shownText)
        return true;
    if (!toShownPlot(f, mode))
        return false;
    const QScopedValueRollback checking(m_checking, QPointer<QWidget>(c));
    m_refuseTarget = nullptr;
    if (f.kind == FieldKind::Date)
        return commitDate(f, mode);
    if (f.kind == FieldKind::Combo) {
        const ValidationToolTargets& tool = validationToolTargets();
        if (tool.isActive && tool.isActive())
            return true;
        auto* combo = static_cast<ui::DataCombo*>(c);
        // A code in other letters is the listed one.
        combo->takeListLetters();
        if (validationOn() && !text.isEmpty() && !combo->isItemInList() && !takeCodeNotInList(combo)) {
            refuse(f, mode);
            return false;
        }
    }
    if (f.ownRuleFirst && !checkEntry(c)) {
        refuse(f, mode);
        return false;
    }
    try {
        if (CheckControlEntry(*rs, c)) {
            refuse(f, mode);
            return false;
        }
    } catch (const db::DbError& e) {
        if (e.number() == db::errUnknownField)
            return true;  // a tag the plot has no field for: nothing to write
        refuseSave(f, e, mode);
        return false;
    }
    // The form's own rules see only what the field can take.
    if (!f.ownRuleFirst && !checkEntry(c)) {
        refuse(f, mode);
        return false;
    }
    const bool storeNull = f.emptyIsNull && ui::controlText(c).isEmpty();
    if (const std::optional<db::DbError> refused = storeNull ? writeNull(*rs, ui::tag(c)) : SaveControlValue(*rs, c)) {
        refuseSave(f, *refused, mode);
        return false;
    }
    f.shownText = ui::controlText(c);
    f.settle();
    entrySaved(c);
    return true;
}

bool PlotForm::waits(const Field& f) const
{
    return f.control && (f.refused || f.leftUnchecked) && ui::controlText(f.control) != f.shownText;
}

bool PlotForm::toShownPlot(Field& f, CommitMode mode)
{
    // An entry belongs to the plot its form shows. While the form was behind
    // another window the plots may have been read again or moved by another
    // form (the Table Entry Tool reads them afresh): they go back to the
    // form's plot before anything is written.
    db::Recordset& rs = *plots();
    bool ok = false;
    const qint64 shown = m_txtPlotID->text().toLongLong(&ok);
    if (!ok)
        return true;
    try {
        if (rs.bookmark() == shown)
            return true;
        rs.setBookmark(shown);
        return true;
    } catch (const db::DbError&) {
        // The plot is gone (deleted in another window): the entry has no
        // row to go into, and says so rather than going into another plot.
    }
    ui::MsgBox(QStringLiteral("Your entry for %1 was not saved.\n\nThe plot it was typed for is no longer in the project.")
                   .arg(ui::tag(f.control)),
               ui::vbExclamation);
    refuse(f, mode);
    return false;
}

void PlotForm::refuseSave(Field& f, const db::DbError& error, CommitMode mode)
{
    // The box keeps what was typed and the user stays in it to try again;
    // Esc puts the stored value back.
    reportRefusedSave(f.control ? ui::tag(f.control) : QString(), error);
    refuse(f, mode);
}

void PlotForm::reportRefusedSave(const QString& field, const db::DbError& error)
{
    ReportRefusedSave(field, error);
}

bool PlotForm::commitDate(Field& f, CommitMode mode)
{
    auto* box = static_cast<ui::DateBox*>(f.control.data());
    db::Recordset& rs = *plots();
    const QString text = box->text();
    const bool empty = text.trimmed().isEmpty();
    if (!empty && !box->isDate()) {
        const int answer = ui::MsgBox(QStringLiteral("The entry:") + text +
                                          QStringLiteral(" Does not appear to be a correct date format.") +
                                          QStringLiteral("\r\n") + QStringLiteral(" Do you want to continue ?"),
                                      ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2, kDateProblemTitle);
        if (answer != ui::vbYes) {
            // Kept for correction; nothing is written.
            refuse(f, mode);
            return false;
        }
        // Going on with a text that is no date: the field refuses it, and the
        // save below shows the stored date again rather than a text that
        // looks saved.
    }
    const std::optional<db::DbError> refused = empty ? writeNull(rs, ui::tag(box)) : SaveControlValue(rs, box);
    if (refused) {
        refuseSave(f, *refused, mode);
        return false;
    }
    f.shownText = box->text();
    f.settle();
    entrySaved(box);
    return true;
}

void PlotForm::refuse(Field& f, CommitMode mode)
{
    f.refused = true;
    QWidget* c = f.control;
    QWidget* target = m_refuseTarget ? m_refuseTarget.data() : c;
    m_refuseTarget = nullptr;
    if (!target)
        return;
    if (mode == CommitMode::FocusLost) {
        ui::refuseFocus(target);
    } else if (!inFront()) {
        // Behind another window (asked at leaving), the box gets the focus
        // once the user goes back to the form: a box cannot take it
        // through the window in front.
    } else if (!focusInside(target)) {
        // Going to the field to fill first is no leaving of the refused one.
        const QScopedValueRollback redirecting(m_redirecting, target != c);
        target->setFocus(Qt::OtherFocusReason);
    }
}

void PlotForm::refuseFocusTo(QWidget* target)
{
    m_refuseTarget = target;
}

bool PlotForm::commitEntry(QWidget* control)
{
    Field* f = fieldFor(control);
    return !f || commitField(*f, CommitMode::FocusLost);
}

void PlotForm::storeEmptyAsNull(QWidget* control)
{
    if (Field* f = fieldFor(control))
        f->emptyIsNull = true;
}

bool PlotForm::refuseNotInList(bool inList, const QString& text)
{
    const ValidationToolTargets& tool = validationToolTargets();
    if (tool.isActive && tool.isActive())
        return false;
    // Switched off in the tool meanwhile, the code may stand.
    return listTestFails(inList, text) && validationOn();
}

bool PlotForm::listTestFails(bool inList, const QString& text)
{
    if (!validationOn() || text.isEmpty() || inList)
        return false;
    ShowValidationToolNotInList();
    return true;
}

void PlotForm::writeDirect(Field& f)
{
    if (refilling() || !f.control || !isVisible())
        return;
    db::Recordset* rs = plots();
    const QString field = ui::tag(f.control);
    if (!rs || !hasCurrentPlot() || field.isEmpty())
        return;
    QVariant value;
    if (f.kind == FieldKind::Check) {
        value = static_cast<QCheckBox*>(f.control.data())->isChecked() ? 1 : 0;
    } else {
        const QString code = static_cast<ui::OptionSet*>(f.control.data())->value();
        value = code.isEmpty() ? QVariant() : QVariant(code);
    }
    if (writePlotField(field, value)) {
        entrySaved(f.control);
        return;
    }
    // The control shows what is stored, not a choice that was refused.
    RefillScope scope(this);
    showField(f);
}

bool PlotForm::writePlotField(const QString& field, const QVariant& value)
{
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return false;
    try {
        rs->writeField(field, value);
        return true;
    } catch (const db::DbError& e) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
        if (!IsValueRefusal(e))
            reportRefusedSave(field, e);
        return false;
    }
}

void PlotForm::notesChanged(const NotesBox& notes)
{
    if (!notes.box)
        return;
    const QString text = notes.box->toPlainText();
    if (notes.box == m_txtNotes)
        m_lblNotes->setText(text.isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"));
    if (refilling())
        return;
    if (m_def.skipNotesWhileAddingPlot && gPlotDialogAddNew)
        return;
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return;
    try {
        const QVariant stored = rs->value(notes.field);
        if ((stored.isNull() ? QString() : stored.toString()) == text)
            return;
        rs->writeField(notes.field, text);
    } catch (const db::DbError& e) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
        // The notes stay in the box, so that the notes window shows them again.
        reportRefusedSave(notes.field, e);
    }
}

void PlotForm::gridBeforeColUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel)
{
    if (cancel)
        return;
    ui::GridColumn* column = grid->column(col);
    if (!column)
        return;
    QString text = column->text();
    if (ui::DropDown* dropDown = column->dropDown()) {
        if (refuseNotInList(dropDown->isItemInList(text), text)) {
            cancel = true;
            return;
        }
        // A code in other letters is taken as the listed one ("FD" for "Fd").
        if (const QString listed = dropDown->listLetters(text); listed != text) {
            column->setValue(listed);
            text = listed;
        }
    }
    if (column->isBound()) {
        if (const std::optional<db::FieldInfo> info = column->fieldInfo()) {
            const CellCheck check = CheckGridCellEntry(*info, text);
            if (check.rejected) {
                cancel = true;
                return;
            }
            if (!check.value.isValid() || check.value.toString() != text)
                column->setValue(check.value);
        }
    }
    gridColumnUpdate(grid, col, oldValue, cancel);
}

}  // namespace kalto
