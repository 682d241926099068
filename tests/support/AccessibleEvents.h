#pragma once
// What a screen reader hears from the program: the accessibility events it
// sends, recorded as the bridge to the bus receives them. While one of these
// lives, accessibility is switched on (as a running screen reader switches
// it on) and every event is taken here instead of going to a bus.
//
// Each event is kept as a line: "focus: <name>" for the object that takes
// the focus, "name: <name>" for a changed name, "checked: <name>" for a tick
// changed, "text: <inserted text>" for text typed or set into a box, and
// "notice: <name>" for a notification that shows itself.

#include <QAccessible>
#include <QStringList>

namespace kalto::test {

class AccessibleEvents {
public:
    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // Every line heard since the last clear.
    const QStringList& heard() const { return m_heard; }
    // The lines of one kind ("focus", "name", "checked", "text", "notice"),
    // without their prefix.
    QStringList of(const QString& kind) const;
    // The name of the last object that took the focus; "(none)" when none did.
    QString lastFocus() const;
    void clear() { m_heard.clear(); }

private:
    static void record(QAccessibleEvent* event);
    QStringList m_heard;
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
};

}  // namespace kalto::test
