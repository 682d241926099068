#include "platform/ui/DataGrid.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Focus.h"
#include "platform/ui/ListData.h"
#include "platform/ui/Ui.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QRegularExpression>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace kalto::ui {

using db::Database;
using db::DbError;

namespace {

// Rows read from the database at a time.
constexpr int kBlock = 64;
const QString kRowidAlias = QStringLiteral("__rowid");

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isTrue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed();
    if (s.isEmpty() || s.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    if (s.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0.0;
}

}  // namespace

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString formatNumber(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString();
    const QString f = format.trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[#0]*(\\.[#0]*)?$"));
    if (f.isEmpty() || !pattern.match(f).hasMatch())
        return text;
    bool ok = false;
    double d = isNumber(value) ? value.toDouble(&ok) : text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return text;
    const int point = int(f.indexOf(u'.'));
    const QString whole = point < 0 ? f : f.left(point);
    const QString fraction = point < 0 ? QString() : f.mid(point + 1);
    const int minDecimals = int(fraction.count(u'0'));
    const int maxDecimals = int(fraction.size());
    const int minDigits = int(whole.count(u'0'));
    // Halves round away from zero, as a shown value is read by people.
    const double scale = std::pow(10.0, maxDecimals);
    d = std::round(d * scale) / scale;
    const bool negative = d < 0;
    QString out = QString::number(std::fabs(d), 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        int end = int(out.size());
        const int dot = int(out.indexOf(u'.'));
        while (end > dot + 1 + minDecimals && out.at(end - 1) == u'0')
            --end;
        if (end == dot + 1)
            --end;  // no decimals left: no point either
        out.truncate(end);
    }
    int intDigits = int(out.indexOf(u'.'));
    if (intDigits < 0)
        intDigits = int(out.size());
    if (intDigits == 1 && out.at(0) == u'0' && minDigits == 0 && out.size() > 1)
        out.remove(0, 1);  // "#.##" shows .5, not 0.5
    else if (intDigits < minDigits)
        out.prepend(QString(minDigits - intDigits, u'0'));
    if (negative && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend(u'-');
    return out;
}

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
        if (section >= m_grid->rows())
            return m_grid->m_edit.active && m_grid->m_edit.isNew && section == m_grid->m_row
                ? QStringLiteral("\u270E")
                : QStringLiteral("*");
        if (section == m_grid->m_row)
            return m_grid->dataChanged() ? QStringLiteral("\u270E") : QStringLiteral("\u25B6");
        return QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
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

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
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
    explicit View(DataGrid* grid) : QTableView(grid), m_grid(grid) {}

protected:
    void keyPressEvent(QKeyEvent* event) override { m_grid->userKey(event, false); }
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
    DataGrid* m_grid;
};

// Paints button and check box cells.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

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
            m_button->setArrowType(Qt::DownArrow);
            m_button->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(m_button);
            m_popup = new ListPopup(this);
            connect(m_button, &QToolButton::clicked, this, [this] { showList(); });
            connect(m_popup, &ListPopup::picked, this, [this](int row) {
                if (!m_dropDown)
                    return;
                m_dropDown->setRow(row);
                m_edit->setText(m_dropDown->list().value(row));
                m_edit->setFocus(Qt::PopupFocusReason);
            });
        }
    }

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
        return QWidget::eventFilter(watched, event);
    }

private:
    DataGrid* m_grid;
    QPointer<DropDown> m_dropDown;
    QLineEdit* m_edit;
    QToolButton* m_button = nullptr;
    ListPopup* m_popup = nullptr;
};

// --- GridColumn -------------------------------------------------------------------

int GridColumn::index() const
{
    for (int i = 0; i < m_grid->columnCount(); ++i)
        if (m_grid->column(i) == this)
            return i;
    return -1;
}

void GridColumn::setCaption(const QString& caption)
{
    m_caption = caption;
    const int i = index();
    emit m_grid->m_model->headerDataChanged(Qt::Horizontal, i, i);
}

void GridColumn::setWidth(int twips)
{
    m_width = std::max(twips, 0);
    m_grid->applyColumnLayout();
}

void GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    m_grid->applyColumnLayout();
}

bool GridColumn::editable() const
{
    if (m_locked || m_style == ColumnStyle::Button)
        return false;
    if (!m_grid->m_bound)
        return true;
    if (!m_grid->updatable())
        return false;
    return m_source < 0 || m_grid->m_bound->writable[size_t(m_source)];
}

void GridColumn::setBackColor(const QColor& color)
{
    m_backColor = color;
    m_grid->m_view->viewport()->update();
}

void GridColumn::setCellBackColor(const QColor& color)
{
    const int row = m_grid->accessRow();
    if (row < 0 || size_t(row) >= m_grid->m_rows.size())
        return;
    std::vector<QColor>& colors = m_grid->m_rows[size_t(row)].cellColors;
    const int col = index();
    if (colors.size() <= size_t(col))
        colors.resize(size_t(col) + 1);
    colors[size_t(col)] = color;
    if (m_grid->m_loadingRow < 0)
        m_grid->m_view->viewport()->update();
}

QColor GridColumn::cellBackColor(int row) const
{
    if (row < 0 || size_t(row) >= m_grid->m_rows.size())
        return {};
    const std::vector<QColor>& colors = m_grid->m_rows[size_t(row)].cellColors;
    const int col = index();
    return size_t(col) < colors.size() ? colors[size_t(col)] : QColor();
}

void GridColumn::setNumberFormat(const QString& format)
{
    m_numberFormat = format;
    m_grid->m_view->viewport()->update();
}

void GridColumn::setStyle(ColumnStyle style)
{
    m_style = style;
    m_grid->m_view->viewport()->update();
}

void GridColumn::setDropDown(DropDown* dropDown)
{
    m_dropDown = dropDown;
    if (dropDown)
        m_style = ColumnStyle::DropDown;
    else if (m_style == ColumnStyle::DropDown)
        m_style = ColumnStyle::Edit;
}

void GridColumn::setGroup(int group)
{
    m_group = group;
    m_grid->applyColumnLayout();
}

QVariant GridColumn::value() const
{
    return m_grid->valueAt(m_grid->accessRow(), index());
}

QString GridColumn::text() const
{
    if (m_style == ColumnStyle::CheckBox)
        return value().toString();
    return m_grid->displayText(m_grid->accessRow(), index());
}

void GridColumn::setValue(const QVariant& value)
{
    m_grid->setValueAt(index(), value);
}

bool GridColumn::dataChanged() const
{
    return m_grid->changedAt(index());
}

bool GridColumn::isItemInList() const
{
    return m_dropDown && m_dropDown->isItemInList(value().toString());
}

