#include "platform/ui/ListData.h"

#include "platform/ui/ListAccess.h"
#include "platform/ui/Ui.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace kalto::ui {

ListData::Rows& ListData::changing()
{
    // Rows added take the place of a reader's.
    m_reader.reset();
    if (!m_rows)
        m_rows = new Rows;
    Rows& rows = *m_rows;  // detached from any copy
    rows.widths.clear();
    return rows;
}

void ListData::setColumnCount(int count)
{
    m_columns.resize(size_t(std::max(count, 0)));
}

void ListData::setColumns(const QStringList& captions)
{
    setColumnCount(int(captions.size()));
    for (int i = 0; i < captions.size(); ++i)
        m_columns[size_t(i)].caption = captions[i];
}

QString ListData::caption(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[size_t(column)].caption : QString();
}

void ListData::setCaption(int column, const QString& caption)
{
    if (column < 0)
        return;
    if (column >= columnCount())
        setColumnCount(column + 1);
    m_columns[size_t(column)].caption = caption;
}

int ListData::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[size_t(column)].width : 0;
}

void ListData::setColumnWidth(int column, int twips)
{
    if (column < 0)
        return;
    if (column >= columnCount())
        setColumnCount(column + 1);
    m_columns[size_t(column)].width = std::max(twips, 0);
}

bool ListData::hasCaptions() const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [](const Column& c) { return !c.caption.isEmpty(); });
}

void ListData::addItem(const QString& row, QChar separator)
{
    addRow(row.split(separator));
}

void ListData::startRow(int cells)
{
    if (cells > columnCount())
        setColumnCount(cells);
    Rows& r = changing();
    r.rowStart.push_back(int(r.cellStart.size()));
}

template <typename Cells>
void ListData::appendRow(const Cells& cells)
{
    startRow(int(cells.size()));
    Rows& r = *m_rows;
    for (const auto& cell : cells) {
        r.cellStart.push_back(int(r.text.size()));
        r.text.append(cell);
    }
}

void ListData::addRow(const QStringList& cells)
{
    appendRow(cells);
}

void ListData::addRow(std::initializer_list<QString> cells)
{
    appendRow(cells);
}

void ListData::addRowOfViews(std::initializer_list<QStringView> cells)
{
    appendRow(cells);
}

void ListData::addUtf8Row(std::initializer_list<QByteArrayView> cells)
{
    startRow(int(cells.size()));
    Rows& r = *m_rows;
    // UTF-16 never takes more units than UTF-8 takes bytes: room for the
    // whole row first, then each cell decoded in place.
    qsizetype bytes = 0;
    for (const QByteArrayView cell : cells)
        bytes += cell.size();
    const qsizetype start = r.text.size();
    r.text.resize(start + bytes);
    QChar* const base = r.text.data();
    QChar* out = base + start;
    std::optional<QStringDecoder> decode;
    for (const QByteArrayView cell : cells) {
        r.cellStart.push_back(int(out - base));
        // Plain ASCII (most codes and plot numbers) is widened as it is;
        // anything else goes through the decoder.
        const auto ascii = std::find_if(cell.begin(), cell.end(), [](char c) { return uchar(c) >= 0x80; });
        if (ascii == cell.end()) {
            for (const char c : cell)
                *out++ = QChar(uchar(c));
            continue;
        }
        if (!decode)
            decode.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decode->appendToBuffer(out, cell);
    }
    r.text.truncate(out - base);
}

void ListData::reserveRows(int rows, int characters)
{
    if (rows <= 0)
        return;
    Rows& r = changing();
    r.rowStart.reserve(r.rowStart.size() + size_t(rows));
    r.cellStart.reserve(r.cellStart.size() + size_t(rows) * size_t(std::max(columnCount(), 1)));
    if (characters > 0)
        r.text.reserve(r.text.size() + qsizetype(rows) * characters);
}

