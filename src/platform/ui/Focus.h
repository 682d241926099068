#pragma once

// Focus as the forms see it. A control "gets" the focus when the keyboard
// focus enters it (or any widget inside it, its popup lists included) and
// "loses" it when the focus moves on to another control of the same window.
// The focus going to another window (a message box, a dialog, a popup list,
// another program) or to the window's menu bar, and coming back, is neither:
// a box shown from a lost-focus handler does not make the control lose the
// focus a second time, and opening a menu runs no check.
//
// A form refuses an entry by sending the focus back to the control it left:
//
//   connect(watcher, &FocusWatcher::lostFocus, [=] {
//       if (!entryIsValid()) { MsgBox(...); ui::refuseFocus(box); }
//   });
//
// Focus changes re-enter: the control that was about to take the focus would
// lose it again at once and run its own check, which could send the focus
// on once more. refuseFocus() therefore waits until the move being handled is
// over, and the control the user was going to hears nothing of it (no got- or
// lost-focus). A refusal asked for while one is carried out is dropped, so
// refusals cannot chase each other. Everything happens before the focus event
// returns: a test that moves the focus sees the result at once.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kalto::ui {

class FocusWatcher : public QObject {
    Q_OBJECT
public:
    // Watches `control` and every widget whose parent chain reaches it. The
    // watcher belongs to the control.
    explicit FocusWatcher(QWidget* control);
    ~FocusWatcher() override;

    QWidget* control() const { return m_control; }
    // Whether the control holds the focus as the forms see it.
    bool hasFocus() const { return m_hasFocus; }

    // Asked before the focus leaves the control; answering false keeps the
    // focus with the control, which must then call refuseFocus() itself (a
    // grid that keeps the user in a refused cell). No lostFocus is emitted.
    std::function<bool()> beforeLeave;

    // Whether `widget` is the control or lies inside it.
    bool contains(const QWidget* widget) const;

signals:
    void gotFocus();
    void lostFocus();

private:
    friend class FocusHub;
    QPointer<QWidget> m_control;
    bool m_hasFocus = false;
};

// A button that only cancels (a "Cancel" or "Close" caption, or one marked
// so): the focus moving onto it runs no check of the control left, so that it
// always cancels; the control loses the focus, with its checks, only when
// the focus goes on from the button to another control.
bool isCancelButton(const QWidget* widget);
void markCancelButton(QWidget* button);

// Sends the focus back to `control`: at once when no focus change is being
// handled, else as soon as the handling of the current change is over.
void refuseFocus(QWidget* control);

// True while a refusal is pending or being carried out.
bool refusingFocus();

// Tells a screen reader once more that the keyboard focus is in `control`
// (on the widget inside it that holds it), when the events being handled
// now are over: the last focus it heard may otherwise name a control the
// focus only passed through. Nothing is said when the focus has left the
// control by then.
void announceFocus(QWidget* control);

// After a window of its own goes (hidden or closed), the window in front
// takes the keys, on the control it had the focus on, or on its first
// control when it has none it can give it (that control hidden or off, or
// never any): a keyboard user is never left where Tab does nothing. The
// window in front is the modal one, else the active one, else the window
// the one that went belonged to. The program installs it once.
void keepFocusInFrontWindow();
// The control a window gives the focus to when it comes to the front with
// none; by default its first control in Tab order that can take it.
void setFirstControl(QWidget* window, std::function<QWidget*()> first);
// That control now, or nullptr.
QWidget* firstControl(QWidget* window);

}  // namespace kalto::ui