std::optional<db::FieldInfo> GridColumn::fieldInfo() const
{
    if (m_source < 0 || !m_grid->m_bound)
        return std::nullopt;
    return m_grid->fieldInfo(m_grid->m_bound->names[m_source]);
}

QVariant GridColumn::cellValue(int row) const
{
    return m_grid->cellValue(row, index());
}

QString GridColumn::cellText(int row) const
{
    return m_grid->cellText(row, index());
}

// --- DataGrid -----------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), m_model(new Model(this)), m_view(new View(this)), m_header(new Header(this)),
      m_caption(new QLabel(this)), m_focus(new FocusWatcher(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->hide();

    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CellDelegate(this));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(true);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* vertical = m_view->verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(fontMetrics().height() + 6);
    vertical->setSectionsClickable(true);
    vertical->setHighlightSections(false);
    vertical->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 8);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_view);

    connect(vertical, &QHeaderView::sectionPressed, this, &DataGrid::recordSelectorPressed);
    vertical->viewport()->installEventFilter(this);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_header->pressedOnGroup(logical))
            emit groupHeadClicked(column(logical)->group());
        else
            emit headClicked(logical);
    });
    const auto place = [this] {
        if (m_editor)
            m_editor->setGeometry(cellRect(m_row, m_col));
    };
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_header, &QHeaderView::sectionResized, this, place);
    // A column the user widens keeps its new width in twips.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_applyingLayout && size > 0)
            if (GridColumn* c = column(logical))
                c->m_width = size * kTwipsPerPixel;
    });

    m_focus->beforeLeave = [this] { return leaving(); };
    connect(m_focus, &FocusWatcher::gotFocus, this, &DataGrid::gotFocus);
    connect(m_focus, &FocusWatcher::lostFocus, this, &DataGrid::lostFocus);
}

DataGrid::~DataGrid()
{
    // The view and the focus watcher go first: while the base class tears the
    // children down they would still ask for columns that are gone.
    delete m_focus;
    m_focus = nullptr;
    m_editor = nullptr;
    delete m_view;
    m_view = nullptr;
}

QString DataGrid::caption() const
{
    return m_caption->text();
}

void DataGrid::setCaption(const QString& caption)
{
    // The grid is named by its own caption, as a box is by its label.
    if (accessibleName().isEmpty() || accessibleName() == m_caption->text())
        setAccessibleName(caption);
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

// --- Columns --------------------------------------------------------------------------

GridColumn* DataGrid::column(int index) const
{
    return index >= 0 && index < columnCount() ? m_columns[size_t(index)].get() : nullptr;
}

GridColumn* DataGrid::column(const QString& name) const
{
    for (const auto& c : m_columns)
        if (sameName(c->m_name, name))
            return c.get();
    return nullptr;
}

GridColumn* DataGrid::addColumn(const QString& name, const QString& caption, const QString& dataField)
{
    closeEditor();
    auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
    c->m_name = name;
    c->m_caption = caption.isNull() ? name : caption;
    c->m_dataField = dataField.isEmpty() ? name : dataField;
    if (m_bound) {
        c->m_source = int(std::find_if(m_bound->names.begin(), m_bound->names.end(),
                                       [&](const QString& n) { return sameName(n, c->m_dataField); })
                          - m_bound->names.begin());
        if (c->m_source >= m_bound->names.size())
            c->m_source = -1;
    }
    GridColumn* out = c.get();
    m_columns.push_back(std::move(c));
    for (RowData& r : m_rows)
        if (r.loaded)
            r.values.append(QVariant());
    if (m_edit.active) {
        m_edit.values.append(QVariant());
        m_edit.changed.push_back(false);
    }
    if (m_bound && out->m_source >= 0) {
        // A bound column added to a bound grid needs its cells read again.
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_bound->readOnly)
                m_rows[i].values[columnCount() - 1] = m_bound->materialized[i][out->m_source];
            else
                m_rows[i].loaded = false;
        }
    }
    resetModel();
    return out;
}

GridColumn* DataGrid::addUnboundColumn(const QString& name, const QString& caption)
{
    return insertColumn(columnCount(), name, caption);
}

GridColumn* DataGrid::insertColumn(int position, const QString& name, const QString& caption)
{
    closeEditor();
    position = std::clamp(position, 0, columnCount());
    auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
    c->m_name = name;
    c->m_caption = caption.isNull() ? name : caption;
    GridColumn* out = c.get();
    m_columns.insert(m_columns.begin() + position, std::move(c));
    for (RowData& r : m_rows)
        if (r.loaded)
            r.values.insert(position, QVariant());
    if (m_edit.active) {
        m_edit.values.insert(position, QVariant());
        m_edit.changed.insert(m_edit.changed.begin() + position, false);
    }
    if (m_col >= position && columnCount() > 1)
        ++m_col;
    resetModel();
    return out;
}

int DataGrid::addGroup(const QString& caption)
{
    m_groups.push_back({caption, true});
    applyColumnLayout();
    return groupCount() - 1;
}

QString DataGrid::groupCaption(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[size_t(group)].caption : QString();
}

void DataGrid::setGroupCaption(int group, const QString& caption)
{
    if (group < 0 || group >= groupCount())
        return;
    m_groups[size_t(group)].caption = caption;
    m_header->viewport()->update();
}

bool DataGrid::groupVisible(int group) const
{
    return group >= 0 && group < groupCount() && m_groups[size_t(group)].visible;
}

void DataGrid::setGroupVisible(int group, bool visible)
{
    if (group < 0 || group >= groupCount())
        return;
    m_groups[size_t(group)].visible = visible;
    applyColumnLayout();
}

void DataGrid::setCaptionLines(int lines)
{
    m_header->setCaptionLines(lines);
    applyColumnLayout();
}

void DataGrid::applyColumnLayout()
{
    const QScopedValueRollback<bool> applying(m_applyingLayout, true);
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn* c = column(i);
        const bool hidden = !c->m_visible || (c->m_group >= 0 && c->m_group < groupCount() && !groupVisible(c->m_group));
        m_view->setColumnHidden(i, hidden);
        if (!hidden)
            m_view->setColumnWidth(i, std::max(twipsToPixels(c->m_width), 4));
    }
    m_header->setFixedHeight(m_header->sizeHint().height());
    m_header->viewport()->update();
    if (m_editor)
        m_editor->setGeometry(cellRect(m_row, m_col));
}

int DataGrid::firstVisibleColumn() const
{
    for (int i = 0; i < columnCount(); ++i)
        if (!m_view->isColumnHidden(i))
            return i;
    return 0;
}

