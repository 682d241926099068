#pragma once

// A notice said to a screen reader: a short sentence about what the program
// has just done that no control the user is on shows ("Total records: 12"),
// spoken as a notification of the window it belongs to without taking the
// focus. Nothing shows on the screen.

#include <QString>

class QAccessibleEvent;
class QWidget;

namespace kalto::ui {

// Says `text` as a notice of the window `where` is in.
void sayNotice(QWidget* where, const QString& text);

// Says `text` as a notice of the window the keys are in, once the windows
// have settled: after the events being handled now (the focus an action
// moves is said first), and while a window that is about to go has the
// keys (a message box just answered, a dialog closing, the wait window of a
// long action), once the window the keys go back to is active, so that the
// going does not cut the notice short. Notices waiting together are said as
// one. Failing an active window within a moment, it is said in the window
// `where` is in.
void sayNoticeWhereKeysAre(QWidget* where, const QString& text);
// Whether such a notice waits to be said.
bool noticeWaits();
// A window of the program's own that goes by itself (the wait window): no
// notice waiting is said in it.
void markPassingWindow(QWidget* window);

// Whether a screen reader listens: accessibility is on, as it is once a
// reader asks the program anything. Work done only for a reader is left out
// when none does.
bool screenReaderListens();

// Sends an event of the program's own to the screen reader, among Qt's own;
// nothing of a hidden window.
void tellScreenReader(QAccessibleEvent* event);

}  // namespace kalto::ui
