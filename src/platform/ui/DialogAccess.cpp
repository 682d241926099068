/*
 * Installs an accessibility factory that gives dialog button rows their own interface, with a
 * focused state worked out afresh. For other objects the factory returns null, which lets Qt go on
 * to its other factories.
 */
#include "platform/ui/DialogAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialogButtonBox>

namespace kalto::ui {

namespace {

class ButtonRow : public QAccessibleWidget {
public:
    explicit ButtonRow(QDialogButtonBox* row) : QAccessibleWidget(row, QAccessible::Grouping) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // hasFocus() would follow a focus proxy to the button; focusWidget() names the one widget
        // that really has the keys.
        s.focused = QApplication::focusWidget() == widget();
        return s;
    }
};

QAccessibleInterface* makeDialogParts(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<QDialogButtonBox*>(object))
        return new ButtonRow(row);
    return nullptr;
}

}  // namespace

void exposeDialogPartsToAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(makeDialogParts);
}

}  // namespace kalto::ui