int DataGrid::nextColumn(int col, int step) const
{
    for (int i = col + step; i >= 0 && i < columnCount(); i += step)
        if (!m_view->isColumnHidden(i))
            return i;
    return -1;
}

// --- Binding ----------------------------------------------------------------------------

void DataGrid::setRecordSource(const RecordSource& source)
{
    if (!source.database)
        throw DbError(db::errGeneric, QStringLiteral("The grid's record source has no database."));
    const db::DatabasePtr& db = source.database;
    auto b = std::make_unique<Bound>();
    b->source = source;
    b->readOnly = source.baseTable.isEmpty();

    std::vector<db::FieldInfo> baseFields;
    QString primaryKey;
    if (!b->readOnly) {
        baseFields = db->fields(source.baseTable);
        if (baseFields.empty())
            throw DbError(db::errGeneric, QStringLiteral("The table '%1' does not exist.").arg(source.baseTable));
        b->baseTable = baseFields.front().table;
        for (const db::FieldInfo& f : baseFields)
            if (f.primaryKey && primaryKey.isEmpty())
                primaryKey = f.name;
    }
    b->sql = source.sql;
    if (b->sql.trimmed().isEmpty()) {
        if (b->readOnly)
            throw DbError(db::errGeneric, QStringLiteral("The grid's record source names no rows."));
        const QString table = Database::quoteName(b->baseTable);
        b->sql = primaryKey.isEmpty()
            ? QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid").arg(kRowidAlias, table)
            : QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, Database::quoteName(primaryKey));
    }

    auto stmt = db->prepare(b->sql);
    const int n = sqlite3_column_count(stmt.get());
    for (int i = 0; i < n; ++i) {
        b->names << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
        const char* table = sqlite3_column_table_name(stmt.get(), i);
        const char* origin = sqlite3_column_origin_name(stmt.get(), i);
        b->originTable << (table ? QString::fromUtf8(table) : QString());
        b->originColumn << (origin ? QString::fromUtf8(origin) : QString());
        b->helper.push_back(b->names.last() == kRowidAlias && source.sql.trimmed().isEmpty());
    }

    if (!b->readOnly) {
        const auto fromBase = [&](int i) { return sameName(b->originTable[i], b->baseTable); };
        if (!source.keyColumn.isEmpty()) {
            for (int i = 0; i < n && b->keyIndex < 0; ++i)
                if (sameName(b->names[i], source.keyColumn))
                    b->keyIndex = i;
            if (b->keyIndex < 0)
                throw DbError(db::errUnknownField,
                              QStringLiteral("The key '%1' is not a column of the record source.").arg(source.keyColumn));
            if (!fromBase(b->keyIndex))
                throw DbError(db::errGeneric,
                              QStringLiteral("The key '%1' is not a column of '%2'.").arg(source.keyColumn, b->baseTable));
        } else {
            const QString want = primaryKey.isEmpty() ? QStringLiteral("rowid") : primaryKey;
            for (int i = 0; i < n && b->keyIndex < 0; ++i)
                if (fromBase(i) && sameName(b->originColumn[i], want))
                    b->keyIndex = i;
            if (b->keyIndex < 0)
                throw DbError(db::errGeneric,
                              QStringLiteral("The record source does not select the key of '%1'.").arg(b->baseTable));
        }
        b->baseKey = b->originColumn[b->keyIndex];
        for (int i = 0; i < n; ++i) {
            bool w = fromBase(i) && i != b->keyIndex && !sameName(b->originColumn[i], QStringLiteral("rowid"))
                && !sameName(b->originColumn[i], b->baseKey);
            if (w && !source.writableColumns.isEmpty())
                w = std::any_of(source.writableColumns.begin(), source.writableColumns.end(),
                                [&](const QString& c) { return sameName(c, b->names[i]); });
            b->writable.push_back(w);
        }
    } else {
        b->writable.assign(size_t(n), false);
    }

    // Read the keys (or, for a read-only source, every row) in one pass.
    std::vector<qint64> keys;
    db->bindAll(stmt.get(), source.params);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (b->readOnly) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(db::columnValue(stmt.get(), i));
            b->materialized.push_back(std::move(row));
            keys.push_back(qint64(keys.size()) + 1);
        } else if (sqlite3_column_type(stmt.get(), b->keyIndex) != SQLITE_NULL) {
            keys.push_back(sqlite3_column_int64(stmt.get(), b->keyIndex));
        }
    }
    if (rc != SQLITE_DONE)
        db->fail(rc, b->sql);
    stmt.reset();

    // The current row's changes are written before the rows are replaced;
    // refused, they are dropped (the plot shown has changed).
    if (m_edit.active && m_edit.dirty && !updateRow())
        discardRow();
    closeEditor();
    m_edit = EditBuffer();

    m_bound = std::move(b);
    if (!m_everBound) {
        m_autoColumns = m_columns.empty();
        m_everBound = true;
    }
    m_keys = std::move(keys);
    rebuildColumns();
    m_rows.assign(m_keys.size(), RowData());
    m_selected.clear();
    m_row = 0;
    m_col = firstVisibleColumn();
    if (m_bound->readOnly) {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            m_rows[r].values = QVariantList(columnCount());
            for (int c = 0; c < columnCount(); ++c)
                if (column(c)->m_source >= 0)
                    m_rows[r].values[c] = m_bound->materialized[r][column(c)->m_source];
            m_rows[r].loaded = true;
        }
    }
    resetModel();
    m_col = firstVisibleColumn();
    emit initColumnProps();
    if (m_bound && m_bound->readOnly) {
        for (int r = 0; r < rows(); ++r) {
            const int saved = m_loadingRow;
            m_loadingRow = r;
            emit rowLoaded(r);
            m_loadingRow = saved;
        }
    }
    applyColumnLayout();
    m_col = firstVisibleColumn();
    ensureVisible();
}

void DataGrid::rebuildColumns()
{
    if (m_autoColumns) {
        m_columns.clear();
        for (int i = 0; i < m_bound->names.size(); ++i) {
            if (m_bound->helper[size_t(i)])
                continue;
            auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
            c->m_name = c->m_caption = c->m_dataField = m_bound->names[i];
            c->m_source = i;
            m_columns.push_back(std::move(c));
        }
        return;
    }
    for (auto& c : m_columns) {
        c->m_source = -1;
        if (c->m_dataField.isEmpty())
            continue;
        for (int i = 0; i < m_bound->names.size(); ++i)
            if (sameName(m_bound->names[i], c->m_dataField)) {
                c->m_source = i;
                break;
            }
    }
}