void ListData::removeAll()
{
    // The rows an open popup shows stay with it.
    m_rows.reset();
    m_reader.reset();
    m_row = -1;
}

void ListData::setReader(std::shared_ptr<const ListReader> reader)
{
    removeAll();
    m_reader = std::move(reader);
}

int ListData::rows() const
{
    if (m_reader)
        return m_reader->count();
    return m_rows ? int(m_rows->rowStart.size()) : 0;
}

QStringView ListData::cellView(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0)
        return {};
    if (m_reader)
        return m_reader->cell(row, column);
    const Rows& r = *m_rows;
    const size_t first = size_t(r.rowStart[size_t(row)]);
    const size_t end = size_t(row) + 1 < r.rowStart.size() ? size_t(r.rowStart[size_t(row) + 1]) : r.cellStart.size();
    const size_t at = first + size_t(column);
    if (at >= end)
        return {};
    const qsizetype from = r.cellStart[at];
    const qsizetype to = at + 1 < r.cellStart.size() ? r.cellStart[at + 1] : r.text.size();
    return QStringView(r.text).mid(from, to - from);
}

QString ListData::cell(int row, int column) const
{
    return cellView(row, column).toString();
}

int ListData::find(const QString& text) const
{
    if (m_reader)
        return m_reader->find(text);
    int other = -1;
    for (int i = 0; i < rows(); ++i) {
        const QStringView v = cellView(i, m_valueColumn);
        if (v == text)
            return i;
        if (other < 0 && v.compare(text, Qt::CaseInsensitive) == 0)
            other = i;
    }
    return other;
}

