#include "support/AccessibleEvents.h"

#include "platform/ui/ScreenReaderGate.h"

#include <QApplication>

// Accessibility is switched on by the platform's accessibility object, as the
// bridge to the bus does when a screen reader runs; the offscreen platform
// has one that nothing switches on. Qt offers it through its platform
// interface only (Qt's own tests reach it so); these are the two calls of it
// used here, declared as Qt's library exports them. They stay in this one
// helper: no public call switches accessibility on, and while it is off Qt
// sends none of its own events (the focus, a tick, text typed), which are
// most of what a screen reader hears; the program itself never calls them.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};

namespace kalto::test {

namespace {

AccessibleEvents* g_listening = nullptr;

void switchAccessibility(bool on)
{
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platform_integration)
        if (QPlatformAccessibility* accessibility = platform->accessibility())
            accessibility->setActive(on);
}

}  // namespace

AccessibleEvents::AccessibleEvents() : m_wasActive(QAccessible::isActive())
{
    g_listening = this;
    m_previous = QAccessible::installUpdateHandler(&AccessibleEvents::record);
    switchAccessibility(true);
    qApp->installEventFilter(&m_activations);
}

AccessibleEvents::~AccessibleEvents()
{
    qApp->removeEventFilter(&m_activations);
    switchAccessibility(m_wasActive);
    QAccessible::installUpdateHandler(m_previous);
    g_listening = nullptr;
}

void AccessibleEvents::record(QAccessibleEvent* event)
{
    if (!g_listening)
        return;
    // Model changes reach the table's interface before the handler, as
    // they reach it before the bridge.
    // What the program's gate keeps from the reader never reaches the
    // bridge; the gate hears of every event, as the program's own does.
    if (!ui::reachesScreenReader(event))
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface || !iface->isValid())
        return;
    // The bridge drops what an object says of its caret or text while it
    // shows no text; a selection it passes on all the same.
    const QAccessible::Event type = event->type();
    if ((type == QAccessible::TextCaretMoved || type == QAccessible::TextInserted || type == QAccessible::TextRemoved ||
         type == QAccessible::TextUpdated) &&
        !iface->textInterface())
        return;
    const QString name = iface->text(QAccessible::Name);
    int selected = 0;
    if (type == QAccessible::TextSelectionChanged) {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        selected = selection->selectionEnd() - selection->selectionStart();
    }
    g_listening->m_events.push_back({event->type(), name, iface->text(QAccessible::Description), iface->role(),
                                     iface->state(), event->object(), selected});
    QStringList& heard = g_listening->m_heard;
    switch (event->type()) {
    case QAccessible::Focus:
        heard << QStringLiteral("focus: ") + name;
        g_listening->m_moves << heard.last();
        break;
    case QAccessible::NameChanged:
        heard << QStringLiteral("name: ") + name;
        break;
    case QAccessible::StateChanged: {
        const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        if (changed.checked)
            heard << QStringLiteral("checked: ") + name + (iface->state().checked ? QStringLiteral(" (ticked)")
                                                                                   : QStringLiteral(" (not ticked)"));
        // The bridge says a window is active or not as its state stands.
        else if (changed.active && iface->role() == QAccessible::Window)
            g_listening->m_moves << (iface->state().active ? QStringLiteral("activate: ") : QStringLiteral("deactivate: ")) +
                                        name;
        break;
    }
    case QAccessible::TextInserted:
        heard << QStringLiteral("text: ") + static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextUpdated:
        heard << QStringLiteral("text: ") + static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        break;
    case QAccessible::ObjectShow:
        if (iface->role() == QAccessible::Notification)
            heard << QStringLiteral("notice: ") + name;
        break;
    default:
        break;
    }
}

bool AccessibleEvents::Activations::eventFilter(QObject* watched, QEvent* event)
{
    // As the bridge: a window the application makes active or not, on the
    // window system's word (a spontaneous event).
    if (!event->spontaneous() || (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate))
        return false;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
    if (!iface || !iface->isValid())
        return false;
    const QString name = iface->text(QAccessible::Name);
    m_heard->m_moves << (event->type() == QEvent::WindowActivate ? QStringLiteral("activate: ")
                                                                 : QStringLiteral("deactivate: ")) +
                            name;
    return false;
}

QStringList AccessibleEvents::of(const QString& kind) const
{
    const QString prefix = kind + QStringLiteral(": ");
    QStringList lines;
    for (const QString& line : m_heard)
        if (line.startsWith(prefix))
            lines << line.mid(prefix.size());
    return lines;
}

std::vector<HeardEvent> AccessibleEvents::of(QAccessible::Event type) const
{
    std::vector<HeardEvent> found;
    for (const HeardEvent& e : m_events)
        if (e.type == type)
            found.push_back(e);
    return found;
}

HeardEvent AccessibleEvents::lastFocus() const
{
    const std::vector<HeardEvent> focus = of(QAccessible::Focus);
    return focus.empty() ? HeardEvent{QAccessible::Focus, {}, {}, QAccessible::NoRole, {}, nullptr} : focus.back();
}

QStringList AccessibleEvents::caretBeforeFocus() const
{
    QStringList early;
    const QObject* focused = nullptr;
    std::size_t since = 0;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        const HeardEvent& focus = m_events[i];
        if (focus.type != QAccessible::Focus || !focus.object || focus.object == focused)
            continue;
        // A selection said again once the focus has come (before it moves
        // on) is the one a reader takes: it passes the earlier by.
        bool selectedAgain = false;
        for (std::size_t j = i + 1; j < m_events.size(); ++j) {
            const HeardEvent& e = m_events[j];
            if (e.type == QAccessible::Focus && e.object != focus.object)
                break;
            if (e.type == QAccessible::TextSelectionChanged && e.object == focus.object) {
                selectedAgain = true;
                break;
            }
        }
        for (std::size_t j = since; j < i; ++j) {
            const HeardEvent& e = m_events[j];
            const bool aboutText = e.type == QAccessible::TextCaretMoved || e.type == QAccessible::TextInserted ||
                                   e.type == QAccessible::TextRemoved || e.type == QAccessible::TextUpdated ||
                                   (e.type == QAccessible::TextSelectionChanged && e.selected > 0 &&
                                    !selectedAgain);
            if (aboutText && e.object == focus.object) {
                early << (focus.name.isEmpty() ? QStringLiteral("(no name)") : focus.name);
                break;
            }
        }
        focused = focus.object;
        since = i + 1;
    }
    return early;
}

QString named(const QObject* object)
{
    if (!object)
        return QStringLiteral("nothing");
    return QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName();
}

}  // namespace kalto::test
