#include "platform/ui/ScreenReaderGate.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace kalto::ui {

namespace {

// What the reader was last told of a control's showing, once the gate has
// told it either way; unset, the reader knows the control as it found it.
const char* const kToldShowing = "kaltoToldShowing";
// What the reader was last told of a window being the active one.
const char* const kToldActive = "kaltoToldActive";
// Of a control: it has come up (its own show event is past) and not gone
// since. A control shown while the one that holds it is still coming up
// comes up with it.
const char* const kUp = "kaltoUp";

// An event the gate sends of its own accord, which it lets through.
bool g_sendingOwn = false;
// The control whose showing was passed on last, so that it is not told twice.
QPointer<QWidget> g_lastShownTold;

// While windows change (WindowsChanging): how deep, the window they change
// in and the control that had the keys before, whether a focus was held
// back, and the controls shown or hidden on their own meanwhile.
struct Changing {
    int depth = 0;
    QPointer<QWidget> window;
    QPointer<QWidget> focusBefore;
    bool focusHeld = false;
    std::vector<QPointer<QWidget>> shown;

    void note(QWidget* control)
    {
        if (std::find(shown.begin(), shown.end(), control) == shown.end())
            shown.emplace_back(control);
    }
};
Changing g_changing;

void sendOwn(QAccessibleEvent* event)
{
    const bool before = g_sendingOwn;
    g_sendingOwn = true;
    QAccessible::updateAccessibility(event);
    g_sendingOwn = before;
}

// Tells the reader that `control` shows, or has gone, as no event of the
// toolkit's did.
void tellShowing(QWidget* control, bool shown)
{
    if (g_changing.depth > 0) {
        g_changing.note(control);
        return;
    }
    control->setProperty(kToldShowing, shown);
    if (shown)
        g_lastShownTold = control;
    QAccessibleEvent event(control, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    sendOwn(&event);
}

// Watches what the toolkit does not say through its events: a control
// shown or hidden on its own (not with its window), and a window the window
// system makes active or not, which the bridge tells the reader itself.
class Watch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            if (event->spontaneous() && widget->isWindow())
                widget->setProperty(kToldActive, event->type() == QEvent::WindowActivate);
            break;
        case QEvent::Show:
            if (!widget->property(kUp).toBool())
                widget->setProperty(kUp, true);
            break;
        case QEvent::Hide:
            if (widget->property(kUp).toBool())
                widget->setProperty(kUp, false);
            break;
        case QEvent::ShowToParent:
            // Shown on a window that stays: the toolkit's word of it was
            // held back as that of a control coming up with its window.
            if (QAccessible::isActive() && !widget->isWindow() && widget->isVisible() && g_lastShownTold != widget &&
                widget->parentWidget() && widget->parentWidget()->property(kUp).toBool())
                tellShowing(widget, true);
            g_lastShownTold = nullptr;
            break;
        case QEvent::HideToParent:
            // Hidden while its window is away, after the reader was told it
            // shows: the toolkit says nothing, and the reader would find it
            // when the window is back.
            if (QAccessible::isActive() && !widget->isWindow() && widget->parentWidget() &&
                !widget->parentWidget()->isVisible() && widget->property(kToldShowing).toBool())
                tellShowing(widget, false);
            break;
        default:
            break;
        }
        return false;
    }
};

void watch()
{
    static Watch* watching = nullptr;
    if (!watching && qApp) {
        watching = new Watch(qApp);
        qApp->installEventFilter(watching);
    }
}

bool showingReaches(QWidget* control, bool shown)
{
    if (control->isWindow())
        return true;
    if (const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        iface && iface->role() == QAccessible::Notification)
        return true;  // a notice is heard by showing itself
    const QVariant told = control->property(kToldShowing);
    if (shown) {
        // Coming up with its window, it is as the reader knew it, unless
        // the reader was told it had gone. Shown on its own, it is told at
        // its ShowToParent.
        if (!told.isValid() || told.toBool())
            return false;
        control->setProperty(kToldShowing, true);
        g_lastShownTold = control;
        return true;
    }
    // Going with its window: the window's going says it.
    const QWidget* parent = control->parentWidget();
    if (!parent || !parent->isVisible())
        return false;
    if (g_changing.depth > 0) {
        g_changing.note(control);
        return false;
    }
    control->setProperty(kToldShowing, false);
    return true;
}

bool activeStateReaches(QAccessibleStateChangeEvent* event)
{
    auto* window = qobject_cast<QWidget*>(event->object());
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!window || !window->isWindow() || !iface)
        return true;
    const bool active = iface->state().active;
    const QVariant told = window->property(kToldActive);
    if (told.isValid() && told.toBool() == active)
        return false;
    window->setProperty(kToldActive, active);
    return true;
}

// The item of a menu or a menu bar that the keys are on, as a child of it;
// -1 when none.
int highlightedItem(QWidget* menu)
{
    if (auto* bar = qobject_cast<QMenuBar*>(menu))
        return bar->activeAction() ? int(bar->actions().indexOf(bar->activeAction())) : -1;
    if (auto* popup = qobject_cast<QMenu*>(menu))
        return popup->activeAction() ? int(popup->actions().indexOf(popup->activeAction())) : -1;
    return -1;
}

