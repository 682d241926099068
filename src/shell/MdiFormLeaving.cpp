// The end of the program. The user's own leaving (File > Exit, the close
// box, the project manager's exit) shows what cannot be stored and lets the
// user go back to it; the desktop's (a signal at log-out, the session's end)
// is answered by nobody, and names on standard error what it drops.
#include "shell/MdiForm.h"

#include "platform/db/LockWait.h"
#include "platform/ui/EndsKept.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiSubWindow>
#include <QScopedValueRollback>

#include <algorithm>

namespace kalto {

namespace {

// A log-out allows the programs it ends a few seconds: another program's
// lock is waited for that long in all before the entries are given up.
constexpr int kEndingLockWaitMs = 5000;

const QString kLeavingTitle = QStringLiteral("Exit Kalto");

// The windows offer these as invokables, so that the shell needs no
// knowledge of them: commitPendingEntry() stores what is being typed or says
// why not; refusedEntries() names what it left; dropPendingEntry() lets it
// go; giveWay() steps back for another window brought in front of it.
QStringList refusedEntries(QWidget* window)
{
    QStringList entries;
    if (window->metaObject()->indexOfMethod("refusedEntries()") >= 0)
        QMetaObject::invokeMethod(window, "refusedEntries", Qt::DirectConnection, Q_RETURN_ARG(QStringList, entries));
    if (entries.isEmpty())
        entries << QStringLiteral("the entry in \"%1\"").arg(window->windowTitle());
    return entries;
}

void dropWindowEntry(QWidget* window)
{
    if (window->metaObject()->indexOfMethod("dropPendingEntry()") >= 0)
        QMetaObject::invokeMethod(window, "dropPendingEntry", Qt::DirectConnection);
}

enum class Answer { TryAgain, Leave, GoBack };

QString leaveWithout(bool one)
{
    return one ? QStringLiteral("&Leave Without It") : QStringLiteral("&Leave Without Them");
}

// After the window's own refusal, which said why.
Answer askAboutRefusal(const QStringList& entries)
{
    const bool one = entries.size() == 1;
    const QString text = (one ? QStringLiteral("This entry cannot be stored:") : QStringLiteral("These entries cannot be stored:"))
                         + QStringLiteral("\n\n") + entries.join(u'\n') + QStringLiteral("\n\n")
                         + (one ? QStringLiteral("Leave the program without it, or go back to it?")
                                : QStringLiteral("Leave the program without them, or go back to them?"));
    const int answer = ui::MsgBox(text, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, kLeavingTitle,
                                  {leaveWithout(one), QStringLiteral("&Go Back")});
    return answer == ui::vbYes ? Answer::Leave : Answer::GoBack;
}

// Instead of the window's own refusal: the lock may go soon.
Answer askAboutLock(const QStringList& entries)
{
    const bool one = entries.size() == 1;
    const QString text = QStringLiteral("The database is in use by another program.\n\n")
                         + (one ? QStringLiteral("This entry was not stored:") : QStringLiteral("These entries were not stored:"))
                         + QStringLiteral("\n") + entries.join(u'\n') + QStringLiteral("\n\n")
                         + (one ? QStringLiteral("Try again, leave the program without it, or go back to it?")
                                : QStringLiteral("Try again, leave the program without them, or go back to them?"));
    const int answer = ui::MsgBox(text, ui::vbYesNoCancel | ui::vbExclamation, kLeavingTitle,
                                  {QStringLiteral("&Try Again"), leaveWithout(one), QStringLiteral("&Go Back")});
    if (answer == ui::vbYes)
        return Answer::TryAgain;
    return answer == ui::vbNo ? Answer::Leave : Answer::GoBack;
}

}  // namespace

bool CommitWindowEntry(QWidget* window)
{
    bool accepted = true;
    if (window && window->metaObject()->indexOfMethod("commitPendingEntry()") >= 0)
        QMetaObject::invokeMethod(window, "commitPendingEntry", Qt::DirectConnection, Q_RETURN_ARG(bool, accepted));
    return accepted;
}

std::vector<QPointer<QWidget>> MdiForm::entryWindows() const
{
    std::vector<QPointer<QWidget>> windows;
    // The one the user sees first; those under it, or hidden, after it.
    const QList<QMdiSubWindow*> stack = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto sub = stack.crbegin(); sub != stack.crend(); ++sub)
        if ((*sub)->widget())
            windows.emplace_back((*sub)->widget());
    // Windows of their own too (a modal list editor open when the desktop
    // ends the program), not only the main window's children.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != this)
            windows.emplace_back(window);
    return windows;
}

// An entry still being typed in a data form goes through its form's check and
// save; a refused one is not stored.
bool MdiForm::commitPendingEntries(bool stopAtRefusal)
{
    bool all = true;
    for (const QPointer<QWidget>& window : entryWindows()) {
        const bool stored = CommitWindowEntry(window);
        all = stored && all;
        if (!stored && stopAtRefusal) {
            if (window)
                bringBack(window);
            return false;
        }
    }
    return all;
}