void DataGrid::refresh()
{
    if (m_bound) {
        const RecordSource source = m_bound->source;
        setRecordSource(source);
    }
}

void DataGrid::clearRecordSource()
{
    if (m_edit.active && m_edit.dirty && m_bound && !updateRow())
        discardRow();
    closeEditor();
    m_edit = EditBuffer();
    m_bound.reset();
    m_keys.clear();
    m_rows.clear();
    m_selected.clear();
    for (auto& c : m_columns)
        c->m_source = -1;
    m_row = 0;
    resetModel();
}

const RecordSource* DataGrid::recordSource() const
{
    return m_bound ? &m_bound->source : nullptr;
}

db::DatabasePtr DataGrid::database() const
{
    return m_bound ? m_bound->source.database : nullptr;
}

std::optional<db::FieldInfo> DataGrid::fieldInfo(const QString& field) const
{
    if (!m_bound)
        return std::nullopt;
    for (int i = 0; i < m_bound->names.size(); ++i) {
        if (!sameName(m_bound->names[i], field))
            continue;
        if (m_bound->originTable[i].isEmpty() || m_bound->originColumn[i].isEmpty())
            return std::nullopt;
        try {
            return m_bound->source.database->field(m_bound->originTable[i], m_bound->originColumn[i]);
        } catch (const DbError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool DataGrid::updatable() const
{
    return m_bound && !m_bound->readOnly;
}

qint64 DataGrid::rowKey(int row) const
{
    return m_bound && !m_bound->readOnly && row >= 0 && row < int(m_keys.size()) ? m_keys[size_t(row)] : 0;
}

void DataGrid::ensureLoaded(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].loaded || !m_bound)
        return;
    const int start = row - row % kBlock;
    std::vector<int> want;
    for (int r = start; r < std::min(start + kBlock, int(m_rows.size())); ++r)
        if (!m_rows[size_t(r)].loaded)
            want.push_back(r);
    fetch(want);
}

std::vector<int> DataGrid::fetch(const std::vector<int>& rowsWanted) const
{
    if (!m_bound || rowsWanted.empty())
        return {};
    auto* self = const_cast<DataGrid*>(this);
    const Bound& b = *m_bound;
    const db::DatabasePtr& db = b.source.database;
    QHash<qint64, int> rowOf;
    QVariantList params = b.source.params;
    QStringList marks;
    for (int r : rowsWanted) {
        rowOf.insert(m_keys[size_t(r)], r);
        params << QVariant(m_keys[size_t(r)]);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
                            .arg(b.sql, Database::quoteName(b.names[b.keyIndex]), marks.join(u','));
    std::vector<int> loaded;
    {
        auto stmt = db->prepare(sql);
        db->bindAll(stmt.get(), params);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const auto it = rowOf.constFind(sqlite3_column_int64(stmt.get(), b.keyIndex));
            if (it == rowOf.constEnd())
                continue;
            RowData& row = m_rows[size_t(it.value())];
            if (row.values.size() != columnCount())
                row.values = QVariantList(columnCount());
            row.cellColors.clear();
            for (int c = 0; c < columnCount(); ++c) {
                const int source = m_columns[size_t(c)]->m_source;
                if (source >= 0)
                    row.values[c] = db::columnValue(stmt.get(), source);
            }
            row.loaded = true;
            loaded.push_back(it.value());
        }
        if (rc != SQLITE_DONE)
            db->fail(rc, sql);
    }
    // Rows that another hand deleted show empty rather than being read again.
    for (int r : rowsWanted) {
        RowData& row = m_rows[size_t(r)];
        if (!row.loaded) {
            row.values = QVariantList(columnCount());
            row.loaded = true;
        }
    }
    std::sort(loaded.begin(), loaded.end());
    for (int r : loaded) {
        const int saved = m_loadingRow;
        m_loadingRow = r;
        emit self->rowLoaded(r);
        m_loadingRow = saved;
    }
    return loaded;
}

// --- Unbound rows -------------------------------------------------------------------

void DataGrid::addItem(const QString& text)
{
    if (m_bound)
        return;
    const QStringList parts = text.split(m_separator);
    RowData row;
    row.values = QVariantList(columnCount());
    for (int c = 0; c < columnCount() && c < parts.size(); ++c)
        row.values[c] = parts[c];
    row.loaded = true;
    const int r = rows();
    const bool pendingNew = m_edit.active && m_edit.isNew;
    m_model->beginInsert(r);
    m_rows.push_back(std::move(row));
    if (pendingNew || m_row >= r)
        ++m_row;  // the new-row line moves down with what it holds
    m_model->endInsert();
    const int saved = m_loadingRow;
    m_loadingRow = r;
    emit rowLoaded(r);
    m_loadingRow = saved;
    if (m_redraw)
        m_model->rowChanged(r);
}

void DataGrid::removeAll()
{
    if (m_bound)
        return;
    closeEditor();
    m_edit = EditBuffer();
    m_rows.clear();
    m_keys.clear();
    m_selected.clear();
    m_row = 0;
    resetModel();
}

void DataGrid::removeAllColumns()
{
    replaceColumns({});
}

void DataGrid::replaceColumns(const std::vector<ColumnSpec>& columns)
{
    if (m_bound)
        return;
    closeEditor();
    m_edit = EditBuffer();
    m_rows.clear();
    m_selected.clear();
    m_columns.clear();
    for (const ColumnSpec& spec : columns) {
        auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
        c->m_name = c->m_caption = spec.name;
        c->m_width = spec.width;
        c->m_numberFormat = spec.numberFormat;
        m_columns.push_back(std::move(c));
    }
    m_row = 0;
    m_col = 0;
    resetModel();
}

// --- Rows and cells ---------------------------------------------------------------

int DataGrid::rows() const
{
    return int(m_rows.size());
}

int DataGrid::modelRows() const
{
    const bool addLine = (m_allowAddNew && (!m_bound || updatable())) || (m_edit.active && m_edit.isNew);
    return rows() + (addLine ? 1 : 0);
}

QVariant DataGrid::storedValue(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= columnCount())
        return {};
    ensureLoaded(row);
    const QVariantList& values = m_rows[size_t(row)].values;
    return col < values.size() ? values[col] : QVariant();
}

QVariant DataGrid::valueAt(int row, int col) const
{
    if (col < 0 || col >= columnCount())
        return {};
    if (row == m_row && m_loadingRow < 0) {
        if (m_editor && col == m_col)
            return m_editor->lineEdit()->text();
        if (m_edit.active)
            return m_edit.values[col];
    }
    return storedValue(row, col);
}

