#include "platform/ui/ContextMenus.h"

#include "platform/ui/ListData.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

namespace kalto::ui {

namespace {

// The menus and drop-down lists up now that hang under the application
// itself.
QList<QObject*> contextMenus()
{
    QList<QObject*> menus;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (qobject_cast<ListPopup*>(window)) {
            menus << window;
            continue;
        }
        auto* menu = qobject_cast<QMenu*>(window);
        if (!menu)
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
        QAccessibleInterface* parent = iface ? iface->parent() : nullptr;
        if (parent && parent->object() == qApp)
            menus << menu;
    }
    return menus;
}

class ApplicationWithContextMenus : public QAccessibleApplication {
public:
    int childCount() const override { return int(shownWindows().size() + contextMenus().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> windows = shownWindows();
        if (index < 0)
            return nullptr;
        if (index < windows.size())
            return windows[index];
        const QList<QObject*> menus = contextMenus();
        index -= int(windows.size());
        return index < menus.size() ? QAccessible::queryAccessibleInterface(menus[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const QList<QAccessibleInterface*> windows = shownWindows();
        if (const qsizetype window = windows.indexOf(child); window >= 0)
            return int(window);
        const int menu = int(contextMenus().indexOf(child->object()));
        return menu < 0 ? -1 : int(windows.size()) + menu;
    }

private:
    // The windows on the screen: one that stays alive hidden (the project
    // manager's, the validation tool) takes no keys and is no window a
    // screen reader may offer.
    QList<QAccessibleInterface*> shownWindows() const
    {
        QList<QAccessibleInterface*> shown;
        const int windows = QAccessibleApplication::childCount();
        for (int i = 0; i < windows; ++i) {
            QAccessibleInterface* window = QAccessibleApplication::child(i);
            if (!window)
                continue;
            QObject* object = window->object();
            if (auto* widget = qobject_cast<QWidget*>(object); widget && !widget->isVisible())
                continue;
            if (auto* handle = qobject_cast<QWindow*>(object); handle && !handle->isVisible())
                continue;
            shown << window;
        }
        return shown;
    }
};

QAccessibleInterface* makeApplication(const QString&, QObject* object)
{
    return object && object == qApp ? new ApplicationWithContextMenus : nullptr;
}

// Turns Shift+F10 into the request the Menu key makes: a keyboard menu
// request to the control the key went to (the one with the focus), at the
// place the Menu key gives (its text cursor, or its middle); a control that
// offers no menu of its own passes it on to the window part above it.
class ShiftF10 : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        auto* control = static_cast<QWidget*>(watched);
        // A menu that is up takes its keys itself.
        if (QApplication::activePopupWidget() || !control->isEnabled())
            return false;
        const QPoint at = control->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at), Qt::NoModifier);
        QApplication::sendEvent(control, &request);
        return true;
    }
};

}  // namespace

void highlightFirstItem(QMenu* menu)
{
    if (!menu || !menu->isVisible() || menu->activeAction())
        return;
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
            menu->setActiveAction(item);
            return;
        }
    }
}

void openContextMenusByKeyboard()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ShiftF10(qApp));
}

void exposeContextMenus()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(makeApplication);
    // The accessibility bridge may have asked for the application already;
    // the interface it got then goes, so that the next question makes ours.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    if (application && !dynamic_cast<ApplicationWithContextMenus*>(application))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(application));
}

}  // namespace kalto::ui
