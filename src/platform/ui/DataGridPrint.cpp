#include "platform/ui/DataGridParts.h"

#include <QPagedPaintDevice>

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

