#pragma once
// The words of a printed PDF as pdftotext (poppler-utils), a reader we did
// not write, finds them: each with its box and its page.

#include <QString>

#include <vector>

namespace kalto::test {

struct PrintedWord {
    QString text;
    double xMin, yMin, xMax, yMax;
    int page;  // from 0
};

std::vector<PrintedWord> PrintedWords(const QString& pdf);

// Whether two words are printed over one another.
bool Overlap(const PrintedWord& a, const PrintedWord& b);

}  // namespace kalto::test
