#include "platform/db/NumberText.h"

#include <cmath>

namespace kalto::db {

QString EngineNumberText(double value)
{
    // Qt writes numbers the same on every machine, with a point.
    return QString::number(value, 'g', 15);
}

QString SingleText(float value)
{
    QString text = QString::number(double(value), 'g', 7);
    if (!text.contains(u'e', Qt::CaseInsensitive) || !std::isfinite(value)) return text;
    // Plain decimals, also for the largest volumes and the smallest values:
    // a large one with its whole digits, a small one with its 7 significant
    // digits (never rounded to 0).
    const double rounded = text.toDouble();
    const int decimals = std::fabs(rounded) >= 1 ? 3 : 6 - int(std::floor(std::log10(std::fabs(rounded))));
    text = QString::number(std::fabs(rounded) >= 1 ? double(value) : rounded, 'f', decimals);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

}  // namespace kalto::db
