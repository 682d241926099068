#include "support/SpokenEvents.h"

#include "platform/ui/Notice.h"

namespace kalto::test {

namespace {

SpokenEvents*& current()
{
    static SpokenEvents* listening = nullptr;
    return listening;
}

}  // namespace

SpokenEvents::SpokenEvents()
{
    current() = this;
    ui::setScreenReaderListens(true);
    ui::setScreenReaderRecorder(&SpokenEvents::record);
}

SpokenEvents::~SpokenEvents()
{
    ui::setScreenReaderRecorder({});
    ui::setScreenReaderListens(false);
    current() = nullptr;
}

void SpokenEvents::record(QAccessibleEvent* event)
{
    SpokenEvents* self = current();
    if (!self)
        return;
    SpokenEvent heard{event->type(), {}, {}, QAccessible::NoRole, {}, event->object()};
    if (QAccessibleInterface* iface = event->accessibleInterface(); iface && iface->isValid()) {
        heard.name = iface->text(QAccessible::Name);
        heard.description = iface->text(QAccessible::Description);
        heard.role = iface->role();
        heard.state = iface->state();
    }
    self->m_events.push_back(heard);
}

std::vector<SpokenEvent> SpokenEvents::of(QAccessible::Event type) const
{
    std::vector<SpokenEvent> found;
    for (const SpokenEvent& e : m_events)
        if (e.type == type)
            found.push_back(e);
    return found;
}

SpokenEvent SpokenEvents::lastFocus() const
{
    const std::vector<SpokenEvent> focus = of(QAccessible::Focus);
    return focus.empty() ? SpokenEvent{QAccessible::Focus, {}, {}, QAccessible::NoRole, {}, nullptr} : focus.back();
}

}  // namespace kalto::test
