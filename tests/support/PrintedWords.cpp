/*
 * Runs pdftotext on a PDF and picks the pages and words out of its markup with one regular
 * expression. Matches come in document order, so a running page count is enough to place each
 * word. A run that fails or takes over a minute records a test failure and gives no words.
 */
#include "support/PrintedWords.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kalto::test {

std::vector<PrintedWord> PrintedWords(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) did not read " << pdf.toStdString();
        return {};
    }
    std::vector<PrintedWord> words;
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QString out = QString::fromUtf8(pdftotext.readAllStandardOutput());
    int page = -1;
    for (auto it = item.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only the "<page " alternative leaves the groups unset. The count starts at -1, so the
        // first page tag makes it 0.
        if (m.captured(5).isNull() && m.captured(1).isNull()) {
            ++page;
            continue;
        }
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), page});
    }
    return words;
}

bool Overlap(const PrintedWord& a, const PrintedWord& b)
{
    // Boxes may share up to half a unit on either axis without counting: a word ending at x 100.3
    // and one starting at 100.0 do not overlap.
    return a.page == b.page && a.xMin < b.xMax - 0.5 && b.xMin < a.xMax - 0.5 && a.yMin < b.yMax - 0.5 &&
           b.yMin < a.yMax - 0.5;
}

}  // namespace kalto::test
