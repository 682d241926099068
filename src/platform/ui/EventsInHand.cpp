#include "platform/ui/EventsInHand.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

namespace kalto::ui {

namespace {

// The receivers of the events being handled on this thread, outermost
// first, and the objects whose deletion waits for them.
struct InHand {
    std::vector<QPointer<QObject>> receivers;
    std::vector<QPointer<QObject>> deletions;
};

InHand& inHand()
{
    thread_local InHand held;
    return held;
}

bool within(const QObject* object, const QObject* container)
{
    for (const QObject* at = object; at; at = at->parent())
        if (at == container) return true;
    return false;
}

// Whether an event to `object`, or to something inside it, is being handled.
bool atWork(const QObject* object)
{
    const InHand& held = inHand();
    return std::any_of(held.receivers.begin(), held.receivers.end(),
                       [object](const QPointer<QObject>& receiver) { return receiver && within(receiver, object); });
}

// Deletions put off whose handlers have all returned go ahead.
void letDeletionsGo()
{
    std::vector<QPointer<QObject>>& waiting = inHand().deletions;
    if (waiting.empty()) return;
    std::vector<QPointer<QObject>> still;
    for (const QPointer<QObject>& object : std::exchange(waiting, {})) {
        if (!object) continue;
        if (atWork(object)) still.push_back(object);
        else object->deleteLater();
    }
    inHand().deletions.insert(inHand().deletions.end(), still.begin(), still.end());
}

}  // namespace

bool BlockedByModalWindow(const QWidget* widget)
{
    const QWindow* front = QGuiApplication::modalWindow();
    const QWidget* window = widget ? widget->window() : nullptr;
    const QWindow* own = window ? window->windowHandle() : nullptr;
    if (!front || !own || own == front || front->isAncestorOf(own, QWindow::IncludeTransients)) return false;
    if (front->modality() == Qt::ApplicationModal) return true;
    // A window-modal one stands in front of the windows it belongs to.
    return own->isAncestorOf(front, QWindow::IncludeTransients);
}

// A click about to land on a button of a window behind a modal one: the
// button comes up as the click would leave it, and nothing it or its group
// says is heard.
class EventInHand::ClickRefused {
public:
    explicit ClickRefused(QAbstractButton* button)
        : m_button(button), m_checked(button->isChecked()), m_blocked(button)
    {
        if (QButtonGroup* group = button->group()) {
            m_group.emplace(group);
            m_groupChecked = group->checkedButton();
        }
    }
    ~ClickRefused()
    {
        if (!m_button) return;
        if (m_groupChecked && m_groupChecked != m_button) m_groupChecked->setChecked(true);
        else if (m_button->isChecked() != m_checked) m_button->setChecked(m_checked);
    }

private:
    QPointer<QAbstractButton> m_button;
    bool m_checked;
    QSignalBlocker m_blocked;
    std::optional<QSignalBlocker> m_group;
    QPointer<QAbstractButton> m_groupChecked;
};

EventInHand::EventInHand(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete && atWork(receiver)) {
        m_putOff = true;
        inHand().deletions.emplace_back(receiver);
        return;
    }
    // The accessibility bus's press holds the button down and clicks it
    // when its timer ends: a button down on a timer's turn is that click.
    if (event->type() == QEvent::Timer && receiver->isWidgetType())
        if (auto* button = qobject_cast<QAbstractButton*>(receiver); button && button->isDown() && BlockedByModalWindow(button))
            m_refused = std::make_unique<ClickRefused>(button);
    inHand().receivers.emplace_back(receiver);
    m_pushed = true;
}

EventInHand::~EventInHand()
{
    m_refused.reset();
    if (!m_pushed) return;
    inHand().receivers.pop_back();
    letDeletionsGo();
}

}  // namespace kalto::ui