QString DataGrid::displayText(int row, int col) const
{
    const QVariant v = valueAt(row, col);
    const GridColumn* c = column(col);
    if (c && !c->m_numberFormat.isEmpty() && !(m_editor && row == m_row && col == m_col))
        return formatNumber(v, c->m_numberFormat);
    return v.toString();
}

QVariant DataGrid::cellValue(int row, int col) const
{
    return storedValue(row, col);
}

QString DataGrid::cellText(int row, int col) const
{
    const QVariant v = storedValue(row, col);
    const GridColumn* c = column(col);
    if (c && !c->m_numberFormat.isEmpty())
        return formatNumber(v, c->m_numberFormat);
    return v.toString();
}

bool DataGrid::changedAt(int col) const
{
    if (m_loadingRow >= 0 || !m_edit.active || col < 0 || col >= columnCount())
        return false;
    return m_edit.changed[size_t(col)];
}

void DataGrid::beginRowEdit()
{
    if (m_edit.active)
        return;
    m_edit.active = true;
    m_edit.isNew = isAddRow();
    m_edit.dirty = false;
    m_edit.values = m_edit.isNew ? QVariantList(columnCount()) : QVariantList();
    if (!m_edit.isNew) {
        ensureLoaded(m_row);
        m_edit.values = m_rows[size_t(m_row)].values;
        while (m_edit.values.size() < columnCount())
            m_edit.values.append(QVariant());
    }
    m_edit.changed.assign(size_t(columnCount()), false);
}

bool DataGrid::startNewRow()
{
    if (!isAddRow() || (m_edit.active && m_edit.isNew))
        return true;
    bool cancel = false;
    ++m_inEvent;
    emit beforeInsert(cancel);
    --m_inEvent;
    if (cancel)
        return false;
    beginRowEdit();
    return true;
}

void DataGrid::setValueAt(int col, const QVariant& value)
{
    if (col < 0 || col >= columnCount())
        return;
    if (m_loadingRow >= 0) {
        RowData& row = m_rows[size_t(m_loadingRow)];
        if (row.values.size() < columnCount())
            row.values.resize(columnCount());
        row.values[col] = value;
        return;
    }
    if (m_row > rows() || (m_row == rows() && !(m_edit.active && m_edit.isNew) && modelRows() == rows()))
        return;  // no current row to hold it
    // Setting what the cell already holds is no change ("1" for 1, "" for Null).
    const QVariant current = valueAt(m_row, col);
    const bool currentEmpty = !current.isValid() || current.isNull() || current.toString().isEmpty();
    const bool valueEmpty = !value.isValid() || value.isNull() || value.toString().isEmpty();
    if (currentEmpty ? valueEmpty : (!valueEmpty && current.toString() == value.toString()))
        return;
    beginRowEdit();
    m_edit.values[col] = value;
    m_edit.changed[size_t(col)] = true;
    m_edit.dirty = true;
    if (m_editor && col == m_col) {
        m_editor->lineEdit()->setText(value.toString());
        m_editStartText = value.toString();
    }
    m_model->rowChanged(m_row);
}

void DataGrid::refreshRow(int row)
{
    if (m_redraw)
        m_model->rowChanged(row);
}

void DataGrid::refreshRows()
{
    if (m_redraw)
        m_model->allChanged();
}

void DataGrid::resetModel()
{
    m_model->reset();
    applyColumnLayout();
    if (m_row >= modelRows())
        m_row = std::max(0, modelRows() - 1);
    if (m_col >= columnCount())
        m_col = std::max(0, columnCount() - 1);
    ensureVisible();
}

void DataGrid::ensureVisible()
{
    const QModelIndex index = m_model->index(m_row, m_col);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (index.isValid() && m_redraw)
        m_view->scrollTo(index);
}

// --- The row cursor ------------------------------------------------------------------

bool DataGrid::setRow(int row)
{
    if (row < 0 || row > rows())
        return false;
    return moveTo(row, m_col);
}

bool DataGrid::moveNext()
{
    if (m_row >= rows())
        return false;
    return setRow(m_row + 1);
}

void DataGrid::setCol(int col)
{
    if (col >= 0 && col < columnCount())
        moveTo(m_row, col);
}

bool DataGrid::moveTo(int row, int col)
{
    if (m_inEvent > 0 || m_loadingRow >= 0)
        return false;  // the row cursor stays put while a before-event runs
    if (!commitCell())
        return false;
    if (row != m_row && !commitRow())
        return false;
    const int lastRow = m_row;
    const int lastCol = m_col;
    const int oldRowsShown = modelRows();
    m_row = row;
    m_col = std::clamp(col, 0, std::max(0, columnCount() - 1));
    if (modelRows() < oldRowsShown)
        m_model->reset();
    ensureVisible();
    if (lastRow != m_row) {
        refreshRow(lastRow);
        refreshRow(m_row);
    }
    if (lastRow != m_row || lastCol != m_col)
        emit rowColChanged(lastRow, lastCol);
    return true;
}

void DataGrid::selectRow(int row, bool add)
{
    if (row < 0 || row >= rows())
        return;
    if (!add)
        m_selected.clear();
    if (!m_selected.contains(row))
        m_selected.append(row);
    refreshRows();
}

void DataGrid::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    refreshRows();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The record selectors' press carries the keys held (Ctrl, Shift).
    if (event->type() == QEvent::MouseButtonPress && m_view && watched == m_view->verticalHeader()->viewport())
        m_selectorModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::recordSelectorPressed(int row)
{
    const Qt::KeyboardModifiers mods = m_selectorModifiers;
    m_selectorModifiers = {};
    if (!m_view->hasFocus() && !(m_editor && m_editor->lineEdit()->hasFocus()))
        m_view->setFocus(Qt::MouseFocusReason);
    if (!moveTo(row, m_col))
        return;
    if (row >= rows()) {
        clearSelection();
        return;
    }
    if (mods & Qt::ControlModifier) {
        if (m_selected.contains(row))
            m_selected.removeAll(row);
        else
            m_selected.append(row);
        m_anchor = row;
    } else if ((mods & Qt::ShiftModifier) && m_anchor >= 0) {
        m_selected.clear();
        const int step = row >= m_anchor ? 1 : -1;
        for (int r = m_anchor; r != row + step; r += step)
            m_selected.append(r);
    } else {
        m_selected = {row};
        m_anchor = row;
    }
    refreshRows();
}

// --- Editing ---------------------------------------------------------------------------

bool DataGrid::dataChanged() const
{
    return (m_edit.active && m_edit.dirty) || cellEditPending();
}

bool DataGrid::cellEditPending() const
{
    return m_editor && m_editor->lineEdit()->text() != m_editStartText;
}

