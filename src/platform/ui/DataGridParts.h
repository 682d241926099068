#pragma once

// The grid's own pieces, shared by its source files and by nobody else: the
// bound record source, the table model, the header with column groups, the
// view, the cell painter and the cell editor.

#include "platform/ui/DataGrid.h"
#include "platform/ui/DropButton.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ListData.h"
#include "platform/ui/WindowRules.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <climits>

namespace kalto::ui {

namespace gridparts {

// Rows read from the database at a time.
constexpr int kBlock = 64;
// Bound rows read before those out of sight are let go again.
constexpr size_t kRowsHeld = 4096;
// How long after binding the keys left are read ahead: the first screen is
// painted first.
constexpr int kReadAheadDelayMs = 30;
inline const QString kRowidAlias = QStringLiteral("__rowid");

inline bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isTrue(const QVariant& v);

}  // namespace gridparts

using gridparts::isTrue;
using gridparts::kBlock;
using gridparts::kRowsHeld;
using gridparts::kReadAheadDelayMs;
using gridparts::kRowidAlias;
using gridparts::sameName;

// --- Record source --------------------------------------------------------------

struct DataGrid::Bound {
    RecordSource source;
    QString sql;  // the statement run
    QStringList names;
    QStringList originTable;
    QStringList originColumn;
    std::vector<bool> writable;
    std::vector<bool> helper;  // columns the grid added for itself
    int keyIndex = -1;
    QString baseTable;  // as spelled in the database
    QString baseKey;    // the key as named in the base table, or "rowid"
    bool readOnly = true;
    std::vector<QVariantList> materialized;  // read-only sources: every row
    // The statement that reads a block of rows by their keys (see fetch),
    // and whether its keys come before the source's parameters.
    QString fetchSql;
    bool keysLead = false;
    // A walk's one pass through the statement (see readFromPass): the
    // statement run in its order, and the grid's row its next row is
    // matched to; given up for good once a row is not the grid's next.
    db::Database::Stmt pass;
    int passRow = 0;
    bool passGivenUp = false;
    // The keys left to read: where they begin, and how many the next read takes.
    bool keysDone = true;
    std::optional<qint64> keysNext;
    int nextSlice = 0;
};

// --- Model ------------------------------------------------------------------------

class DataGrid::Model : public QAbstractTableModel {
public:
    explicit Model(DataGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_grid->modelRows(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_grid->columnCount(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row();
        const int col = index.column();
        const GridColumn* c = m_grid->column(col);
        if (!c)
            return {};
        const bool selected = m_grid->m_selected.contains(row);
        switch (role) {
        case Qt::DisplayRole:
            return c->style() == ColumnStyle::CheckBox ? QVariant() : QVariant(m_grid->displayText(row, col));
        case Qt::CheckStateRole:
            if (c->style() != ColumnStyle::CheckBox)
                return {};
            return isTrue(m_grid->valueAt(row, col)) ? Qt::Checked : Qt::Unchecked;
        case Qt::AccessibleTextRole:
            // A check cell shows no text: a screen reader names it by its
            // column, and hears its tick from the check state.
            return c->style() == ColumnStyle::CheckBox ? QVariant(c->caption()) : QVariant();
        case Qt::BackgroundRole:
            if (selected)
                return m_grid->palette().brush(QPalette::Highlight);
            if (const QColor cell = c->cellBackColor(row); cell.isValid())
                return QBrush(cell);
            if (c->backColor().isValid())
                return QBrush(c->backColor());
            return {};
        case Qt::ForegroundRole:
            if (selected)
                return m_grid->palette().brush(QPalette::HighlightedText);
            return {};
        case Qt::TextAlignmentRole:
            if (c->style() == ColumnStyle::CheckBox || c->style() == ColumnStyle::Button)
                return int(Qt::AlignCenter);
            if (isNumber(m_grid->valueAt(row, col)))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal) {
            const GridColumn* c = m_grid->column(section);
            return c ? c->caption() : QString();
        }
        if (section >= m_grid->heldRows())
            return m_grid->m_edit.active && m_grid->m_edit.isNew && section == m_grid->m_row
                ? QStringLiteral("\u270E")
                : QStringLiteral("*");
        if (section == m_grid->m_row)
            return m_grid->dataChanged() ? QStringLiteral("\u270E") : QStringLiteral("\u25B6");
        return QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const GridColumn* c = m_grid->column(index.column());
        // Checkable for the accessibility layer's state alone: the grid's own
        // click handling ticks the cell (see CellDelegate::editorEvent).
        if (c && c->style() == ColumnStyle::CheckBox)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void rowChanged(int row)
    {
        if (row < 0 || row >= rowCount({}) || columnCount({}) == 0)
            return;
        emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    void allChanged()
    {
        const int rows = rowCount({});
        if (rows == 0 || columnCount({}) == 0)
            return;
        emit dataChanged(index(0, 0), index(rows - 1, columnCount({}) - 1));
        emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    }
    void beginInsert(int row) { beginInsertRows({}, row, row); }
    void beginInsertRange(int first, int last) { beginInsertRows({}, first, last); }
    void endInsert() { endInsertRows(); }

private:
    DataGrid* m_grid;
};

// --- Header with column groups ----------------------------------------------

class DataGrid::Header : public QHeaderView {
public:
    explicit Header(DataGrid* grid) : QHeaderView(Qt::Horizontal), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
        connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
    }

    bool twoLevel() const { return m_grid->groupCount() > 0; }

    // Captions wrap onto this many lines in narrow columns.
    void setCaptionLines(int lines)
    {
        m_captionLines = std::max(lines, 1);
        setDefaultAlignment(m_captionLines > 1 ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap) : Qt::Alignment(Qt::AlignCenter));
    }

    // The height of the group captions' band over the column captions.
    int groupBand() const { return fontMetrics().height() + 6; }

    // The height is the captions' lines; the width the widest column. Not
    // the base class's hint, which lays out every caption's text to find
    // both and costs a wide grid more than reading its rows.
    QSize sizeHint() const override
    {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            if (!isSectionHidden(i))
                widest = std::max(widest, sectionSize(i));
        QSize s(widest, 0);
        const int line = groupBand();
        const int captions = line + (m_captionLines - 1) * fontMetrics().lineSpacing();
        s.setHeight(twoLevel() ? line + captions : captions);
        return s;
    }

    // The span of a group's visible columns, in header coordinates.
    QRect groupRect(int group) const
    {
        int left = INT_MAX;
        int right = INT_MIN;
        for (int i = 0; i < m_grid->columnCount(); ++i) {
            if (isSectionHidden(i) || m_grid->column(i)->group() != group)
                continue;
            const int x = sectionViewportPosition(i);
            left = std::min(left, x);
            right = std::max(right, x + sectionSize(i));
        }
        if (left == INT_MAX)
            return {};
        return QRect(left, 0, right - left, groupBand());
    }

    bool pressedOnGroup(int logical) const
    {
        const GridColumn* c = m_grid->column(logical);
        return twoLevel() && c && c->group() >= 0 && m_pressY >= 0 && m_pressY < groupBand();
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        const GridColumn* c = m_grid->column(logical);
        if (!twoLevel() || !c || c->group() < 0) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const int half = groupBand();
        const QRect top(rect.left(), rect.top(), rect.width(), half);
        const QRect bottom(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
        QHeaderView::paintSection(painter, bottom, logical);
        // Each section paints its slice of the group's box, so the caption
        // stands centred over the whole group.
        const QRect span = groupRect(c->group());
        painter->save();
        painter->setClipRect(top);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(span.left(), top.top(), span.width(), top.height());
        opt.text = m_grid->groupCaption(c->group());
        opt.textAlignment = Qt::AlignCenter;
        opt.section = logical;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressY = int(event->position().y());
        QHeaderView::mousePressEvent(event);
    }

private:
    DataGrid* m_grid;
    int m_pressY = -1;
    int m_captionLines = 1;
};

// --- View ---------------------------------------------------------------------

// The table view; keys and clicks go to the grid, which decides what moves.
class DataGrid::View : public QTableView {
public:
    explicit View(DataGrid* grid) : QTableView(exposed(grid)), m_grid(grid) {}

protected:
    // Rows past those whose keys were read are read as they come into view:
    // scrolled to, or room below the last row read once the view is laid
    // out (in a later pass, when the view has its rows and size).
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        if (!m_grid->keysPending() || m_fillDue)
            return;
        m_grid->resumeReadAhead(kReadAheadDelayMs);
        m_fillDue = true;
        QTimer::singleShot(0, this, [this] {
            m_fillDue = false;
            m_grid->readRowsInView();
        });
    }
    void verticalScrollbarValueChanged(int value) override
    {
        QTableView::verticalScrollbarValueChanged(value);
        m_grid->readRowsInView();
    }
    void keyPressEvent(QKeyEvent* event) override { m_grid->userKey(event, false); }
    void focusInEvent(QFocusEvent* event) override
    {
        QTableView::focusInEvent(event);
        m_grid->viewFocused(event->reason());
    }
    // The grid's table names its cells in its own terms (the columns shown):
    // the view's own announcements, counted in the model's, are left out.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QAbstractItemView::currentChanged(current, previous);
        if (hasFocus() && current.isValid())
            m_grid->announceCurrentCell();
    }
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        QAbstractItemView::selectionChanged(selected, deselected);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            m_grid->cellClicked(index.row(), index.column(), false);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid())
            m_grid->cellClicked(index.row(), index.column(), true);
    }
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
    bool focusNextPrevChild(bool next) override
    {
        // Tab moves between cells (the grid's key handling); leaving the grid
        // by Tab happens there too.
        Q_UNUSED(next);
        return false;
    }

private:
    static DataGrid* exposed(DataGrid* grid)
    {
        DataGrid::exposeToAccessibility();
        return grid;
    }
    bool m_fillDue = false;
    DataGrid* m_grid;
};