int ListData::findStartingWith(int column, QStringView typed, int from) const
{
    const int count = rows();
    if (count == 0)
        return -1;
    from = std::clamp(from, 0, count - 1);
    if (m_reader)
        return m_reader->findStartingWith(column, typed, from);
    for (int i = 0; i < count; ++i) {
        const int row = (from + i) % count;
        if (cellView(row, column).startsWith(typed, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}


void ListData::setRow(int row)
{
    m_row = std::clamp(row, -1, rows());
}

// --- Popup ------------------------------------------------------------------

class ListPopup::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(const ListData& list)
    {
        beginResetModel();
        m_list = list;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_list.rows(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_list.columnCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_list.cell(index.row(), index.column());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_list.caption(section);
        return {};
    }
    const ListData& list() const { return m_list; }

    // Type-ahead: the view's search for the rows whose text begins with
    // what was typed goes over the list in place, every row of it.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override
    {
        const Qt::MatchFlags plain = Qt::MatchStartsWith | Qt::MatchWrap;
        if (role != Qt::DisplayRole || hits != 1 || (flags & ~Qt::MatchWrap) != Qt::MatchStartsWith ||
            !start.isValid() || value.typeId() != QMetaType::QString)
            return QAbstractTableModel::match(start, role, value, hits, flags);
        const QString typed = value.toString();
        int row = m_list.findStartingWith(start.column(), typed, start.row());
        // Without wrapping, no row before the start is one.
        if (row >= 0 && (flags & plain) != plain && row < start.row())
            row = -1;
        return row < 0 ? QModelIndexList() : QModelIndexList{index(row, start.column())};
    }

private:
    ListData m_list;
};

CharacterWidths::CharacterWidths(const QFontMetrics& metrics) : m_metrics(std::make_unique<QFontMetrics>(metrics)) {}

CharacterWidths::~CharacterWidths() = default;

int CharacterWidths::summed(QStringView text)
{
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        sum += advance(c);
    }
    return sum;
}

int CharacterWidths::summedUtf8(QByteArrayView text)
{
    int sum = 0;
    for (const char c : text) {
        if (uchar(c) >= 0x80)
            return summed(QString::fromUtf8(text));
        sum += advance(char32_t(uchar(c)));
    }
    return sum;
}

int CharacterWidths::whole(QStringView text) const
{
    return m_metrics->horizontalAdvance(text.toString());
}

int CharacterWidths::advance(char32_t c)
{
    if (c < kDirect) {
        int& known = m_direct[c];
        if (known < 0)
            known = whole(QString::fromUcs4(&c, 1));
        return known;
    }
    const auto found = m_other.constFind(c);
    if (found != m_other.constEnd())
        return *found;
    const int width = whole(QString::fromUcs4(&c, 1));
    m_other.insert(c, width);
    return width;
}

namespace {

// The width of a column's widest entry, without shaping every entry of a
// long list at each drop (a list of a hundred thousand plots): each entry is
// sized as the sum of its characters' own widths, and the entries that sum
// to the most are measured whole. The column is as wide as the widest of
// either, so that no entry is cut short where the sum falls short of the
// shaped text.
int widestOf(const ListData& list, int column, const QFontMetrics& metrics)
{
    // The few entries whose sums are the largest.
    constexpr int kMeasuredWhole = 32;
    CharacterWidths widths(metrics);
    std::vector<std::pair<int, int>> largest;  // (sum, row), smallest first
    int most = 0;
    const int rows = list.rows();
    for (int r = 0; r < rows; ++r) {
        const int sum = widths.summed(list.cellView(r, column));
        most = std::max(most, sum);
        if (int(largest.size()) < kMeasuredWhole || sum > largest.front().first) {
            if (int(largest.size()) == kMeasuredWhole) {
                std::pop_heap(largest.begin(), largest.end(), std::greater<>());
                largest.pop_back();
            }
            largest.emplace_back(sum, r);
            std::push_heap(largest.begin(), largest.end(), std::greater<>());
        }
    }
    for (const auto& [sum, row] : largest)
        most = std::max(most, widths.whole(list.cellView(row, column)));
    return most;
}

}  // namespace

int ListData::widestEntry(int column, const QFont& font) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    if (m_reader)
        return m_reader->widestEntry(column, font);
    if (!m_rows)
        return 0;
    const QString key = font.key();
    auto known = std::find_if(m_rows->widths.begin(), m_rows->widths.end(), [&](const auto& w) { return w.first == key; });
    if (known == m_rows->widths.end()) {
        m_rows->widths.emplace_back(key, std::vector<int>());
        known = m_rows->widths.end() - 1;
    }
    std::vector<int>& widths = known->second;
    if (widths.size() < size_t(columnCount()))
        widths.resize(size_t(columnCount()), -1);
    if (widths[size_t(column)] < 0)
        widths[size_t(column)] = widestOf(*this, column, QFontMetrics(font));
    return widths[size_t(column)];
}

namespace {

// The list's table tells the accessibility bus of the current row and the
// selection in the list's own terms: its cells are those of the columns
// shown (see ListAccess).
class ListView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QAbstractItemView::currentChanged(current, previous);
        if (hasFocus() && current.isValid())
            announceListRow(this, QAccessible::Focus, current.row());
    }
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        QAbstractItemView::selectionChanged(selected, deselected);
        if (!deselected.isEmpty())
            announceListRow(this, QAccessible::SelectionRemove, deselected.indexes().value(0).row());
        if (!selected.isEmpty())
            announceListRow(this, QAccessible::SelectionAdd, selected.indexes().value(0).row());
    }
};

}  // namespace

ListPopup::ListPopup(QWidget* owner) : QFrame(owner, Qt::Popup)
{
    // Before the table is made, so that the bus never knows it otherwise.
    exposeListsToAccessibility();
    m_view = new ListView(this);
    m_model = new Model(this);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            pick(index.row());
    });
}

void ListPopup::pick(int row)
{
    if (row < 0 || row >= m_model->rowCount({}))
        return;
    hide();
    emit picked(row);
}

ListPopup::~ListPopup() = default;