// Says what stands for `control`, which has the keys, in its place: the
// item a menu or menu bar is on, the current row of a list or tree, the
// control inside it that the reader is to be on (an option group's chosen
// button). False when the control stands for itself.
bool sayStandIn(QWidget* control)
{
    int child = highlightedItem(control);
    if (child < 0 && (qobject_cast<QListView*>(control) || qobject_cast<QTreeView*>(control))) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        if (QAccessibleInterface* current = iface ? iface->focusChild() : nullptr; current && current != iface)
            child = iface->indexOfChild(current);
    }
    if (child >= 0) {
        QAccessibleEvent focused(control, QAccessible::Focus);
        focused.setChild(child);
        QAccessible::updateAccessibility(&focused);
        return true;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QAccessibleInterface* inside = iface ? iface->focusChild() : nullptr;
    auto* standIn = inside ? qobject_cast<QWidget*>(inside->object()) : nullptr;
    if (!standIn || standIn == control)
        return false;
    QAccessibleEvent focused(standIn, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
    return true;
}

// Whether `control` is what stands for the control with the keys.
bool standsFor(const QWidget* control, QWidget* focus)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
    QAccessibleInterface* inside = iface ? iface->focusChild() : nullptr;
    return inside && inside->object() == control;
}

bool focusReaches(QAccessibleEvent* event)
{
    auto* control = qobject_cast<QWidget*>(event->object());
    if (!control)
        return true;
    if (g_changing.depth > 0 && control->window() == g_changing.window) {
        // The keys pass through controls as the forms come and go; where
        // they end is said once it is over. A box that comes up meanwhile
        // (a message) is heard as ever.
        g_changing.focusHeld = true;
        return false;
    }
    const bool menu = qobject_cast<QMenu*>(control) || qobject_cast<QMenuBar*>(control);
    // While a popup holds the keys, the reader stays in it (the menus
    // move between each other through the bar).
    if (QWidget* popup = QApplication::activePopupWidget();
        popup && !menu && control != popup && !popup->isAncestorOf(control))
        return false;
    if (event->child() >= 0)
        return true;  // an item, row or cell said by its owner
    if (!control->isVisible())
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (menu && control != focus))
        return !sayStandIn(control);
    if (control != focus)
        return standsFor(control, focus);
    return !sayStandIn(control);
}

bool selectionReaches(QAccessibleTextSelectionEvent* event)
{
    QObject* box = event->object();
    if (!box || box == QApplication::focusWidget() || !(qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box)))
        return true;
    // A box the keys have left loses its selection: nothing to hear.
    return event->selectionStart() >= 0 && event->selectionStart() != event->selectionEnd();
}

// Whether `object` is a control of a window never shown yet (one being
// built): no reader has met it, nothing of it is news. The window itself
// is met as it comes up, named as it is then.
bool neverShown(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && !widget->isWindow() && !widget->window()->testAttribute(Qt::WA_WState_Created);
}

void gate(QAccessibleEvent* event)
{
    if (!reachesScreenReader(event))
        return;
    // On to the bridge, the way the toolkit sends events with no handler.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(gate);
}

}  // namespace

WindowsChanging::WindowsChanging()
{
    if (g_changing.depth++ == 0) {
        g_changing.focusBefore = QApplication::focusWidget();
        g_changing.window = g_changing.focusBefore ? g_changing.focusBefore->window() : QApplication::activeWindow();
        g_changing.focusHeld = false;
        g_changing.shown.clear();
    }
}

WindowsChanging::~WindowsChanging()
{
    if (--g_changing.depth > 0)
        return;
    const auto shown = std::move(g_changing.shown);
    g_changing.shown.clear();
    if (!QAccessible::isActive())
        return;
    // Each as it ends up, where that is not what the reader was told (or
    // where it was never told).
    for (const QPointer<QWidget>& control : shown) {
        if (!control)
            continue;
        const QVariant told = control->property(kToldShowing);
        if (!told.isValid() || told.toBool() != control->isVisible())
            tellShowing(control, control->isVisible());
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible() || (!g_changing.focusHeld && focus == g_changing.focusBefore))
        return;
    QAccessibleEvent focused(focus, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

void gateScreenReaderEvents()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    watch();
    if (const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(gate))
        QAccessible::installUpdateHandler(before);
}

bool reachesScreenReader(QAccessibleEvent* event)
{
    watch();
    if (g_sendingOwn || !event)
        return true;
    if (neverShown(event->object()))
        return false;
    switch (event->type()) {
    case QAccessible::TableModelChanged:
        // Taken by the table's interface before the gate; the bridge says
        // nothing of it.
        return false;
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
        if (auto* control = qobject_cast<QWidget*>(event->object()))
            return showingReaches(control, event->type() == QAccessible::ObjectShow);
        return true;
    case QAccessible::StateChanged:
        if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
            return activeStateReaches(static_cast<QAccessibleStateChangeEvent*>(event));
        return true;
    case QAccessible::Focus:
        return focusReaches(event);
    case QAccessible::TextSelectionChanged:
        return selectionReaches(static_cast<QAccessibleTextSelectionEvent*>(event));
    default:
        return true;
    }
}

}  // namespace kalto::ui
