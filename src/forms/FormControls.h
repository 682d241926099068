#pragma once
// Small helpers the data forms share for their own controls.

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

class QKeyEvent;
class QWidget;

namespace kalto {

// The index of a control array member: 23 for "Text1(23)" with base "Text1".
std::optional<int> arrayIndex(const QString& name, const QString& base);

// A key that types a character into a box (Enter, Backspace and Esc
// included); not Tab, and not a shortcut. Locked boxes that open a builder
// open it on such a key.
bool typesCharacter(const QKeyEvent* key);

// Sets one colour of a control's palette.
void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour);

}  // namespace kalto
