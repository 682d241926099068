#pragma once
// What the program's application object makes of every event before its
// receiver gets it (ui::Application::notify), so that no way of pressing a
// button (the mouse, the keys, a screen reader's press through the
// accessibility bus) at any moment takes a window from under its own work:
//
// - An object is not deleted (deleteLater, a window closed that deletes
//   itself on close) while an event to it, or to anything inside it, is
//   being handled: a handler that runs an event loop of its own (a message
//   box, the wait window's rounds) finds its window, and the window's state,
//   as it left them. The deletion comes once the last such handler has
//   returned.
// - A button of a window that a modal window stands in front of takes no
//   click that the accessibility bus's press started (which lands a moment
//   later, whatever is up then): as for the mouse and the keys, only the
//   window in front takes it.
//
//   const ui::EventInHand inHand(receiver, event);
//   if (inHand.putOff()) return true;
//   return QApplication::notify(receiver, event);

#include <QPointer>

#include <memory>

class QEvent;
class QObject;
class QWidget;

namespace kalto::ui {

class EventInHand {
public:
    EventInHand(QObject* receiver, QEvent* event);
    ~EventInHand();
    EventInHand(const EventInHand&) = delete;
    EventInHand& operator=(const EventInHand&) = delete;

    // The event does not reach its receiver now: a deletion put off until
    // the handlers at work on it have returned.
    bool putOff() const { return m_putOff; }

private:
    class ClickRefused;

    bool m_pushed = false;
    bool m_putOff = false;
    std::unique_ptr<ClickRefused> m_refused;
};

// Whether a modal window other than the window of `widget` (or one inside
// it) stands in front of that window, so that it takes no clicks or keys.
bool BlockedByModalWindow(const QWidget* widget);

}  // namespace kalto::ui
