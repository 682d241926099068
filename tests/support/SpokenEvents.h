#pragma once
// What a screen reader is told by the program's own announcements: while
// one of these lives, a reader is taken to listen, and every event the
// program sends it through ui::tellScreenReader is kept here, in order,
// read when it is sent as the reader reads it then. (Qt sends its own
// events only to a bridge that is on, which the off-screen platform has
// not: those are not seen here.)

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <vector>

namespace kalto::test {

struct SpokenEvent {
    QAccessible::Event type;
    QString name;         // of the object the event is about
    QString description;  // its accessible description then
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;  // its state then
    QPointer<QObject> object;  // the widget, or the one that holds the cell
};

class SpokenEvents {
public:
    SpokenEvents();
    ~SpokenEvents();
    SpokenEvents(const SpokenEvents&) = delete;
    SpokenEvents& operator=(const SpokenEvents&) = delete;

    const std::vector<SpokenEvent>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    // The events of one kind, in order.
    std::vector<SpokenEvent> of(QAccessible::Event type) const;
    // The last focus event; a null event (NoRole, empty name) when none came.
    SpokenEvent lastFocus() const;

private:
    static void record(QAccessibleEvent* event);
    std::vector<SpokenEvent> m_events;
};

}  // namespace kalto::test
