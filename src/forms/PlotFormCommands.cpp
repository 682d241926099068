#include "forms/PlotForm.h"
#include "forms/PlotFormParts.h"

#include "platform/ui/ContextMenus.h"
#include "platform/ui/Ui.h"
#include "shell/CopyBuffer.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/NotesForm.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace kalto {

// --- Notes, the validation tool, copy and paste, the Edit menu ---------------------------------

void PlotForm::showNotes()
{
    editNotes(m_txtNotes, m_cmdNotes);
}

void PlotForm::editNotes(QPlainTextEdit* box, QPushButton* button, const QString& tagWhileOpen)
{
    if (!box || !commitPendingEntry())
        return;
    // The notes window writes into a grid's cell when its caller's focus is
    // in a grid: the plot's notes reached by an access key from a grid are
    // no cell of it.
    if (button)
        button->setFocus(Qt::OtherFocusReason);
    // The notes window gives the text back to the box the form's tag names.
    const QString tagBefore = ui::tag(this);
    if (!tagWhileOpen.isEmpty())
        ui::setTag(this, tagWhileOpen);
    // The notes window writes back into its caller; name this form when it
    // is not the one the main window has in front.
    NotesForm* notes = ActiveForm() == this ? frmNotes() : new NotesForm(this);
    notes->Text(0)->setPlainText(box->toPlainText());
    notes->exec();
    if (!tagWhileOpen.isEmpty())
        ui::setTag(this, tagBefore);
}

void PlotForm::showValidationTool()
{
    if (!commitPendingEntry())
        return;
    if (const ValidationToolTargets& tool = validationToolTargets(); tool.show)
        tool.show();
}

void PlotForm::copyForm()
{
    if (!commitPendingEntry())
        return;
    gCurrentFormName = m_def.formName;
    CopyCurrentForm();
}

void PlotForm::pasteForm()
{
    if (!commitPendingEntry())
        return;
    const auto it = frame::formPastes().find(m_def.formName);
    if (it != frame::formPastes().end() && it->second)
        it->second();
}

void PlotForm::contextMenuEvent(QContextMenuEvent* event)
{
    if (MdiForm* main = frmMdiForm(); main && main->mnuEdit()) {
        main->mnuEdit()->popup(event->globalPos());
        if (event->reason() == QContextMenuEvent::Keyboard)
            ui::highlightFirstItem(main->mnuEdit());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

}  // namespace kalto
