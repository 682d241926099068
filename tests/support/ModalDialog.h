#pragma once
// Driving the modal window that the code under test is about to exec(), and
// waits that always end: each has a bound, and one that runs out fails the
// test with what it waited for (and closes a window left up, so that the
// exec() waiting on it returns). A test never hangs.

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>

namespace kalto::test {

// How long a test waits for a modal window to come up, and for one it has
// driven to close.
inline constexpr int kModalBoundMs = 10000;

// The bound of a wait on what the program does by itself (a window shown
// or made active, a timer's tick, a row stored): a loaded machine may take
// many seconds, and a wait that holds returns at once.
inline constexpr int kStateBoundMs = 60000;

// Makes `window` (a widget's window) the active one, as the user's click on
// it does, and waits until it is; false, and the test failed naming it,
// when it is not within the bound.
bool activateWindow(QWidget* window, int boundMs = kStateBoundMs);
// Waits until `window` (a widget's window) is shown on the screen.
bool waitExposed(QWidget* window, int boundMs = kStateBoundMs);

// Processes events until `done` holds; after boundMs the test fails with
// "waited ... for <what>" and false is returned.
bool waitFor(const std::function<bool()>& done, const QString& what, int boundMs = 5000);

// Watches a window that should close: when it is still up after boundMs the
// test fails naming `what`, and the window is closed so that an exec() on it
// returns.
void closeIfStillUp(QWidget* window, const QString& what, int boundMs = kModalBoundMs);

// Closes a window as its own Cancel would, and failing that hides it.
void closeWindow(QWidget* window);

namespace detail {
void whenModalWidget(std::function<QWidget*()> find, std::function<void(QWidget*)> act, const QString& what,
                     int boundMs);
}  // namespace detail

// Runs `act` on the modal dialog of the given kind as soon as it is up and
// is the active window (the next exec()), so that the keys act sends reach
// it. No such dialog within the bound: the test fails, and a modal window of
// another kind that stands in its way is closed. A dialog that `act` leaves
// up is closed after the bound, failing the test.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> act, int boundMs = kModalBoundMs)
{
    detail::whenModalWidget([]() -> QWidget* { return qobject_cast<Dialog*>(QApplication::activeModalWidget()); },
                            [act = std::move(act)](QWidget* window) { act(static_cast<Dialog*>(window)); },
                            QString::fromLatin1(Dialog::staticMetaObject.className()), boundMs);
}

// Runs `act` on the next window `matches` accepts that is shown from now on
// (also one opened over a modal window already up), made the active window,
// from the first round of its own events: the code that showed it still
// waits on it, whatever its speed. None within the bound: the test fails
// saying `what` did not come up. A window `act` leaves up is closed after
// the bound, failing the test.
void whenNextShown(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act, const QString& what,
                   int boundMs = kModalBoundMs);

// Runs `act` on the next window shown modally from now on (also one opened
// over a modal window already up), once its showing is done; bounded as
// whenModal is.
void whenNextModalShown(std::function<void(QWidget*)> act, int boundMs = kModalBoundMs);

}  // namespace kalto::test
