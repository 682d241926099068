#include "forms/wildlife/WildlifeSummary.h"

#include "platform/ui/TypedNumber.h"

#include <cmath>

namespace kalto::wildlife {

std::optional<long long> WholeNumberOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> number = ui::readTypedNumber(text);
    // Beyond what a whole number holds the box is no count the rules know.
    if (!number || std::fabs(*number) > 9.0e15)
        return std::nullopt;
    return static_cast<long long>(std::nearbyint(*number));  // the default rounding mode: halves to even
}

bool LichenLoadingPasses(const QString& text)
{
    // The same range as the box's entry check, so that what is taken on
    // entry is never refused on leaving, nor the other way round.
    const std::optional<double> loading = ui::readTypedNumber(text);
    return !loading || (*loading >= 0 && *loading <= 5);
}

QString TreeCountText(const QString& dead, const QString& live)
{
    return QString::number(WholeNumberOf(dead).value_or(0) + WholeNumberOf(live).value_or(0));
}

}  // namespace kalto::wildlife
