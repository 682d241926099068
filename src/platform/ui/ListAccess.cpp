#include "platform/ui/ListAccess.h"

#include "platform/ui/AccessibleCells.h"
#include "platform/ui/ContextMenus.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/ListData.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace kalto::ui {

namespace {

ListPopup* popupOf(const QTableView* view)
{
    return view ? qobject_cast<ListPopup*>(view->parentWidget()) : nullptr;
}

bool isOpen(const QTableView* view)
{
    const ListPopup* popup = popupOf(view);
    return popup && popup->isVisible();
}

// The control a list belongs to, as the bus knows it: the combo itself, or
// the box a grid cell is edited in.
QWidget* openerOf(const ListPopup* popup)
{
    QWidget* owner = popup->parentWidget();
    if (!owner || qobject_cast<DataCombo*>(owner))
        return owner;
    return owner->focusProxy() ? owner->focusProxy() : owner;
}

// A list is named as the control that opened it.
QString listName(const ListPopup* popup)
{
    if (!popup)
        return {};
    if (!popup->accessibleName().isEmpty())
        return popup->accessibleName();
    for (const QWidget* w : {openerOf(popup), popup->parentWidget()})
        if (w && !w->accessibleName().isEmpty())
            return w->accessibleName();
    return {};
}

// The model columns shown, in order.
std::vector<int> shownColumns(const QTableView* view)
{
    std::vector<int> columns;
    const int count = view && view->model() ? view->model()->columnCount() : 0;
    for (int c = 0; c < count; ++c)
        if (!view->isColumnHidden(c))
            columns.push_back(c);
    return columns;
}

bool captionsShown(const QTableView* view)
{
    return !view->horizontalHeader()->isHidden();
}

int listRows(const QTableView* view)
{
    return view && view->model() ? view->model()->rowCount() : 0;
}

// The cell that stands for a row when it takes the focus: the one in the
// column the user is on, else the first column shown.
int focusColumn(const QTableView* view, const std::vector<int>& shown)
{
    const int current = view->currentIndex().column();
    for (const int c : shown)
        if (c == current)
            return c;
    return shown.empty() ? -1 : shown.front();
}

bool rowSelected(const QTableView* view, int row, const std::vector<int>& shown)
{
    const QItemSelectionModel* selection = view->selectionModel();
    return selection && !shown.empty() && selection->isSelected(view->model()->index(row, shown.front()));
}

// One cell of an open list, or (row -1) the caption over a column.
class ListCell : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    ListCell(QTableView* view, int row, int column) : m_view(view), m_row(row), m_column(column) {}

    int row() const { return m_row; }
    int column() const { return m_column; }

    bool isValid() const override
    {
        if (!m_view || !m_view->model() || m_column >= m_view->model()->columnCount() || m_view->isColumnHidden(m_column))
            return false;
        return m_row < 0 ? captionsShown(m_view) : m_row < listRows(m_view);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return m_row < 0 ? m_view->model()->headerData(m_column, Qt::Horizontal).toString()
                         : m_view->model()->index(m_row, m_column).data().toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_row < 0) {
            const QHeaderView* header = m_view->horizontalHeader();
            const QRect r(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        const QRect r = m_view->visualRect(m_view->model()->index(m_row, m_column));
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid() || !isOpen(m_view)) {
            s.invisible = true;
            return s;
        }
        if (m_row < 0)
            return s;
        const QRect shownRect = m_view->visualRect(m_view->model()->index(m_row, m_column));
        if (!m_view->viewport()->rect().intersects(shownRect)) {
            s.invisible = true;
            s.offscreen = true;
        }
        s.selectable = true;
        s.focusable = true;
        const std::vector<int> shown = shownColumns(m_view);
        s.selected = rowSelected(m_view, m_row, shown);
        s.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row && focusColumn(m_view, shown) == m_column;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (m_row < 0)
            return nullptr;
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The cell in its table.
    bool isSelected() const override { return isValid() && rowSelected(m_view, m_row, shownColumns(m_view)); }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override
    {
        const std::vector<int> shown = shownColumns(m_view);
        const auto at = std::find(shown.begin(), shown.end(), m_column);
        return at == shown.end() ? -1 : int(at - shown.begin());
    }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Press picks the row, as a click on it does; focus makes it the
    // current row, as the arrow keys do.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (!isValid() || !isOpen(m_view))
            return;
        if (name == pressAction())
            popupOf(m_view)->pick(m_row);
        else if (name == setFocusAction())
            m_view->setCurrentIndex(m_view->model()->index(m_row, m_column));
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList{};
    }

private:
    QPointer<QTableView> m_view;
    int m_row;
    int m_column;  // of the model
};

