#include "platform/ui/ChildWindowAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kalto::ui {

namespace {

QList<QMdiSubWindow*> shownChildWindows(const QMdiArea* area)
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* window : area->subWindowList())
        if (window->isVisible())
            shown << window;
    return shown;
}

class ClientArea : public QAccessibleWidget {
public:
    explicit ClientArea(QMdiArea* area) : QAccessibleWidget(area, QAccessible::LayeredPane) {}

    QMdiArea* area() const { return static_cast<QMdiArea*>(widget()); }

    int childCount() const override { return int(shownChildWindows(area()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QMdiSubWindow*> shown = shownChildWindows(area());
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object())
            return -1;
        return int(shownChildWindows(area()).indexOf(qobject_cast<QMdiSubWindow*>(child->object())));
    }
};

class ChildWindow : public QAccessibleWidget {
public:
    explicit ChildWindow(QMdiSubWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

    QMdiSubWindow* subWindow() const { return static_cast<QMdiSubWindow*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString title = subWindow()->windowTitle();
            return title.remove(QStringLiteral("[*]"));
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QMdiSubWindow* window = subWindow();
        s.invisible = !window->isVisible();
        s.disabled = !window->isEnabled();
        s.focusable = !window->isMaximized() && window->focusPolicy() != Qt::NoFocus;
        // Its frame itself, not a control inside it.
        s.focused = QApplication::focusWidget() == window;
        s.active = window->isVisible() && window->mdiArea() && window->mdiArea()->activeSubWindow() == window &&
                   window->isActiveWindow();
        return s;
    }
    QAccessibleInterface* parent() const override
    {
        if (QMdiArea* area = subWindow()->mdiArea())
            return QAccessible::queryAccessibleInterface(area);
        return QAccessibleWidget::parent();
    }
    int childCount() const override { return subWindow()->widget() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        QWidget* inside = subWindow()->widget();
        return index == 0 && inside ? QAccessible::queryAccessibleInterface(inside) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && subWindow()->widget() && child->object() == subWindow()->widget() ? 0 : -1;
    }
};

QAccessibleInterface* makeChildWindowParts(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<QMdiSubWindow*>(object))
        return new ChildWindow(window);
    if (auto* area = qobject_cast<QMdiArea*>(object))
        return new ClientArea(area);
    return nullptr;
}

}  // namespace

void exposeChildWindowsToAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(makeChildWindowParts);
}

}  // namespace kalto::ui
