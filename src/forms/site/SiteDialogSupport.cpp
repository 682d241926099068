/*
 * Runs the small modal dialogs from first show to close and holds the building blocks they share
 * with the larger site dialogs. A dialog derived from ReturnDialog sets itself up in loaded() and
 * activated(), fills its lists when the timer fires, and hands its entries to writeAndClose(),
 * which saves them through writeCurrentRow() and lets the window go. The flag m_returned ties this
 * together: until a successful return or an Escape sets it, closeEvent() turns down a close
 * request.
 */
#include "forms/site/SiteDialogSupport.h"

#include "forms/PlotForm.h"
#include "forms/site/SiteFormLayout.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kalto::site {

// --- The small dialogs' frame ------------------------------------------------------------

ReturnDialog::ReturnDialog(SiteDialogCaller caller, QWidget* parent) : QDialog(parent), m_caller(std::move(caller))
{
    // The timer is not started here. Each start gives one fillLists() call from the event loop,
    // about a millisecond later.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { fillLists(); });
}

ReturnDialog::~ReturnDialog() = default;

void ReturnDialog::addReturnButton(int left, int top)
{
    m_return = addCommand(this, QStringLiteral("cmdReturn"), QStringLiteral("&Return"), [this] { onReturn(); });
    QFont bold = m_return->font();
    bold.setBold(true);
    m_return->setFont(bold);
    placeInTwips(m_return, left, top, 1245, 405);
}

// A caller without a recordset, or one that is neither the site form nor the ground inspection,
// gets no write, yet the dialog still closes as accepted.
void ReturnDialog::writeAndClose(const FieldValues& values, const QString& failure)
{
    if (m_caller.plots && (m_caller.isSiteForm() || m_caller.isGroundInspection())) {
        try {
            writeCurrentRow(*m_caller.plots, values);
        } catch (const db::DbError& e) {
            // The entries stay for the user to try again.
            ui::ShowDbError(e, failure);
            return;
        }
    }
    m_returned = true;
    // The caller is enabled before the dialog hides, because a disabled window could not take the
    // activation back.
    if (m_caller.window)
        m_caller.window->setEnabled(true);
    accept();
}

void ReturnDialog::reject()
{
    m_returned = true;
    if (m_caller.window)
        m_caller.window->setEnabled(true);
    QDialog::reject();
}

// The list test comes before the length test. With a limit of 3 and validation on, an unlisted
// "ABCD" brings up the validation tool; with validation off it gets the length message. An empty
// text passes.
bool ReturnDialog::checkCodeCombo(ui::DataCombo* combo, int limit)
{
    // The combo lost the focus to the validation tool it showed itself.
    if (ValidationToolActive())
        return true;
    if (m_caller.validationOn() && !combo->text().isEmpty() && !combo->isItemInList()) {
        ShowValidationToolNotInList();
        ui::refuseFocus(combo);
        return false;
    }
    if (combo->text().size() > limit) {
        showInvalidEntry(QStringLiteral("Please limit your entry to %1 characters.").arg(limit));
        ui::refuseFocus(combo);
        return false;
    }
    return true;
}

bool ReturnDialog::checkLength(QLineEdit* box, int limit)
{
    if (box->text().size() <= limit)
        return true;
    showInvalidEntry(QStringLiteral("Please limit your entry to %1 characters.").arg(limit));
    ui::refuseFocus(box);
    return false;
}

void ReturnDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The empty m_utilities also marks the first show, so loaded() runs once. The hold then lasts
    // until the dialog is destroyed, not just until it hides.
    if (!m_utilities) {
        m_utilities.emplace();
        ui::centreOnScreen(this);
        loaded();
    }
    activated();
}

void ReturnDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Testing m_utilities keeps activated() from running before loaded(). A first show can call
    // activated() here as well as from showEvent(), so overrides must bear being repeated.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_utilities)
        activated();
}

void ReturnDialog::closeEvent(QCloseEvent* event)
{
    if (!m_returned)
        event->ignore();
}

// --- Helpers ------------------------------------------------------------------------------

void makeSiteDialog(QDialog* dialog, const QString& objectName, const QString& caption, int widthTwips,
                    int heightTwips)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(caption);
    // CustomizeWindowHint drops the default title bar buttons, leaving the title alone. Changing
    // flags hides a visible window, so this belongs before the show.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setModal(true);
    dialog->setFixedSize(ui::twipsToPixels(widthTwips), ui::twipsToPixels(heightTwips));
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, kFormGreen);
    palette.setColor(QPalette::WindowText, Qt::white);
    dialog->setPalette(palette);
}

QLabel* addCaption(QWidget* parent, const QString& objectName, const QString& text, QWidget* names)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    if (names)
        label->setBuddy(names);
    return label;
}

QPushButton* addCommand(QWidget* parent, const QString& objectName, const QString& caption,
                        std::function<void()> action)
{
    auto* button = new ui::ActionButton(caption, parent);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, button, [button, action = std::move(action)] {
        if (!button->takeRefusedClick())
            action();
    });
    return button;
}

void showInvalidEntry(const QString& message)
{
    ui::MsgBox(message, ui::vbOKOnly | ui::vbCritical, kInvalidDataEntryTitle);
}

// Fields are set in the order given, and an error at any step abandons the whole edit. The
// editing() test covers a failure of edit() itself, when there is nothing to cancel.
void writeCurrentRow(db::Recordset& recordset, const FieldValues& values)
{
    try {
        recordset.edit();
        for (const auto& [field, value] : values)
            recordset.setValue(field, value);
        recordset.update();
    } catch (const db::DbError&) {
        if (recordset.editing())
            recordset.cancelUpdate();
        throw;
    }
}

}  // namespace kalto::site
