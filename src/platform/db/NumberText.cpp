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
    // Plain decimals, also for the largest volumes.
    if (text.contains(u'e', Qt::CaseInsensitive) && std::isfinite(value)) {
        text = QString::number(double(value), 'f', 3);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
    }
    return text;
}

}  // namespace kalto::db
