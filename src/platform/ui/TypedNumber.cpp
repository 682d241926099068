#include "platform/ui/TypedNumber.h"

#include <QLocale>
#include <cmath>

namespace kalto::ui {

namespace {

std::optional<double> finite(double value, bool ok)
{
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> readWithPoint(const QString& trimmed)
{
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return finite(value, ok);
}

std::optional<double> readWithLocale(const QString& trimmed)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    return finite(value, ok);
}

}  // namespace

std::optional<double> readTypedNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (const std::optional<double> value = readWithPoint(trimmed))
        return value;
    return readWithLocale(trimmed);
}

QString storableNumberText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (readWithPoint(trimmed))
        return text;
    const std::optional<double> value = readWithLocale(trimmed);
    if (!value)
        return text;
    return QLocale::c().toString(*value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace kalto::ui
