#pragma once
// The one way every window tells the user that the database refused
// something, and the program's last line of defence: an engine error that
// escapes a handler is shown and the program goes on.

#include "platform/db/DbError.h"

#include <QApplication>
#include <QString>

namespace kalto::ui {

// What could not be done (e.g. "The plot could not be added."), then the
// engine's reason in plain words; never SQL.
QString DbErrorMessage(const db::DbError& error, const QString& action = {});
// Shows that message in an OK box with the exclamation icon.
void ShowDbError(const db::DbError& error, const QString& action = {});

// While one lives, a refusal because another program holds the database is
// not shown by ShowDbError but counted: the caller says it once, with what
// was not stored, and offers to try again. Every other refusal is shown.
class LockRefusalsKept {
public:
    LockRefusalsKept();
    ~LockRefusalsKept();
    LockRefusalsKept(const LockRefusalsKept&) = delete;
    LockRefusalsKept& operator=(const LockRefusalsKept&) = delete;
    // Whether a refusal for a lock was kept since it began.
    bool any() const { return m_kept > 0; }

private:
    friend void ShowDbError(const db::DbError&, const QString&);
    int m_kept = 0;
    LockRefusalsKept* m_previous;
};

// The application object of the program and of the test programs. It
// catches any error that escapes an event handler, shows it and keeps the
// event loop running, and shows the busy pointer while a statement waits
// for another program's lock. No window is deleted from under its own
// work, and no window behind a modal one takes a press (EventsInHand.h).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kalto::ui
