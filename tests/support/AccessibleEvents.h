#pragma once
// What a screen reader hears from the program: every accessibility event
// sent, Qt's own (focus, ticks, text typed) and the program's own (sent
// through ui::tellScreenReader) alike, recorded as the bridge to the bus
// receives them: those the program's gate lets through
// (platform/ui/ScreenReaderGate.h). While one of these lives, accessibility is switched on (as
// a running screen reader switches it on) and every event is taken here
// instead of going to a bus.
//
// Each event is kept as it was when sent (the name, description, role and
// state of the object it is about), and as a line: "focus: <name>" for the
// object that takes the focus, "name: <name>" for a changed name, "checked:
// <name> (ticked)" for a tick changed, "text: <inserted text>" for text
// typed or set into a box, and "notice: <name>" for a notification that
// shows itself. Apart, in order with the focus lines, "activate: <name>" /
// "deactivate: <name>" for a window the bridge says is now active or not:
// the toolkit's saying so when the window system hands a window the keys,
// and a window activated as the bridge itself watches for it; a reader
// moves to the window then.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace kalto::test {

// An object as a failure names it: its class and object name; "nothing"
// for none.
QString named(const QObject* object);

struct HeardEvent {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QString name;         // of the object the event is about
    QString description;  // its accessible description then
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;  // its state then
    QPointer<QObject> object;  // the widget, or the one that holds the cell
    int selected = 0;          // characters selected, for a selection
};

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
    // The focus lines and the windows said active or not, in order.
    const QStringList& focusAndActivation() const { return m_moves; }
    // Every event heard since the last clear, and those of one type, in order.
    const std::vector<HeardEvent>& events() const { return m_events; }
    std::vector<HeardEvent> of(QAccessible::Event type) const;
    // The last focus event; a null event (NoRole, empty name) when none came.
    HeardEvent lastFocus() const;
    // The controls whose caret, text or selection was said before the focus
    // was said to have come to them (a reader moves to such a control
    // without a word, or speaks its value before naming it), by name, in
    // order; a focus said again on the control that has it already is
    // nothing new, and a selection said again once the focus has come is
    // the one a reader takes.
    QStringList caretBeforeFocus() const;
    void clear()
    {
        m_heard.clear();
        m_moves.clear();
        m_events.clear();
    }

private:
    static void record(QAccessibleEvent* event);
    // The bridge's own watch on windows activated by the window system.
    class Activations : public QObject {
    public:
        explicit Activations(AccessibleEvents* heard) : m_heard(heard) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        AccessibleEvents* m_heard;
    };
    Activations m_activations{this};
    QStringList m_heard;
    QStringList m_moves;
    std::vector<HeardEvent> m_events;
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
};

}  // namespace kalto::test