bool MdiForm::commitEntryInFront()
{
    QMdiSubWindow* front = m_mdiArea->currentSubWindow();
    return !front || !front->isVisible() || CommitWindowEntry(front->widget());
}

void MdiForm::bringBack(QWidget* window)
{
    QMdiSubWindow* target = nullptr;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (sub->widget() == window)
            target = sub;
    if (target) {
        const QList<QMdiSubWindow*> stack = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
        for (qsizetype i = stack.indexOf(target) + 1; i < stack.size(); ++i) {
            QWidget* above = stack.at(i)->widget();
            if (stack.at(i)->isVisible() && above && above->metaObject()->indexOfMethod("giveWay()") >= 0)
                QMetaObject::invokeMethod(above, "giveWay", Qt::DirectConnection);
        }
        // The main menu gives the window area back, as when a form opens.
        Picture(1)->hide();
        if (!target->isVisible())
            target->showMaximized();
        gCurrentFormName = window->objectName();
        m_mdiArea->setActiveSubWindow(target);
    }
    window->window()->activateWindow();
}

bool MdiForm::storeOrAskAtLeaving(QWidget* window)
{
    const QPointer<QWidget> guarded(window);
    QStringList leftWithout;
    for (;;) {
        bool stored = false;
        bool locked = false;
        {
            ui::LockRefusalsKept locks;
            stored = CommitWindowEntry(guarded);
            locked = locks.any();
        }
        if (stored || m_ending || !guarded)
            return true;
        const QStringList entries = refusedEntries(guarded);
        // What the user already left: a rule the window keeps over more
        // than the entry dropped asks nothing more.
        if (std::all_of(entries.begin(), entries.end(), [&](const QString& e) { return leftWithout.contains(e); }))
            return true;
        const Answer answer = locked ? askAboutLock(entries) : askAboutRefusal(entries);
        if (m_ending || !guarded)
            return true;
        switch (answer) {
        case Answer::TryAgain:
            break;
        case Answer::Leave:
            // Dropped; the rest of the window's entries still go in.
            leftWithout << entries;
            dropWindowEntry(guarded);
            break;
        case Answer::GoBack:
            // The window in front, the entry in it with the focus, as its
            // refusal left it.
            bringBack(guarded);
            return false;
        }
    }
}

bool MdiForm::leaveProgram(bool saveSwitches)
{
    if (m_ending)
        return true;
    if (m_leaving)
        return false;
    const QScopedValueRollback leaving(m_leaving, true);
    // A dialog that waits for its answer (the notes, a file dialog, a list
    // editor) is answered first: what it holds is neither stored nor dropped
    // behind the user's back.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return false;
    }
    for (const QPointer<QWidget>& window : entryWindows()) {
        if (window && !storeOrAskAtLeaving(window))
            return m_ending;
        if (m_ending)
            return true;
    }
    if (saveSwitches)
        saveValidationIfProjectOpen();
    if (m_ending)
        return true;
    m_ending = true;
    EndProgram(0);
    return true;
}

void MdiForm::endUnattended()
{
    if (m_ending)
        return;
    // A file being written is not left half done: the end comes once it is
    // on the disk, the wait window saying so.
    if (ui::EndAfterTheWait(this, ui::KeptEnd::Unattended, true, [this] { endUnattended(); }))
        return;
    m_ending = true;
    // Nobody may be there to answer a box, now or while the windows go. What
    // can be stored is; each window names what it could not.
    m_unattended = std::make_unique<ui::UnattendedBoxes>();
    m_lockWait = std::make_unique<db::LockWaitLimit>(kEndingLockWaitMs);
    // The dialogs' own entries go in before they are closed; closing one
    // gives the rest back to the window it came from (the notes), or lets the
    // check that was waiting in it be run again, unattended, below.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && qobject_cast<QDialog*>(window))
            CommitWindowEntry(window);
    ui::UnattendedBoxes::closeWaitingWindows();
    commitPendingEntries(false);
    saveValidationIfProjectOpen();
    EndProgram(0);
}

void MdiForm::Exit() { leaveProgram(true); }

void MdiForm::closeEvent(QCloseEvent* event)
{
    // The desktop session closes its windows as it ends: as at a log-out.
    if (!m_ending && qApp->isSavingSession())
        endUnattended();
    // A file being written is not left half done, nor the close dropped:
    // it comes once the file is on the disk, the wait window saying so.
    if (!m_ending && ui::CloseAfterTheWait(this)) {
        event->ignore();
        return;
    }
    if (m_ending || leaveProgram(true))
        event->accept();
    else
        event->ignore();
}

}  // namespace kalto
