#include "shell/NotesForm.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/ShellWidgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

namespace kalto {

using ui::twipsToPixels;

namespace {

// The caller's box that receives the notes, by the caller's tag.
QString notesBoxFor(const QString& callerTag)
{
    static const std::pair<const char*, const char*> boxes[] = {
        {"WildMain", "txtNotes(0)"},      {"CWDWHA", "txtNotes(2)"},
        {"TreeAttributes", "txtNotes(1)"}, {"TreeAttributesOrlanti", "txtNotes(0)"},
        {"CWDOrlanti", "txtNotes(1)"},
    };
    for (const auto& [tag, box] : boxes)
        if (callerTag == QLatin1String(tag)) return QString::fromLatin1(box);
    return QStringLiteral("txtNotes");
}

// Sets a box's text the way typing would, so its change handler runs.
void setBoxText(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(box)) rich->setPlainText(text);
}

}  // namespace

NotesForm::NotesForm(QWidget* caller)
    : QDialog(frmMdiForm(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("frmNotes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Notes"));
    resize(twipsToPixels(5775), twipsToPixels(2700));

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(ui::controlName(QStringLiteral("Text"), 0));
    m_notes->setGeometry(twipsToPixels(210), 0, twipsToPixels(5235), twipsToPixels(2505));
    m_column = new QPlainTextEdit(this);
    m_column->setObjectName(ui::controlName(QStringLiteral("Text"), 1));
    m_column->hide();
    m_notes->installEventFilter(this);
    m_column->installEventFilter(this);
    // The box has no caption of its own: the window's names it.
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    ui::applyWindowRules(this);

    m_caller = caller ? caller : ActiveForm();
    if (m_caller) {
        for (QWidget* w = m_caller->focusWidget(); w; w = w->parentWidget()) {
            if (auto* grid = qobject_cast<ui::DataGrid*>(w)) {
                m_grid = grid;
                m_onGrid = true;
                break;
            }
            if (w == m_caller) break;
        }
    }
}

NotesForm::~NotesForm()
{
    // Unloading the window is closing it too: the text goes back.
    if (!m_written) writeBack();
}

void NotesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_utilities) {
        ui::centreOnScreen(this);
        m_utilities.emplace();
    }
    setWindowTitle(QStringLiteral("Notes"));
    m_notes->moveCursor(QTextCursor::Start);
    m_notes->setFocus();
}

void NotesForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int margin = twipsToPixels(200);
    if (width() > margin && height() > margin) m_notes->setGeometry(0, m_notes->y(), width() - margin, height() - margin);
}

bool NotesForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_notes || watched == m_column) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void NotesForm::done(int result)
{
    if (!m_written) writeBack();
    QDialog::done(result);
}

void NotesForm::writeBack()
{
    m_written = true;
    m_utilities.reset();
    const QString text = m_notes->toPlainText();
    if (m_onGrid) {
        if (m_grid) m_grid->setCellText(m_column->toPlainText(), text);
        return;
    }
    if (!m_caller) return;
    setBoxText(ui::findControl<QWidget>(m_caller, notesBoxFor(ui::tag(m_caller))), text);
}

NotesForm* frmNotes() { return FormInstance<NotesForm>::get(); }
bool frmNotesLoaded() { return FormInstance<NotesForm>::loaded(); }

}  // namespace kalto
