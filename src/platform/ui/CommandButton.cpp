#include "platform/ui/CommandButton.h"

#include <QApplication>
#include <QShortcutEvent>

namespace kalto::ui {

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
}

bool CommandButton::takeRefusedClick()
{
    const bool refused = m_refused;
    m_refused = false;
    return refused;
}

QMetaObject::Connection CommandButton::connectAction(QPushButton* button, const QObject* context,
                                                     std::function<void()> action)
{
    return QObject::connect(button, &QPushButton::clicked, context, [button, action = std::move(action)] {
        if (auto* command = dynamic_cast<CommandButton*>(button); command && command->takeRefusedClick())
            return;
        action();
    });
}

bool CommandButton::event(QEvent* event)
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

void CommandButton::mousePressEvent(QMouseEvent* event)
{
    // The press gave this button the focus just before it arrived here;
    // another control of the window holding it now took it back.
    const QWidget* focus = QApplication::focusWidget();
    m_refused = focus && focus != this && focus->window() == window();
    QPushButton::mousePressEvent(event);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    m_refused = false;
    QPushButton::keyPressEvent(event);
}

}  // namespace kalto::ui
