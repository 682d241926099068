#include "platform/ui/Errors.h"

#include "platform/db/Database.h"
#include "platform/ui/Ui.h"

#include <QGuiApplication>
#include <QTimer>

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

}  // namespace

QString DbErrorMessage(const db::DbError& error, const QString& action)
{
    const QString reason = error.plainText();
    return action.isEmpty() ? reason : action + QStringLiteral("\n\n") + reason;
}

void ShowDbError(const db::DbError& error, const QString& action)
{
    MsgBox(DbErrorMessage(error, action), vbOKOnly | vbExclamation);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    db::Database::setBusyHook(showBusyWhileWaiting);
}

Application::~Application()
{
    db::Database::setBusyHook({});
}

bool Application::notify(QObject* receiver, QEvent* event)
{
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