QWidget* DataGrid::cellEditor() const
{
    return m_editor ? m_editor->lineEdit() : nullptr;
}

bool DataGrid::cellEditable(int row, int col) const
{
    const GridColumn* c = column(col);
    if (!c || !c->editable() || m_view->isColumnHidden(col))
        return false;
    if (row < rows())
        return m_allowUpdate;
    return row < modelRows() && m_allowAddNew;
}

bool DataGrid::editCell(const std::optional<QString>& text)
{
    if (m_editor) {
        if (text)
            m_editor->lineEdit()->setText(*text);
        return true;
    }
    if (m_inEvent > 0 || m_row >= modelRows() || !cellEditable(m_row, m_col))
        return false;
    const GridColumn* c = column(m_col);
    if (c->m_style != ColumnStyle::Edit && c->m_style != ColumnStyle::DropDown)
        return false;
    if (!startNewRow())
        return false;
    refreshRow(m_row);
    m_editStartText = valueAt(m_row, m_col).toString();
    m_editor = new Editor(this, m_view->viewport(), c->m_dropDown);
    m_editor->setGeometry(cellRect(m_row, m_col));
    QLineEdit* edit = m_editor->lineEdit();
    edit->setText(text ? *text : m_editStartText);
    edit->setAlignment(isNumber(valueAt(m_row, m_col)) ? Qt::AlignRight : Qt::AlignLeft);
    m_editor->show();
    edit->setFocus(Qt::OtherFocusReason);
    if (text)
        edit->end(false);
    else
        edit->selectAll();
    return true;
}

void DataGrid::dropDownCell()
{
    if (!m_editor && !editCell())
        return;
    if (m_editor)
        m_editor->showList();
}

void DataGrid::closeEditor()
{
    if (!m_editor)
        return;
    Editor* editor = m_editor;
    m_editor = nullptr;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus)))
        m_view->setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
    refreshRow(m_row);
}

bool DataGrid::commitCell()
{
    if (!m_editor)
        return true;
    const QString text = m_editor->lineEdit()->text();
    if (text == m_editStartText) {
        closeEditor();
        return true;
    }
    return commitValue(m_col, text);
}

bool DataGrid::commitValue(int col, const QVariant& value)
{
    GridColumn* c = column(col);
    if (!c)
        return false;
    if (DropDown* dd = c->m_dropDown) {
        const QString text = value.toString();
        const int match = dd->find(text);
        if (match >= 0)
            dd->setRow(match);
        if (dd->listAutoValidate()) {
            ++m_inEvent;
            const bool passed = dd->validate(text);
            --m_inEvent;
            if (!passed)
                return false;
        }
    }
    beginRowEdit();
    const QVariant old = m_edit.values[col];
    const bool oldChanged = m_edit.changed[size_t(col)];
    m_edit.values[col] = value;
    m_edit.changed[size_t(col)] = true;
    bool cancel = false;
    // While the event runs the new value is the cell's, not the editor's.
    Editor* editor = m_editor;
    m_editor = nullptr;
    ++m_inEvent;
    emit beforeColUpdate(col, old, cancel);
    --m_inEvent;
    m_editor = editor;
    if (!m_edit.active || col >= m_edit.values.size())
        return false;  // the handler emptied or rebound the grid
    if (cancel) {
        m_edit.values[col] = old;
        m_edit.changed[size_t(col)] = oldChanged;
        if (m_editor && !m_editor->lineEdit()->hasFocus() && m_focus->hasFocus())
            m_editor->lineEdit()->setFocus(Qt::OtherFocusReason);
        refreshRow(m_row);
        return false;
    }
    m_edit.dirty = true;
    if (m_editor && col == m_col) {
        m_editStartText = m_edit.values[col].toString();
        closeEditor();
    }
    refreshRow(m_row);
    emit afterColUpdate(col);
    return true;
}

bool DataGrid::commitRow()
{
    if (!commitCell())
        return false;
    if (!m_edit.active)
        return true;
    if (!m_edit.dirty) {
        discardRow();
        return true;
    }
    bool cancel = false;
    ++m_inEvent;
    emit beforeUpdate(cancel);
    --m_inEvent;
    if (cancel || !m_edit.active) {
        refreshRow(m_row);
        return false;
    }
    try {
        writeRow();
    } catch (const std::exception& e) {
        m_writeRefused = true;
        reportError(e, QStringLiteral("The row was not saved."));
        return false;
    }
    return true;
}

void DataGrid::writeRow()
{
    const bool isNew = m_edit.isNew;
    int row = m_row;
    qint64 key = 0;
    if (m_bound) {
        if (!updatable())
            throw DbError(db::errNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
        const db::DatabasePtr& db = m_bound->source.database;
        QStringList columns;
        QVariantList values;
        for (int c = 0; c < columnCount(); ++c) {
            const int source = m_columns[size_t(c)]->m_source;
            if (source < 0 || !m_edit.changed[size_t(c)] || !m_bound->writable[size_t(source)])
                continue;
            const QString field = m_bound->originColumn[source];
            if (columns.contains(field, Qt::CaseInsensitive))
                continue;
            const std::optional<db::FieldInfo> info = db->field(m_bound->baseTable, field);
            QVariant v = m_edit.values[c];
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                v = QVariant();  // an emptied cell clears its field
            if (info)
                v = db::coerceForField(info->name, info->declared(), v);
            columns << field;
            values << v;
        }
        const QString table = Database::quoteName(m_bound->baseTable);
        if (isNew) {
            if (columns.isEmpty()) {
                db->execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
            } else {
                QStringList quoted;
                for (const QString& c : columns)
                    quoted << Database::quoteName(c);
                db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, quoted.join(QStringLiteral(", ")),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                            values);
            }
            key = db->lastInsertId();
        } else {
            key = m_keys[size_t(row)];
            if (!columns.isEmpty()) {
                QStringList sets;
                for (const QString& c : columns)
                    sets << Database::quoteName(c) + QStringLiteral(" = ?");
                const int changed = db->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                                    .arg(table, sets.join(QStringLiteral(", ")),
                                                         Database::quoteName(m_bound->baseKey)),
                                                values << QVariant(key));
                if (changed == 0)
                    throw DbError(db::errRecordDeleted, QStringLiteral("Record is deleted."));
            }
        }
    }

    // The row is written: the grid takes it over from the edit buffer.
    RowData written;
    written.values = m_edit.values;
    written.loaded = true;
    if (m_bound)
        for (int c = 0; c < columnCount(); ++c)
            if (m_columns[size_t(c)]->m_source == m_bound->keyIndex)
                written.values[c] = QVariant(key);  // new rows show their key
    const bool lineBelow = m_allowAddNew && (!m_bound || updatable());
    if (isNew) {
        if (lineBelow)
            m_model->beginInsert(rows() + 1);
        if (m_bound)
            m_keys.push_back(key);
        m_rows.push_back(written);
        row = rows() - 1;
        m_edit = EditBuffer();
        if (lineBelow)
            m_model->endInsert();
    } else {
        m_rows[size_t(row)] = written;
        m_edit = EditBuffer();
    }
    // Read a bound row back (defaults, computed and joined columns); a row
    // the source does not select keeps what was written.
    bool announced = false;
    if (m_bound) {
        m_rows[size_t(row)].loaded = false;
        announced = !fetch({row}).empty();
        if (!announced)
            m_rows[size_t(row)] = written;
    }
    if (!announced) {
        const int saved = m_loadingRow;
        m_loadingRow = row;
        emit rowLoaded(row);
        m_loadingRow = saved;
    }
    refreshRow(row);
    if (isNew)
        emit afterInsert();
    emit afterUpdate();
}

