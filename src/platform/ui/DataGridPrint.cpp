#include "platform/ui/DataGridParts.h"

#include <QPagedPaintDevice>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace kalto::ui {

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
    // A text wider than its column wraps inside it, at word boundaries and
    // inside a word only where one word is wider than the column; the row
    // grows to its tallest cell. Nothing is drawn across the next column.
    QTextOption wrapping(Qt::AlignLeft | Qt::AlignVCenter);
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const auto textRoom = [&](int i, int height) { return QRectF(0, 0, std::max(1, widths[i] - 4), height); };
    startPage();
    for (int r = 0; r < rows(); ++r) {
        std::vector<QString> texts;
        int height = line;
        for (size_t i = 0; i < shown.size(); ++i) {
            texts.push_back(displayText(r, shown[i]));
            const QRectF needed = painter.boundingRect(textRoom(int(i), line), texts.back(), wrapping);
            height = std::max(height, int(std::ceil(needed.height())) + 4);
        }
        height = std::min(height, std::max(line, page.height() - headerLine * 2));
        if (y + height > page.bottom())
            startPage();
        if (m_print.rowShading && r % 2 == 1)
            painter.fillRect(QRect(page.left(), y, int(total * scale), height), QColor(230, 230, 230));
        int x = page.left();
        for (size_t i = 0; i < shown.size(); ++i) {
            const QRect cell(x, y, widths[i], height);
            painter.save();
            painter.setClipRect(cell);
            painter.drawText(QRectF(cell.adjusted(2, 0, -2, 0)), texts[i], wrapping);
            painter.restore();
            x += widths[i];
        }
        y += height;
    }
    return pages;
}

}  // namespace kalto::ui

