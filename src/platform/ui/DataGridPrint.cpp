#include "platform/ui/DataGridParts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kalto::ui {

namespace {

// What a column needs on paper, in device pixels, margins included: its
// widest word, below which a word would break, and its widest line.
struct ColumnRoom {
    double least = 0;
    double most = 0;
};

void measure(const QFontMetricsF& metrics, const QString& text, double margins, ColumnRoom& room)
{
    if (text.isEmpty())
        return;
    qsizetype lineStart = 0;
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const QChar c = end ? QChar() : text[i];
        const bool lineEnd = end || c == u'\n' || c == u'\r';
        if (lineEnd || c.isSpace()) {
            if (wordStart >= 0)
                room.least = std::max(room.least, metrics.horizontalAdvance(text.mid(wordStart, i - wordStart)) + margins);
            wordStart = -1;
        } else if (wordStart < 0) {
            wordStart = i;
        }
        if (lineEnd) {
            room.most = std::max(room.most, metrics.horizontalAdvance(text.mid(lineStart, i - lineStart)) + margins);
            lineStart = i + 1;
        }
    }
}

// The columns printed side by side on one page width, and their widths.
struct Band {
    std::vector<size_t> columns;  // positions among the columns printed
    std::vector<int> widths;
    int width() const { return std::accumulate(widths.begin(), widths.end(), 0); }
};

// Gives the columns up to `spare` more room, each towards its target in
// proportion to what it lacks.
void widen(std::vector<double>& widths, const std::vector<double>& targets, double spare)
{
    double lacking = 0;
    for (size_t i = 0; i < widths.size(); ++i)
        lacking += std::max(0.0, targets[i] - widths[i]);
    if (lacking <= 0 || spare <= 0)
        return;
    const double share = std::min(1.0, spare / lacking);
    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] += std::max(0.0, targets[i] - widths[i]) * share;
}

Band makeBand(std::vector<size_t> columns, const std::vector<double>& widths)
{
    Band band;
    band.columns = std::move(columns);
    for (const double w : widths)
        band.widths.push_back(int(std::floor(w)));
    return band;
}

