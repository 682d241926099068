#include "platform/ui/ActionButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>

namespace kalto::ui {

ActionButton::ActionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
}

bool ActionButton::takeRefusedClick()
{
    const bool refused = m_refused;
    m_refused = false;
    return refused;
}

bool ActionButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        if (isEnabled() && isVisible()) {
            m_refused = false;
            click();
        }
        return true;
    }
    return QPushButton::event(event);
}

void ActionButton::mousePressEvent(QMouseEvent* event)
{
    // The press gave this button the focus just before it arrived here;
    // another control of the window holding it now took it back.
    const QWidget* focus = QApplication::focusWidget();
    m_refused = focus && focus != this && focus->window() == window();
    QPushButton::mousePressEvent(event);
}

void ActionButton::keyPressEvent(QKeyEvent* event)
{
    m_refused = false;
    QPushButton::keyPressEvent(event);
}

}  // namespace kalto::ui
