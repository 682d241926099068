#include "platform/ui/TypedNumber.h"

#include <QLocale>
#include <cmath>

namespace kalto::ui {

namespace {

// The user's decimal separator when it is a single character other than
// the point; none otherwise.
std::optional<QChar> localeSeparator()
{
    const QString separator = QLocale().decimalPoint();
    if (separator.size() != 1 || separator.at(0) == u'.')
        return std::nullopt;
    return separator.at(0);
}

// The digits of a plain decimal number with a point as its separator: an
// optional sign, digits and at most one separator, at least one digit.
// Nothing when the text is not one.
std::optional<QString> plainDecimal(const QString& text)
{
    const QString trimmed = text.trimmed();
    const std::optional<QChar> other = localeSeparator();
    QString digits;
    digits.reserve(trimmed.size());
    bool separator = false;
    bool digit = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c >= u'0' && c <= u'9') {
            digit = true;
            digits += c;
        } else if ((c == u'+' || c == u'-') && i == 0) {
            digits += c;
        } else if ((c == u'.' || (other && c == *other)) && !separator) {
            separator = true;
            digits += u'.';
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return digits;
}

}  // namespace

std::optional<double> readTypedNumber(const QString& text)
{
    const std::optional<QString> digits = plainDecimal(text);
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(*digits, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString storableNumberText(const QString& text)
{
    const std::optional<double> value = readTypedNumber(text);
    const std::optional<QChar> other = localeSeparator();
    if (!value || !other || !text.contains(*other))
        return text;
    return QLocale::c().toString(*value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace kalto::ui
