#include "platform/ui/AccessibleCells.h"
#include "platform/ui/DataGridParts.h"
#include "platform/ui/Notice.h"
#include "platform/ui/TextAccess.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QWindow>

#include <vector>

namespace kalto::ui {

// --- Spoken texts -------------------------------------------------------------------

QString GridColumn::spokenCaption() const
{
    const QString own = captionText(m_caption).simplified();
    const QString group =
        m_group >= 0 && m_group < m_grid->groupCount() ? captionText(m_grid->groupCaption(m_group)).simplified() : QString();
    // A column captioned as its group, or by the start of its group's
    // caption ("Attr" under "Attributes"), is named by the group alone.
    if (own.isEmpty() || sameName(own, group) || (own.size() > 2 && group.startsWith(own, Qt::CaseInsensitive)))
        return group.isEmpty() ? own : group;
    if (group.isEmpty())
        return own;
    // "Hor/" over "Layer", "Stand" over "/Fallen" read as one word.
    return group.endsWith(u'/') || own.startsWith(u'/') ? group + own : group + u' ' + own;
}

QString DataGrid::spokenRow(int row) const
{
    return pastRows(row) ? QStringLiteral("new row") : QStringLiteral("row %1").arg(row + 1);
}

QString DataGrid::spokenCell(int row, int col) const
{
    const GridColumn* c = column(col);
    if (!c)
        return {};
    QStringList parts{c->spokenCaption()};
    if (c->style() != ColumnStyle::CheckBox) {
        QString value = c->m_spoken && !pastRows(row) ? c->m_spoken(row).simplified() : QString();
        if (value.isEmpty())
            value = displayText(row, col).simplified();
        parts << (value.isEmpty() ? QStringLiteral("blank") : value);
    }
    parts << spokenRow(row);
    return parts.join(QStringLiteral(", "));
}

// --- The table and its cells -------------------------------------------------------

namespace {

QHeaderView* captionsOf(const QTableView* view)
{
    return view->horizontalHeader();
}

bool captionsShown(const QTableView* view)
{
    return !captionsOf(view)->isHidden();
}

}  // namespace

// A cell of the grid, or (row -1) the caption over a column. It reads the
// grid as it is now, so one made once stays right while the rows change.
class DataGrid::AccessibleCell : public QAccessibleInterface,
                                 public QAccessibleTableCellInterface,
                                 public QAccessibleActionInterface {
public:
    AccessibleCell(DataGrid* grid, int row, int col) : m_grid(grid), m_row(row), m_col(col) {}

    int row() const { return m_row; }
    int col() const { return m_col; }

    bool isValid() const override
    {
        if (!m_grid || !m_grid->m_view || m_col >= m_grid->columnCount() || m_grid->m_view->isColumnHidden(m_col))
            return false;
        return m_row < 0 ? captionsShown(m_grid->m_view) : m_row < m_grid->modelRows();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_grid && m_grid->window() ? m_grid->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_grid && m_grid->m_view ? QAccessible::queryAccessibleInterface(m_grid->m_view) : nullptr;
    }
    // While a value is typed in the cell, the box it is typed in.
    QAccessibleInterface* editor() const
    {
        return isValid() && m_row >= 0 && m_grid->m_editor && m_grid->m_row == m_row && m_grid->m_col == m_col
                   ? QAccessible::queryAccessibleInterface(m_grid->m_editor->lineEdit())
                   : nullptr;
    }
    QAccessibleInterface* child(int index) const override { return index == 0 ? editor() : nullptr; }
    int childCount() const override { return editor() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child == editor() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (m_row < 0)
            return t == QAccessible::Name ? m_grid->column(m_col)->spokenCaption() : QString();
        switch (t) {
        case QAccessible::Name:
            return m_grid->spokenCell(m_row, m_col);
        case QAccessible::Value:
            return m_grid->column(m_col)->style() == ColumnStyle::CheckBox ? QString()
                                                                           : m_grid->displayText(m_row, m_col);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QTableView* view = m_grid->m_view;
        if (m_row < 0) {
            const QHeaderView* header = captionsOf(view);
            const QRect r(header->sectionViewportPosition(m_col), 0, header->sectionSize(m_col), header->height());
            return QRect(header->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        const QRect r = m_grid->cellRect(m_row, m_col);
        return QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invisible = true;
            return s;
        }
        const QTableView* view = m_grid->m_view;
        if (!view->isVisible() || blankBeforeKeys())
            s.invisible = true;
        if (m_row < 0)
            return s;
        if (!view->viewport()->rect().intersects(m_grid->cellRect(m_row, m_col)))
            s.offscreen = true;
        s.focusable = true;
        s.selectable = true;
        s.selected = m_grid->m_selected.contains(m_row);
        s.focused = view->hasFocus() && m_grid->m_row == m_row && m_grid->m_col == m_col;
        s.readOnly = !m_grid->cellEditable(m_row, m_col);
        // A tick is the model's to tell, as the view paints it.
        const QModelIndex index = m_grid->m_model->index(m_row, m_col);
        if (index.flags() & Qt::ItemIsUserCheckable) {
            s.checkable = true;
            s.checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return s;
    }

    // A blank cell of the new-row line before the cell with the keys. A
    // reader entering a row reads the row's cells shown from the first on;
    // on the new-row line those hold nothing, and a read beginning with
    // them names a cell the keys are not in (what is typed for the blank
    // read-only cell heard first goes into the next). So they are not shown
    // to the reader while the keys are further along the line; reached,
    // each is said.
    bool blankBeforeKeys() const
    {
        return m_row >= m_grid->rows() && m_row == m_grid->m_row && m_col < m_grid->m_col &&
               m_grid->displayText(m_row, m_col).isEmpty();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (m_row >= 0 && type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (m_row >= 0 && type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // A check cell toggles, as Space on it does. A screen reader says the
    // tick of a cell that has this action, by the name the bus gives it
    // ("toggle", where Qt's own name is capitalised).
    static QString toggle() { return QStringLiteral("toggle"); }
    bool checkCell() const { return isValid() && m_row >= 0 && m_grid->column(m_col)->style() == ColumnStyle::CheckBox; }
    QStringList actionNames() const override { return checkCell() ? QStringList{toggle()} : QStringList(); }
    void doAction(const QString& name) override
    {
        if (name.compare(toggle(), Qt::CaseInsensitive) == 0 && checkCell() && m_grid->moveTo(m_row, m_col))
            m_grid->toggleCheck(m_col);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == toggle() && checkCell() ? QStringList{QStringLiteral("Space")} : QStringList();
    }
    QString localizedActionName(const QString& name) const override { return name == toggle() ? QStringLiteral("Toggle") : name; }
    QString localizedActionDescription(const QString& name) const override
    {
        return name == toggle() ? QStringLiteral("Ticks the cell or clears its tick") : QString();
    }

    // The cell in its table: the columns shown, in their order.
    bool isSelected() const override { return isValid() && m_row >= 0 && m_grid->m_selected.contains(m_row); }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<DataGrid> m_grid;
    int m_row;
    int m_col;  // of the grid
};

// --- The box a cell is edited in ------------------------------------------------------

// The box is a text inside its cell, named as the cell (its value being
// what is typed so far), its text the box's. A screen reader that follows
// the focus from a cell into its box and on to the next cell of the row so
// stays in the row, and says the cell alone rather than the whole row
// again; and the box is no cell whose whole row is read when the keys come
// back to it after a refusal's message: the refused cell is what is said.
class DataGrid::AccessibleEditor : public QAccessibleWidget, public LineEditText {
public:
    AccessibleEditor(QLineEdit* box, DataGrid* grid)
        : QAccessibleWidget(box, QAccessible::EditableText), LineEditText(box), m_grid(grid)
    {
    }

    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }
    // The cell edited: the grid's current cell while the box is open.
    bool open() const { return m_grid && m_grid->m_editor && m_grid->m_editor->lineEdit() == box(); }

    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    using LineEditText::text;
    QString text(QAccessible::Text t) const override
    {
        if (!open())
            return QAccessibleWidget::text(t);
        switch (t) {
        case QAccessible::Name:
            return m_grid->spokenCell(m_grid->m_row, m_grid->m_col);
        case QAccessible::Value:
            return box()->text();
        default:
            return {};
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.selectableText = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return textHeldBack(box()) ? nullptr : static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

private:
    QPointer<DataGrid> m_grid;
};

// The grid's table: its children are the captions of the columns shown (when
// the header is shown), then the cells row by row, the new-row line last.
class DataGrid::AccessibleTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    AccessibleTable(QTableView* view, DataGrid* grid) : QAccessibleWidget(view, QAccessible::Table), m_grid(grid) {}

    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    std::vector<int> shownColumns() const
    {
        std::vector<int> shown;
        if (!m_grid || !m_grid->m_view)
            return shown;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (!m_grid->m_view->isColumnHidden(c))
                shown.push_back(c);
        return shown;
    }
    // A reader is told the grid's whole count, as a sighted user sees it by
    // the scroll bar once every key is read: the keys left are read first.
    int rows() const
    {
        if (!m_grid || !m_grid->m_view) return 0;
        if (m_grid->keysPending()) m_grid->readAllKeys();
        return m_grid->modelRows();
    }
    int captionLines() const { return captionsShown(view()) ? 1 : 0; }

    // The cell of a grid row and column, made once and kept while the table is.
    AccessibleCell* cell(int row, int col) const
    {
        return m_cells.at(row, col, [&] { return new AccessibleCell(m_grid, row, col); });
    }
    // The child index of a grid row and column; -1 for a column not shown.
    int childIndex(int row, int col) const
    {
        const std::vector<int> shown = shownColumns();
        const auto at = std::find(shown.begin(), shown.end(), col);
        if (at == shown.end() || row < -1 || row >= rows() || (row < 0 && !captionLines()))
            return -1;
        return (row + captionLines()) * int(shown.size()) + int(at - shown.begin());
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_grid && !m_grid->accessibleName().isEmpty())
            return m_grid->accessibleName();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return (rows() + captionLines()) * int(shownColumns().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<int> shown = shownColumns();
        if (index < 0 || shown.empty() || index >= childCount())
            return nullptr;
        return cell(index / int(shown.size()) - captionLines(), shown[size_t(index) % shown.size()]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* c = dynamic_cast<const AccessibleCell*>(child);
        if (!c || !c->isValid() || c->parent() != this)
            return -1;
        return childIndex(c->row(), c->col());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        const QHeaderView* header = captionsOf(view());
        if (captionsShown(view())) {
            const QPoint at = header->viewport()->mapFromGlobal(global);
            if (header->viewport()->rect().contains(at)) {
                const int col = header->logicalIndexAt(at.x());
                return col < 0 ? nullptr : cell(-1, col);
            }
        }
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (!m_grid || !view()->hasFocus() || childIndex(m_grid->m_row, m_grid->m_col) < 0)
            return nullptr;
        return cell(m_grid->m_row, m_grid->m_col);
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
        const std::vector<int> shown = shownColumns();
        if (row < 0 || row >= rows() || column < 0 || column >= int(shown.size()))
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
        const std::vector<int> shown = shownColumns();
        return column >= 0 && column < int(shown.size()) ? m_grid->column(shown[size_t(column)])->spokenCaption()
                                                         : QString();
    }
    QString rowDescription(int row) const override
    {
        return row >= 0 && row < rows() ? m_grid->spokenRow(row) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return int(shownColumns().size()); }
    int rowCount() const override { return rows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> selected = m_grid ? m_grid->m_selected : QList<int>();
        std::sort(selected.begin(), selected.end());
        return selected;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return m_grid && m_grid->m_selected.contains(row); }
    // The rows are chosen with the record selectors, as the grid's own keys
    // and clicks do; a screen reader only reads them.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
            m_cells.forget();
    }

private:
    QPointer<DataGrid> m_grid;
    mutable AccessibleCells<AccessibleCell> m_cells;
};

QAccessibleInterface* DataGrid::AccessibleEditor::parent() const
{
    if (!m_grid || !m_grid->m_view)
        return nullptr;
    auto* table = dynamic_cast<AccessibleTable*>(QAccessible::queryAccessibleInterface(m_grid->m_view));
    if (table && open() && table->childIndex(m_grid->m_row, m_grid->m_col) >= 0)
        return table->cell(m_grid->m_row, m_grid->m_col);
    return table;
}

// A cell's name begins with its column's caption: a caption said for the
// cell as its header as well would be said twice at every move.
QList<QAccessibleInterface*> DataGrid::AccessibleCell::columnHeaderCells() const
{
    return {};
}

int DataGrid::AccessibleCell::columnIndex() const
{
    auto* table = dynamic_cast<AccessibleTable*>(parent());
    if (!table)
        return -1;
    const std::vector<int> shown = table->shownColumns();
    const auto at = std::find(shown.begin(), shown.end(), m_col);
    return at == shown.end() ? -1 : int(at - shown.begin());
}

// --- The notice ------------------------------------------------------------------------

// The notice on the bus: a notification named by its message.
class DataGrid::AccessibleNotice : public QAccessibleObject {
public:
    explicit AccessibleNotice(Notice* notice) : QAccessibleObject(notice), m_grid(static_cast<DataGrid*>(notice->parent())) {}

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const auto* notice = static_cast<const Notice*>(object());
        return t == QAccessible::Name && notice ? notice->text : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_grid || !m_grid->isVisible();
        return s;
    }
    QRect rect() const override
    {
        return m_grid ? QRect(m_grid->mapToGlobal(QPoint(0, 0)), m_grid->size()) : QRect();
    }

private:
    QPointer<DataGrid> m_grid;
};

// --- Announcing -------------------------------------------------------------------------

void DataGrid::viewFocused(Qt::FocusReason reason)
{
    // Tabbed into from outside: a cell the user can fill is current, the
    // first of the row going forward, the last coming back.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        const int col = reason == Qt::TabFocusReason ? firstEditableColumn(m_row) : lastEditableColumn(m_row);
        if (col != m_col && m_row < modelRows())
            moveTo(m_row, col);
    }
    // The view's own focus event follows this one and names the table: the
    // cell is said after it.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(this, [this] { announceCurrentCell(); }, Qt::QueuedConnection);
}

void DataGrid::announceCurrentCell()
{
    if (m_cellSaidHeld > 0 || !QAccessible::isActive() || !m_view || !m_view->hasFocus())
        return;
    auto* table = dynamic_cast<AccessibleTable*>(QAccessible::queryAccessibleInterface(m_view));
    const int child = table ? table->childIndex(m_row, m_col) : -1;
    if (child < 0)
        return;
    QAccessibleEvent event(m_view, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void DataGrid::announceCellValue(int col)
{
    if (!screenReaderListens() || !m_view)
        return;
    auto* table = dynamic_cast<AccessibleTable*>(QAccessible::queryAccessibleInterface(m_view));
    const int child = table ? table->childIndex(m_row, col) : -1;
    if (child < 0)
        return;
    QAccessibleEvent named(m_view, QAccessible::NameChanged);
    named.setChild(child);
    tellScreenReader(&named);
    if (const GridColumn* c = column(col); c && c->style() == ColumnStyle::CheckBox) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent ticked(m_view, changed);
        ticked.setChild(child);
        tellScreenReader(&ticked);
    }
}

void DataGrid::announceRow(int row, bool stored)
{
    m_notice->text = stored ? QStringLiteral("Row %1 stored.").arg(row + 1)
                            : (pastRows(row) ? QStringLiteral("New row") : QStringLiteral("Row %1").arg(row + 1))
            + QStringLiteral(" not stored.");
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent shown(m_notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

int DataGrid::lastEditableColumn(int row) const
{
    for (int c = nextColumn(columnCount(), -1); c >= 0; c = nextColumn(c, -1))
        if (cellEditable(row, c))
            return c;
    return std::max(0, nextColumn(columnCount(), -1));
}

// --- Exposing ----------------------------------------------------------------------------

QAccessibleInterface* DataGrid::accessibleFor(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<QTableView*>(object))
        if (auto* grid = qobject_cast<DataGrid*>(view->parentWidget()))
            return new AccessibleTable(view, grid);
    if (auto* box = qobject_cast<QLineEdit*>(object))
        if (auto* editor = dynamic_cast<Editor*>(box->parentWidget()))
            return new AccessibleEditor(box, editor->grid());
    if (auto* notice = dynamic_cast<Notice*>(object))
        return new AccessibleNotice(notice);
    return nullptr;
}

void DataGrid::exposeToAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Asked before the factory of every box, so that an editor is a cell.
    exposeTextsToAccessibility();
    QAccessible::installFactory(accessibleFor);
}

}  // namespace kalto::ui