void DataGrid::discardRow()
{
    closeEditor();
    const bool wasNew = m_edit.active && m_edit.isNew;
    m_edit = EditBuffer();
    if (wasNew && modelRows() == rows())
        m_model->reset();  // no new-row line to go back to
    refreshRow(m_row);
}

bool DataGrid::updateRow()
{
    if (m_inEvent > 0)
        return false;
    return commitRow();
}

bool DataGrid::setCellText(const QString& columnName, const QString& text)
{
    const GridColumn* c = column(columnName);
    if (!c || m_row >= modelRows() || !startNewRow())
        return false;
    setValueAt(c->index(), text);
    refreshRow(m_row);
    return true;
}

void DataGrid::cancelUpdate()
{
    discardRow();
}

bool DataGrid::deleteSelectedRows()
{
    if (!m_allowDelete || (m_bound && !updatable()) || m_inEvent > 0)
        return false;
    QList<int> wanted;
    for (int r : m_selected)
        if (r >= 0 && r < rows())
            wanted.append(r);
    if (wanted.isEmpty())
        return false;
    if (!commitCell())
        return false;
    if (m_edit.active && !wanted.contains(m_row) && !commitRow())
        return false;
    DeleteEvent event;
    event.rows = wanted;
    ++m_inEvent;
    emit beforeDelete(event);
    --m_inEvent;
    if (event.cancel || event.rows.isEmpty())
        return false;
    if (event.prompt) {
        const QString question = event.rows.size() == 1
            ? QStringLiteral("Delete the selected row?")
            : QStringLiteral("Delete the %1 selected rows?").arg(event.rows.size());
        if (MsgBox(question, vbYesNo + vbQuestion + vbDefaultButton2) != vbYes)
            return false;
    }
    if (m_edit.active)
        discardRow();
    QList<int> doomed = event.rows;
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    if (m_bound) {
        const db::DatabasePtr& db = m_bound->source.database;
        try {
            db::Transaction t(*db);
            for (int r : doomed)
                db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                .arg(Database::quoteName(m_bound->baseTable), Database::quoteName(m_bound->baseKey)),
                            {QVariant(m_keys[size_t(r)])});
            t.commit();
        } catch (const std::exception& e) {
            reportError(e, QStringLiteral("Nothing was deleted."));
            return false;
        }
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        m_rows.erase(m_rows.begin() + *it);
        if (m_bound)
            m_keys.erase(m_keys.begin() + *it);
    }
    m_selected.clear();
    m_anchor = -1;
    int newRow = m_row;
    for (int r : doomed)
        if (r < m_row)
            --newRow;
    m_row = std::clamp(newRow, 0, std::max(0, modelRows() - 1));
    resetModel();
    emit afterDelete();
    return true;
}

void DataGrid::setAllowAddNew(bool allow)
{
    if (allow == m_allowAddNew)
        return;
    m_allowAddNew = allow;
    resetModel();
}

void DataGrid::setRecordSelectors(bool shown)
{
    m_view->verticalHeader()->setVisible(shown);
}

bool DataGrid::recordSelectors() const
{
    return m_view->verticalHeader()->isVisible();
}

void DataGrid::setRedraw(bool on)
{
    if (m_redraw == on)
        return;
    m_redraw = on;
    m_view->setUpdatesEnabled(on);
    if (on) {
        m_model->allChanged();
        ensureVisible();
    }
}

void DataGrid::reportError(const std::exception& error, const QString& action)
{
    if (const auto* e = dynamic_cast<const DbError*>(&error))
        ShowDbError(*e, action);
    else
        MsgBox(action + QStringLiteral("\n\n") + QString::fromUtf8(error.what()), vbExclamation);
}

// --- User input --------------------------------------------------------------------------

