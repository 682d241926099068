#pragma once

// A notice said to a screen reader: a short sentence about what the program
// has just done that no control the user is on shows ("Total records: 12"),
// spoken as a notification of the window it belongs to without taking the
// focus. Nothing shows on the screen.

#include <QString>

#include <functional>

class QAccessibleEvent;
class QWidget;

namespace kalto::ui {

// Says `text` as a notice of the window `where` is in.
void sayNotice(QWidget* where, const QString& text);

// Whether a screen reader listens: the accessibility bridge is on, or what
// records the events a reader would hear (a test's) said it listens. Work
// done only for a reader is left out when none does.
bool screenReaderListens();
void setScreenReaderListens(bool listens);

// Sends an event of the program's own to the screen reader, and to what
// records them (a test's recorder), which sees these whether or not a
// reader is there to hear them.
void tellScreenReader(QAccessibleEvent* event);
void setScreenReaderRecorder(std::function<void(QAccessibleEvent*)> recorder);

}  // namespace kalto::ui