void ListPopup::popup(const ListData& list, const QRect& anchor, int listWidth)
{
    m_model->reset(list);
    // A column is at least as wide as it was set, and as wide as its widest
    // entry or caption, so that no description is cut short; a hidden
    // column (width 0) stays hidden.
    const QFontMetrics captions(m_view->horizontalHeader()->font());
    const int padding = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
    int total = 0;
    for (int c = 0; c < list.columnCount(); ++c) {
        int w = twipsToPixels(list.columnWidth(c));
        if (w > 0) {
            if (list.hasCaptions())
                w = std::max(w, captions.horizontalAdvance(list.caption(c)) + padding);
            w = std::max(w, list.widestEntry(c, m_view->font()) + padding);
        }
        m_view->setColumnWidth(c, w);
        m_view->setColumnHidden(c, w == 0);
        total += w;
    }
    m_view->horizontalHeader()->setVisible(list.hasCaptions());
    // Twelve rows at most, and every row of a shorter list, whole: the
    // frames, the captions and any scroll bar come on top of the rows.
    const int shown = std::clamp(list.rows(), 1, 12);
    const QMargins margins = layout()->contentsMargins();
    const int chromeWidth = 2 * frameWidth() + margins.left() + margins.right() + 2 * m_view->frameWidth();
    const int chromeHeight = 2 * frameWidth() + margins.top() + margins.bottom() + 2 * m_view->frameWidth();
    const int rowsWidth = std::max(listWidth > 0 ? twipsToPixels(listWidth) : 0, total);
    const int scrollBarWidth = list.rows() > shown ? m_view->verticalScrollBar()->sizeHint().width() : 0;
    int width = std::max(rowsWidth + chromeWidth + scrollBarWidth, anchor.width());
    if (const QScreen* screen = QGuiApplication::screenAt(anchor.center()))
        width = std::min(width, screen->availableGeometry().width());
    int height = shown * m_view->verticalHeader()->defaultSectionSize() + chromeHeight;
    if (list.hasCaptions())
        height += m_view->horizontalHeader()->sizeHint().height();
    if (total > width - chromeWidth - scrollBarWidth)
        height += m_view->horizontalScrollBar()->sizeHint().height();
    // The layout may ask for more than that; the size it gets is the one placed.
    layout()->activate();
    resize(width, height);
    const QSize placed = size();

    QPoint at = anchor.bottomLeft() + QPoint(0, 1);
    if (const QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect area = screen->availableGeometry();
        if (at.y() + placed.height() > area.bottom() + 1 && anchor.top() - placed.height() >= area.top())
            at.setY(anchor.top() - placed.height());
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.left() + area.width() - placed.width())));
    }
    move(at);

    const int current = list.row() >= 0 && list.row() < list.rows() ? list.row() : list.find(QString());
    if (current >= 0 && current < list.rows()) {
        m_view->selectRow(current);
        m_view->scrollTo(m_model->index(current, 0));
    } else if (list.rows() > 0) {
        m_view->setCurrentIndex(m_model->index(0, 0));
        m_view->clearSelection();
    }
    show();
    // A window system that frames popups makes them wider than placed.
    if (const QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        if (frame.right() > area.right() && frame.width() <= area.width())
            move(pos() - QPoint(frame.right() - area.right(), 0));
    }
    m_view->setFocus(Qt::PopupFocusReason);
    // A table takes the focus silently: the row the list opens on is said.
    announceListRow(m_view, QAccessible::Focus, m_view->currentIndex().row());
}

bool ListPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab: {
            const QModelIndex index = m_view->currentIndex();
            hide();
            if (index.isValid())
                emit picked(index.row());
            return true;
        }
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hide();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // The first and the last row of the list, as in any list; the
            // table would only go along the row.
            if (key->modifiers() == Qt::NoModifier && m_model->rowCount({}) > 0) {
                const int row = key->key() == Qt::Key_Home ? 0 : m_model->rowCount({}) - 1;
                m_view->selectRow(row);
                m_view->scrollTo(m_model->index(row, 0));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ListPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

}  // namespace kalto::ui