// Columns as wide as their texts, up to the page width. When the columns
// cannot each keep their widest word on one page width, they go across
// more page widths, each beginning with the first column again, rather
// than being squeezed until words break.
std::vector<Band> layOut(std::vector<ColumnRoom> rooms, double pageWidth)
{
    for (ColumnRoom& room : rooms) {
        room.least = std::min(room.least, pageWidth);
        room.most = std::min(std::max(room.most, room.least), pageWidth);
    }
    std::vector<double> least, most;
    for (const ColumnRoom& room : rooms) {
        least.push_back(room.least);
        most.push_back(room.most);
    }
    const double leastTotal = std::accumulate(least.begin(), least.end(), 0.0);
    if (rooms.size() < 2 || leastTotal <= pageWidth) {
        std::vector<size_t> all(rooms.size());
        std::iota(all.begin(), all.end(), size_t(0));
        std::vector<double> widths = least;
        widen(widths, most, pageWidth - leastTotal);
        return {makeBand(std::move(all), widths)};
    }
    // A long text wraps within a quarter of the page rather than a word
    // a line; the repeated first column takes at most a third.
    const auto comfortable = [&](size_t i) { return std::min(most[i], std::max(least[i], pageWidth / 4)); };
    const double first = std::min(comfortable(0), std::max(pageWidth / 3, std::min(least[0], pageWidth / 2)));
    const double room = pageWidth - first;
    std::vector<Band> bands;
    std::vector<size_t> columns;
    std::vector<double> widths, targets;
    double used = 0;
    const auto close = [&] {
        widen(widths, targets, room - used);
        columns.insert(columns.begin(), 0);
        widths.insert(widths.begin(), first);
        bands.push_back(makeBand(std::move(columns), widths));
        columns.clear();
        widths.clear();
        targets.clear();
        used = 0;
    };
    for (size_t i = 1; i < rooms.size(); ++i) {
        const double width = std::min(comfortable(i), room);
        if (!columns.empty() && used + width > room)
            close();
        columns.push_back(i);
        widths.push_back(width);
        targets.push_back(std::min(most[i], room));
        used += width;
    }
    if (!columns.empty())
        close();
    return bands;
}

}  // namespace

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
    const Walk walk(*this);
    const QRect page = painter.viewport();
    const double dpi = device->logicalDpiX();
    // A text keeps this far from its cell's edges, and a little more to the
    // right so that what was measured fits however it is laid out.
    const int margin = std::max(2, int(dpi * 0.03));
    const double margins = 2 * margin + std::max(1.0, dpi / 100);
    std::vector<int> shown;
    for (int c = 0; c < columnCount(); ++c)
        if (!m_view->isColumnHidden(c))
            shown.push_back(c);

    QFont headerFont(m_print.headerFontName.isEmpty() ? font().family() : m_print.headerFontName);
    headerFont.setPointSizeF(10);
    headerFont.setBold(true);
    QFont cellFont(m_print.fontName.isEmpty() ? font().family() : m_print.fontName);
    cellFont.setPointSizeF(9);
    const QFontMetricsF headerMetrics(headerFont, device);
    const QFontMetricsF cellMetrics(cellFont, device);
    const int line = int(std::ceil(cellMetrics.height())) + margin;
    const int headerLine = int(std::ceil(headerMetrics.height())) + margin;

    // Each column as wide as its caption and texts need, up to the page.
    std::vector<ColumnRoom> rooms(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        measure(headerMetrics, column(shown[i])->m_caption, margins, rooms[i]);
    for (int r = 0; r < rows(); ++r)
        for (size_t i = 0; i < shown.size(); ++i)
            measure(cellMetrics, displayText(r, shown[i]), margins, rooms[i]);
    const std::vector<Band> bands = layOut(std::move(rooms), page.width());

    // Captions and texts wider than their column wrap inside it at word
    // boundaries, inside a word only where one word is wider than the page;
    // a row grows to its tallest cell. Nothing is drawn across the next column.
    QTextOption wrapping(Qt::AlignLeft | Qt::AlignVCenter);
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption captionWrapping(Qt::AlignHCenter | Qt::AlignVCenter);
    captionWrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const auto textRoom = [&](int width, int height) { return QRectF(0, 0, std::max(1, width - 2 * margin), height); };

    int pages = 0;
    int y = 0;
    for (const Band& band : bands) {
        painter.setFont(headerFont);
        int captionHeight = headerLine;
        for (size_t i = 0; i < band.columns.size(); ++i) {
            const QRectF needed = painter.boundingRect(textRoom(band.widths[i], headerLine),
                                                       column(shown[band.columns[i]])->m_caption, captionWrapping);
            captionHeight = std::max(captionHeight, int(std::ceil(needed.height())) + margin);
        }
        captionHeight = std::min(captionHeight, std::max(headerLine, page.height() / 3));
        const auto startPage = [&] {
            if (pages > 0 || newPageFirst)
                device->newPage();
            ++pages;
            y = page.top();
            painter.setFont(headerFont);
            QString header = m_print.pageHeader;
            header.replace(QStringLiteral("<page number>"), QString::number(pages));
            if (!header.isEmpty()) {
                painter.drawText(QRect(page.left(), y, page.width(), headerLine), Qt::AlignLeft | Qt::AlignVCenter,
                                 header);
                y += headerLine;
            }
            int x = page.left();
            for (size_t i = 0; i < band.columns.size(); ++i) {
                const QRect cell(x, y, band.widths[i], captionHeight);
                painter.drawRect(cell);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(QRectF(cell.adjusted(margin, 0, -margin, 0)), column(shown[band.columns[i]])->m_caption,
                                 captionWrapping);
                painter.restore();
                x += band.widths[i];
            }
            y += captionHeight;
            painter.setFont(cellFont);
        };
        startPage();
        const int tallest = std::max(line, page.height() - headerLine - captionHeight);
        std::vector<QString> texts(band.columns.size());
        for (int r = 0; r < rows(); ++r) {
            int height = line;
            for (size_t i = 0; i < band.columns.size(); ++i) {
                texts[i] = displayText(r, shown[band.columns[i]]);
                if (texts[i].isEmpty())
                    continue;
                const QRectF needed = painter.boundingRect(textRoom(band.widths[i], line), texts[i], wrapping);
                height = std::max(height, int(std::ceil(needed.height())) + margin);
            }
            height = std::min(height, tallest);
            if (y + height > page.bottom())
                startPage();
            if (m_print.rowShading && r % 2 == 1)
                painter.fillRect(QRect(page.left(), y, band.width(), height), QColor(230, 230, 230));
            int x = page.left();
            for (size_t i = 0; i < band.columns.size(); ++i) {
                const QRect cell(x, y, band.widths[i], height);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(QRectF(cell.adjusted(margin, 0, -margin, 0)), texts[i], wrapping);
                painter.restore();
                x += band.widths[i];
            }
            y += height;
        }
    }
    return pages;
}

}  // namespace kalto::ui