void DataGrid::userKey(QKeyEvent* event, bool inEditor)
{
    QPointer<DataGrid> self(this);
    emit keyPressed(event->key(), event->modifiers());
    if (!self)
        return;
    event->accept();
    if (inEditor && !m_editor)
        return;  // the handler closed the cell
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;

    const auto leaveGrid = [this](bool forward) {
        if (!commitCell())
            return;
        QWidget* next = forward ? m_view->nextInFocusChain() : previousInFocusChain();
        for (int i = 0; next && i < 64; ++i) {
            if (!isAncestorOf(next) && next != this && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
                && next->isVisibleTo(window()))
                break;
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        }
        if (next)
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    };
    const auto tabMove = [&](bool forward) {
        if (ctrl) {
            leaveGrid(forward);
            return;
        }
        const int next = nextColumn(m_col, forward ? 1 : -1);
        if (next >= 0) {
            moveTo(m_row, next);
            return;
        }
        const int row = m_row + (forward ? 1 : -1);
        if (row < 0 || row >= modelRows()) {
            leaveGrid(forward);
            return;
        }
        int col = forward ? nextColumn(-1, 1) : nextColumn(columnCount(), -1);
        moveTo(row, col < 0 ? m_col : col);
    };

    if (inEditor) {
        switch (key) {
        case Qt::Key_Escape:
            closeEditor();
            return;
        case Qt::Key_Tab:
            tabMove(true);
            return;
        case Qt::Key_Backtab:
            tabMove(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (commitCell())
                m_view->setFocus(Qt::OtherFocusReason);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt && key == Qt::Key_Down) {
                if (m_editor)
                    m_editor->showList();
                return;
            }
            moveTo(std::clamp(m_row + (key == Qt::Key_Up ? -1 : 1), 0, std::max(0, modelRows() - 1)), m_col);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            moveTo(std::clamp(m_row + (key == Qt::Key_PageUp ? -10 : 10), 0, std::max(0, modelRows() - 1)), m_col);
            return;
        case Qt::Key_F4:
            if (m_editor)
                m_editor->showList();
            return;
        default:
            event->ignore();  // the text box types it
            return;
        }
    }

    const int lastRow = std::max(0, modelRows() - 1);
    switch (key) {
    case Qt::Key_Escape:
        if (m_edit.active)
            cancelUpdate();
        return;
    case Qt::Key_Delete:
        if (!m_selected.isEmpty())
            deleteSelectedRows();
        return;
    case Qt::Key_Tab:
        tabMove(true);
        return;
    case Qt::Key_Backtab:
        tabMove(false);
        return;
    case Qt::Key_Left: {
        const int c = nextColumn(m_col, -1);
        if (c >= 0)
            moveTo(m_row, c);
        return;
    }
    case Qt::Key_Right: {
        const int c = nextColumn(m_col, 1);
        if (c >= 0)
            moveTo(m_row, c);
        return;
    }
    case Qt::Key_Up:
        if (m_row > 0)
            moveTo(m_row - 1, m_col);
        return;
    case Qt::Key_Down:
        if (alt) {
            dropDownCell();
            return;
        }
        if (m_row < lastRow)
            moveTo(m_row + 1, m_col);
        return;
    case Qt::Key_PageUp:
        moveTo(std::max(0, m_row - 10), m_col);
        return;
    case Qt::Key_PageDown:
        moveTo(std::min(lastRow, m_row + 10), m_col);
        return;
    case Qt::Key_Home:
        moveTo(ctrl ? 0 : m_row, ctrl ? m_col : std::max(0, nextColumn(-1, 1)));
        return;
    case Qt::Key_End:
        moveTo(ctrl ? lastRow : m_row, ctrl ? m_col : std::max(0, nextColumn(columnCount(), -1)));
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::Button) {
            emit buttonClicked(m_col);
            return;
        }
        editCell();
        return;
    case Qt::Key_F4:
        dropDownCell();
        return;
    case Qt::Key_Space:
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::CheckBox) {
            toggleCheck(m_col);
            return;
        }
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::Button) {
            emit buttonClicked(m_col);
            return;
        }
        break;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !ctrl && !alt) {
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::CheckBox)
            return;
        clearSelection();
        editCell(text);
        return;
    }
    event->ignore();
}

void DataGrid::cellClicked(int row, int col, bool doubleClick)
{
    const bool wasCurrent = row == m_row && col == m_col;
    if (!moveTo(row, col)) {
        if (m_editor)
            m_editor->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    clearSelection();
    const GridColumn* c = column(col);
    if (!c)
        return;
    if (c->m_style == ColumnStyle::Button) {
        emit buttonClicked(col);
        return;
    }
    if (c->m_style == ColumnStyle::CheckBox) {
        toggleCheck(col);
        return;
    }
    if (doubleClick || wasCurrent)
        editCell();
}

void DataGrid::toggleCheck(int col)
{
    if (!cellEditable(m_row, col) || !startNewRow())
        return;
    commitValue(col, isTrue(valueAt(m_row, col)) ? 0 : -1);
}

bool DataGrid::leaving()
{
    if (m_editor && !commitCell()) {
        if (m_editor)
            refuseFocus(m_editor->lineEdit());
        return false;
    }
    // A row the form refused keeps its entries and the focus goes where the
    // user sent it; a row the database refused keeps the user in the grid,
    // to try again or to undo it with Esc.
    m_writeRefused = false;
    if (!commitRow() && m_writeRefused) {
        refuseFocus(m_view);
        return false;
    }
    return true;
}

// --- Geometry ------------------------------------------------------------------------------

QRect DataGrid::cellRect(int row, int col) const
{
    return m_view->visualRect(m_model->index(row, col));
}

QRect DataGrid::groupHeaderRect(int group) const
{
    return m_header->groupRect(group);
}

QTableView* DataGrid::view() const
{
    return m_view;
}

QWidget* DataGrid::header() const
{
    return m_header;
}

// --- Printing ------------------------------------------------------------------------------

int DataGrid::print(QPagedPaintDevice* device)
{
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    return print(painter, device, false);
}

int DataGrid::print(QPainter& painter, QPagedPaintDevice* device, bool newPageFirst)
{
    emit printBegin(m_print);
    const QRect page = painter.viewport();
    const double dpi = device->logicalDpiX();
    std::vector<int> shown;
    double total = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (!m_view->isColumnHidden(c)) {
            shown.push_back(c);
            total += column(c)->m_width / 1440.0 * dpi;
        }
    const double scale = total > page.width() ? page.width() / total : 1.0;
    std::vector<int> widths;
    for (int c : shown)
        widths.push_back(int(column(c)->m_width / 1440.0 * dpi * scale));

    QFont headerFont(m_print.headerFontName.isEmpty() ? font().family() : m_print.headerFontName);
    headerFont.setPointSizeF(10);
    headerFont.setBold(true);
    QFont cellFont(m_print.fontName.isEmpty() ? font().family() : m_print.fontName);
    cellFont.setPointSizeF(9);
    painter.setFont(cellFont);
    const int line = painter.fontMetrics().height() + 4;
    painter.setFont(headerFont);
    const int headerLine = painter.fontMetrics().height() + 6;

    int pages = 0;
    int y = 0;
    const auto startPage = [&] {
        if (pages > 0 || newPageFirst)
            device->newPage();
        ++pages;
        y = page.top();
        painter.setFont(headerFont);
        QString header = m_print.pageHeader;
        header.replace(QStringLiteral("<page number>"), QString::number(pages));
        if (!header.isEmpty()) {
            painter.drawText(QRect(page.left(), y, page.width(), headerLine), Qt::AlignLeft | Qt::AlignVCenter, header);
            y += headerLine;
        }
        int x = page.left();
        for (size_t i = 0; i < shown.size(); ++i) {
            const QRect cell(x, y, widths[i], headerLine);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter, column(shown[i])->m_caption);
            x += widths[i];
        }
        y += headerLine;
        painter.setFont(cellFont);
    };
    startPage();
    for (int r = 0; r < rows(); ++r) {
        if (y + line > page.bottom())
            startPage();
        if (m_print.rowShading && r % 2 == 1)
            painter.fillRect(QRect(page.left(), y, int(total * scale), line), QColor(230, 230, 230));
        int x = page.left();
        for (size_t i = 0; i < shown.size(); ++i) {
            const QRect cell(x, y, widths[i], line);
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, displayText(r, shown[i]));
            x += widths[i];
        }
        y += line;
    }
    return pages;
}

}  // namespace kalto::ui
