#pragma once
// Finding things as a screen reader does: from the application down the
// accessibility tree, by role and name.

#include <QAccessible>
#include <QApplication>
#include <QString>

#include <functional>
#include <vector>

namespace kalto::test {

// The first interface under `root`, depth first, that `match` accepts.
inline QAccessibleInterface* findAccessible(QAccessibleInterface* root,
                                            const std::function<bool(QAccessibleInterface*)>& match, int depth = 0)
{
    if (!root || depth > 40)
        return nullptr;
    if (match(root))
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = findAccessible(root->child(i), match, depth + 1))
            return found;
    return nullptr;
}

inline QAccessibleInterface* application()
{
    return QAccessible::queryAccessibleInterface(qApp);
}

// The first interface under `root` shown on the screen with this role and
// name.
inline QAccessibleInterface* byRoleAndName(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    return findAccessible(root, [&](QAccessibleInterface* i) {
        return i->role() == role && i->text(QAccessible::Name) == name && !i->state().invisible;
    });
}

// Every object under `root` that says it has the focus.
inline void saysFocused(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& found, int depth = 0)
{
    if (!root || depth > 40)
        return;
    if (root->state().focused)
        found.push_back(root);
    for (int i = 0; i < root->childCount(); ++i)
        saysFocused(root->child(i), found, depth + 1);
}

}  // namespace kalto::test
