#pragma once

// A notice said to a screen reader: a short sentence about what the program
// has just done that no control the user is on shows ("Total records: 12"),
// spoken as a notification of the window it belongs to without taking the
// focus. Nothing shows on the screen.

#include <QString>

class QWidget;

namespace kalto::ui {

// Says `text` as a notice of the window `where` is in.
void sayNotice(QWidget* where, const QString& text);

// Whether a screen reader listens: the accessibility bridge is on, or what
// records the events a reader would hear (a test's) said it listens. Work
// done only for a reader is left out when none does.
bool screenReaderListens();
void setScreenReaderListens(bool listens);

}  // namespace kalto::ui
