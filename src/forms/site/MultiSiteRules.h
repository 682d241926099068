#pragma once
// The percentages of the multiple site series dialog without its window:
// the check of a percent box when it is left, the rebalancing that keeps the
// three at no more than 100 together, and the whole-number check of Return.
// Sums and differences are taken in double precision and compared in
// hundredths (roundToHundredths), so 0.01 + 65.66 + 34.33 makes 100.

#include "forms/site/SiteVerdict.h"

#include <QString>

#include <array>

namespace kalto::site {

// The texts of the percent boxes Text(1), Text(2) and Text(3).
using SitePercents = std::array<QString, 3>;

inline const QString kMultiSiteTitle = QStringLiteral("Multiple Site Series");

// The object name of percent box i (0 to 2): "Text(1)" to "Text(3)".
QString percentBoxName(int box);

struct PercentEntry {
    // A refusal names its box as the focus; the texts are then unchanged.
    SiteVerdict verdict;
    // The boxes once the entry is taken: empty ones hold "0", and when the
    // three came to more than 100 the others were rebalanced to make 100.
    SitePercents texts;
};

// Leaving percent box `box` (0 to 2). The box just left keeps its value.
PercentEntry leavePercentBox(const SitePercents& texts, int box);

struct ReturnPercents {
    SiteVerdict verdict;
    // Each box as the nearest whole number, a half going to the even
    // neighbour (32.5 gives 32, 33.5 gives 34); what Return writes.
    std::array<int, 3> whole{};
};

// Return's check: every box a number from 0 to 100 (an empty one counts 0)
// and the three whole numbers together no more than 100.
ReturnPercents returnPercents(const SitePercents& texts);

}  // namespace kalto::site
