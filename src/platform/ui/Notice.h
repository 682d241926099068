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

// Whether a screen reader listens: accessibility is on, as it is once a
// reader asks the program anything. Work done only for a reader is left out
// when none does.
bool screenReaderListens();

// Sends an event of the program's own to the screen reader, among Qt's own;
// nothing of a hidden window.
void tellScreenReader(QAccessibleEvent* event);

}  // namespace kalto::ui
