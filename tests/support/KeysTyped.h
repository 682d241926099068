#pragma once
// Text typed into the widget with the focus as a keyboard sends it: a
// character of ASCII as its key, any other (a letter beyond ASCII, a
// zero-width space an input method gives) as the text of a key event. A
// control character, which no key types (a box drops it), comes as a paste
// brings it from elsewhere: through the clipboard and Ctrl+V.
#include <QString>

class QWidget;

namespace kalto::test {

void TypeKeys(QWidget* target, const QString& text);

}  // namespace kalto::test
