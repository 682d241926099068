#pragma once

// The cells of a table on the accessibility bus, each made once per row and
// column and kept while the table is: a screen reader holds a cell by its
// id, and a cell made anew at each question would be a new object to it.

#include <QAccessible>

#include <map>
#include <utility>

namespace kalto::ui {

template <class Cell>
class AccessibleCells {
public:
    AccessibleCells() = default;
    AccessibleCells(const AccessibleCells&) = delete;
    AccessibleCells& operator=(const AccessibleCells&) = delete;
    ~AccessibleCells() { forget(); }

    // The cell of `row` and `column`, made by `make` when there is none yet.
    template <class Make>
    Cell* at(int row, int column, Make&& make)
    {
        const auto key = std::make_pair(row, column);
        if (const auto found = m_ids.find(key); found != m_ids.end())
            if (QAccessibleInterface* iface = QAccessible::accessibleInterface(found->second))
                return static_cast<Cell*>(iface);
        Cell* made = make();
        m_ids[key] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    // A model reset leaves cells of rows and columns that may be gone.
    void forget()
    {
        const auto ids = std::move(m_ids);
        m_ids.clear();
        for (const auto& [key, id] : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    std::map<std::pair<int, int>, QAccessible::Id> m_ids;
};

}  // namespace kalto::ui