// The table of an open list. Its children are the captions (when the list
// shows them), then the cells row by row, of the columns shown.
class ListTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListTable(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}

    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    // The cell of a model row and column, made once and kept while the
    // table is.
    QAccessibleInterface* cell(int row, int column) const
    {
        return m_cells.at(row, column, [&] { return new ListCell(view(), row, column); });
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return listName(popupOf(view()));
        return QAccessibleWidget::text(t);
    }

    int childCount() const override
    {
        const int columns = int(shownColumns(view()).size());
        return (listRows(view()) + (captionsShown(view()) ? 1 : 0)) * columns;
    }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<int> shown = shownColumns(view());
        if (index < 0 || shown.empty() || index >= childCount())
            return nullptr;
        const int row = index / int(shown.size()) - (captionsShown(view()) ? 1 : 0);
        return cell(row, shown[size_t(index) % shown.size()]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* c = dynamic_cast<const ListCell*>(child);
        if (!c || !c->isValid() || c->parent() != this)
            return -1;
        const std::vector<int> shown = shownColumns(view());
        const auto at = std::find(shown.begin(), shown.end(), c->column());
        if (at == shown.end())
            return -1;
        const int line = c->row() + (captionsShown(view()) ? 1 : 0);
        return line * int(shown.size()) + int(at - shown.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        const QHeaderView* header = view()->horizontalHeader();
        if (captionsShown(view())) {
            const QPoint at = header->viewport()->mapFromGlobal(global);
            if (header->viewport()->rect().contains(at)) {
                const int column = header->logicalIndexAt(at.x());
                return column < 0 ? nullptr : cell(-1, column);
            }
        }
        const QPoint at = view()->viewport()->mapFromGlobal(global);
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        const int column = focusColumn(view(), shownColumns(view()));
        return column < 0 ? nullptr : cell(current.row(), column);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The table, in the columns shown.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const std::vector<int> shown = shownColumns(view());
        if (row < 0 || row >= listRows(view()) || column < 0 || column >= int(shown.size()))
            return nullptr;
        return cell(row, shown[size_t(column)]);
    }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows())
            for (int c = 0; c < columnCount(); ++c)
                cells << cellAt(row, c);
        return cells;
    }
    QString columnDescription(int column) const override
    {
        const std::vector<int> shown = shownColumns(view());
        return column >= 0 && column < int(shown.size())
            ? view()->model()->headerData(shown[size_t(column)], Qt::Horizontal).toString()
            : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return int(shownColumns(view()).size()); }
    int rowCount() const override { return listRows(view()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const std::vector<int> shown = shownColumns(view());
        if (!view()->selectionModel() || shown.empty())
            return rows;
        for (const QModelIndex& index : view()->selectionModel()->selectedIndexes())
            if (index.column() == shown.front() && !rows.contains(index.row()))
                rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return rowSelected(view(), row, shownColumns(view())); }
    // Selecting a row makes it the current row, as the arrow keys do; it
    // picks nothing.
    bool selectRow(int row) override
    {
        const std::vector<int> shown = shownColumns(view());
        if (row < 0 || row >= listRows(view()) || shown.empty())
            return false;
        view()->setCurrentIndex(view()->model()->index(row, focusColumn(view(), shown)));
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        if (row < 0 || row >= listRows(view()) || !view()->selectionModel())
            return false;
        view()->selectionModel()->select(view()->model()->index(row, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // The cells read the list as it is now; a list refilled leaves the cells
    // of its rows that are gone, which go with it.
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
            m_cells.forget();
    }

private:
    mutable AccessibleCells<ListCell> m_cells;
};

QList<QAccessibleInterface*> ListCell::columnHeaderCells() const
{
    if (!isValid() || !captionsShown(m_view))
        return {};
    auto* table = dynamic_cast<ListTable*>(parent());
    return table ? QList<QAccessibleInterface*>{table->cell(-1, m_column)} : QList<QAccessibleInterface*>{};
}

// The popup window of an open list, named as the control that opened it.
class ListWindow : public QAccessibleWidget {
public:
    explicit ListWindow(ListPopup* popup) : QAccessibleWidget(popup, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return listName(static_cast<ListPopup*>(widget()));
        return QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match.testFlag(QAccessible::Controller))
            if (QWidget* opener = openerOf(static_cast<ListPopup*>(widget())))
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(opener))
                    found.append({iface, QAccessible::Controller});
        return found;
    }
};

// The data combo: a combo box whose value is its text.
class ComboBox : public QAccessibleWidget {
public:
    explicit ComboBox(DataCombo* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    DataCombo* combo() const { return static_cast<DataCombo*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->isDroppedDown();
        s.collapsed = !s.expanded;
        s.editable = !combo()->lineEdit()->isReadOnly();
        return s;
    }
    QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!combo()->isEnabled())
            return;
        if (combo()->isDroppedDown())
            combo()->closeUp();
        else
            combo()->dropDown();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == showMenuAction())
            return {QStringLiteral("F4")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match.testFlag(QAccessible::Controlled) && combo()->isDroppedDown())
            if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo()->popup()))
                found.append({list, QAccessible::Controlled});
        return found;
    }
};

QAccessibleInterface* makeListParts(const QString&, QObject* object)
{
    if (auto* popup = qobject_cast<ListPopup*>(object))
        return new ListWindow(popup);
    if (auto* combo = qobject_cast<DataCombo*>(object))
        return new ComboBox(combo);
    // The list's table is the one table of its popup.
    if (auto* view = qobject_cast<QTableView*>(object); view && popupOf(view))
        return new ListTable(view);
    return nullptr;
}

}  // namespace

void exposeListsToAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(makeListParts);
    // An open list is one of the application's windows.
    exposeContextMenus();
}

void announceListRow(QTableView* view, QAccessible::Event event, int row)
{
    if (!QAccessible::isActive() || !isOpen(view) || row < 0 || row >= listRows(view))
        return;
    auto* table = dynamic_cast<ListTable*>(QAccessible::queryAccessibleInterface(view));
    if (!table)
        return;
    const int column = focusColumn(view, shownColumns(view));
    if (column < 0)
        return;
    const int child = table->indexOfChild(table->cell(row, column));
    if (child < 0)
        return;
    QAccessibleEvent announced(view, event);
    announced.setChild(child);
    QAccessible::updateAccessibility(&announced);
}

}  // namespace kalto::ui