// Paints button and check box cells.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The grid ticks a check cell itself; the item view's own toggling of
    // checkable cells would take the mouse from it.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const GridColumn* c = m_grid->column(index.column());
        if (!c || (c->style() != ColumnStyle::Button && c->style() != ColumnStyle::CheckBox)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, background.value<QBrush>());
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        if (c->style() == ColumnStyle::Button) {
            QStyleOptionButton button;
            button.rect = option.rect.adjusted(1, 1, -1, -1);
            button.text = index.data(Qt::DisplayRole).toString();
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            button.fontMetrics = option.fontMetrics;
            style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        } else {
            QStyleOptionButton box;
            const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
            box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
            box.state = QStyle::State_Enabled
                | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }

private:
    DataGrid* m_grid;
};

// --- Notice ---------------------------------------------------------------------

// What the grid says of a row stored or refused: a notification that shows
// itself anew with each message, as a screen reader speaks a notification
// when it appears (see DataGridAccess.cpp).
class DataGrid::Notice : public QObject {
public:
    explicit Notice(DataGrid* grid) : QObject(grid) { setObjectName(QStringLiteral("notice")); }
    QString text;
};

// --- Cell editor ----------------------------------------------------------------

class DataGrid::Editor : public QWidget {
public:
    Editor(DataGrid* grid, QWidget* parent, DropDown* dropDown)
        : QWidget(parent), m_grid(grid), m_dropDown(dropDown), m_edit(new QLineEdit(this))
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_edit);
        m_edit->setFrame(false);
        m_edit->setContextMenuPolicy(Qt::NoContextMenu);
        m_edit->installEventFilter(this);
        setFocusProxy(m_edit);
        if (dropDown) {
            m_button = new QToolButton(this);
            styleDropButton(m_button);
            m_button->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(m_button);
            m_popup = new ListPopup(this);
            // A row picked by the keys is in the box before the list closes
            // and gives the box the focus back, so that the box is said with
            // the pick (the list sees the key after this).
            m_popup->view()->installEventFilter(this);
            connect(m_button, &QToolButton::clicked, this, [this] { showList(); });
            connect(m_popup, &ListPopup::picked, this, [this](int row) {
                if (!m_dropDown)
                    return;
                m_dropDown->setRow(row);
                m_edit->setText(m_dropDown->list().value(row));
                m_dropDown->setPickedRow(row);
                m_edit->setFocus(Qt::PopupFocusReason);
            });
            // A text typed is no longer the row picked.
            dropDown->setPickedRow(-1);
            connect(m_edit, &QLineEdit::textEdited, this, [this] {
                if (m_dropDown)
                    m_dropDown->setPickedRow(-1);
            });
        }
    }

    DataGrid* grid() const { return m_grid; }
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    ListPopup* popup() const { return m_popup; }

    void showList()
    {
        if (m_dropDown)
            emit m_dropDown->droppedDown();
        if (!m_dropDown || !m_popup || m_dropDown->rows() == 0)
            return;
        ListData list = m_dropDown->list();
        const int row = list.find(m_edit->text());
        if (row >= 0)
            list.setRow(row);
        // A screen reader names the list by the column it fills.
        if (const GridColumn* c = m_grid->column(m_grid->col()))
            m_popup->setAccessibleName(c->spokenCaption());
        m_popup->popup(list, QRect(mapToGlobal(QPoint(0, 0)), size()), m_dropDown->listWidth());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit && event->type() == QEvent::KeyPress) {
            QPointer<Editor> self(this);
            m_grid->userKey(static_cast<QKeyEvent*>(event), true);
            return self && event->isAccepted();
        }
        if (m_popup && watched == m_popup->view() && event->type() == QEvent::KeyPress && m_dropDown) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const QModelIndex current = m_popup->view()->currentIndex();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) && current.isValid())
                m_edit->setText(m_dropDown->list().value(current.row()));
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    DataGrid* m_grid;
    QPointer<DropDown> m_dropDown;
    QLineEdit* m_edit;
    QToolButton* m_button = nullptr;
    ListPopup* m_popup = nullptr;
};

}  // namespace kalto::ui
