#include "forms/FormControls.h"

#include <QKeyEvent>
#include <QWidget>

namespace kalto {

std::optional<int> arrayIndex(const QString& name, const QString& base)
{
    if (!name.startsWith(base + u'(') || !name.endsWith(u')'))
        return std::nullopt;
    bool ok = false;
    const int index = name.mid(base.size() + 1, name.size() - base.size() - 2).toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

bool typesCharacter(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        return true;
    default:
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }
}

void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

}  // namespace kalto
