#include "platform/ui/Errors.h"

#include "platform/db/Database.h"
#include "platform/ui/EventsInHand.h"
#include "platform/ui/Ui.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kalto::ui {

namespace {

// The busy pointer from the moment a statement starts waiting until the
// event loop runs again, i.e. until the action that waited has ended.
void showBusyWhileWaiting()
{
    static bool shown = false;
    if (shown)
        return;
    shown = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, [] {
        QGuiApplication::restoreOverrideCursor();
        shown = false;
    });
}

// A modal window hands the keyboard back to the window that had it when it
// opened. A window manager does that on a desktop; without one nothing does,
// and every box left afterwards would never hear that it lost the focus, so
// what the user types next would not be saved.
class ModalReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || !window->isModal())
            return false;
        if (event->type() == QEvent::Show) {
            if (QWidget* before = QApplication::activeWindow(); before && before != window)
                m_returnTo.insert(window, before);
            return false;
        }
        const QPointer<QWidget> back = m_returnTo.take(window);
        QWidget* now = QApplication::activeWindow();
        if (back && back->isVisible() && (!now || now == window)) {
            back->activateWindow();
            QApplication::setActiveWindow(back);
        }
        return false;
    }

private:
    QHash<QWidget*, QPointer<QWidget>> m_returnTo;
};

}  // namespace

QString DbErrorMessage(const db::DbError& error, const QString& action)
{
    const QString reason = error.plainText();
    return action.isEmpty() ? reason : action + QStringLiteral("\n\n") + reason;
}

namespace {
LockRefusalsKept* s_lockRefusalsKept = nullptr;
}  // namespace

LockRefusalsKept::LockRefusalsKept() : m_previous(s_lockRefusalsKept)
{
    s_lockRefusalsKept = this;
}

LockRefusalsKept::~LockRefusalsKept()
{
    s_lockRefusalsKept = m_previous;
}

void ShowDbError(const db::DbError& error, const QString& action)
{
    if (s_lockRefusalsKept && error.isLocked()) {
        ++s_lockRefusalsKept->m_kept;
        return;
    }
    MsgBox(DbErrorMessage(error, action), vbOKOnly | vbExclamation);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    db::Database::setBusyHook(showBusyWhileWaiting);
    installEventFilter(new ModalReturn(this));
}

Application::~Application()
{
    db::Database::setBusyHook({});
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const EventInHand inHand(receiver, event);
    if (inHand.putOff())
        return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        ShowDbError(e, QStringLiteral("The action could not be completed."));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("The action could not be completed.\n\n%1").arg(QString::fromUtf8(e.what())),
               vbOKOnly | vbExclamation);
    }
    return false;
}

}  // namespace kalto::ui
