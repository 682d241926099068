#pragma once

// The one gate every accessibility event passes on its way to a screen
// reader, the toolkit's own and the program's alike. A reader hears each
// event it is sent and asks the program about it; a flood of events it gains
// nothing from drowns what matters, and an event about a control the keys
// are not on moves it there. The gate lets through what changes for a
// reader and drops the rest:
//
// - The controls of a window or form coming up or going say nothing of it:
//   the window (or the form's frame) says it shows, then the control that
//   takes the keys is said. A control shown or hidden on its own, on a window
//   that stays, says so; one the reader was told had gone says it is back.
// - A window said active again, while it was already, says nothing more.
// - While a menu, a drop-down list or any popup holds the keys, nothing
//   outside it is said to take the focus: the reader stays on the item the
//   keys are on.
// - The focus said of a control the keys have passed by (hidden, or no
//   longer the one with the keys) is dropped; a control that stands in
//   another's place is said in its stead: an option group's chosen button,
//   a menu bar's highlighted menu, a list's current row.
// - A box the keys have left says nothing of its selection going.

class QAccessibleEvent;

namespace kalto::ui {

// Puts the gate in the way of every event to the screen reader; once. A
// handler already in place (one that records the events) is left there: it
// asks reachesScreenReader itself.
void gateScreenReaderEvents();

// While one lives, windows and forms come and go together (a form opened in
// the main window, the one before put away): the keys passing through their
// controls on the way say nothing, nor does a form's frame shown and hidden
// again as the main window arranges them. Once the last is over the reader
// hears of each frame that came or went, then of the control the keys are
// on, once. Scopes nest; the outermost one speaks.
class WindowsChanging {
public:
    WindowsChanging();
    ~WindowsChanging();
    WindowsChanging(const WindowsChanging&) = delete;
    WindowsChanging& operator=(const WindowsChanging&) = delete;
};

// The gate's verdict on `event`, sent now: true when it goes on to the
// reader as it is; false when it is dropped, or when what stands for it was
// sent in its place.
bool reachesScreenReader(QAccessibleEvent* event);

}  // namespace kalto::ui
