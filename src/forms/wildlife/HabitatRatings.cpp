#include "forms/wildlife/HabitatRatings.h"

#include "platform/ui/TypedNumber.h"


namespace kalto::wildlife {

namespace {

template <typename Better>
Rating pick(Rating first, Rating second, Rating third, Better better)
{
    Rating winner;
    for (const Rating& r : {first, second, third})
        if (r && (!winner || better(*r, *winner)))
            winner = r;
    return winner;
}

}  // namespace

Rating RatingOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return ui::readTypedNumber(text);
}

Rating GetMax(Rating first, Rating second, Rating third)
{
    return pick(first, second, third, [](double a, double b) { return a > b; });
}

Rating GetMin(Rating first, Rating second, Rating third)
{
    return pick(first, second, third, [](double a, double b) { return a < b; });
}

RatingVerdict CheckContextRating(ContextRating edited, const ContextRatings& row)
{
    RatingVerdict verdict;
    const Rating low = GetMin(row.food, row.security, row.thermal);
    // Without food, security and thermal ratings there is nothing to hold
    // an entry against.
    if (!low)
        return verdict;
    const double high = *GetMax(row.food, row.security, row.thermal);
    const bool outOfRange = *low < 1 || high > 6;
    if (edited != ContextRating::Suitability) {
        if (high == 6)
            verdict.suitabilityIsSix = true;
        else if (outOfRange)
            verdict.refusal = kRatingOutOfRange;
        return verdict;
    }
    if (!row.suitability)
        return verdict;
    const double suit = *row.suitability;
    if (suit < *low || suit > high)
        verdict.refusal = kSuitabilityOutsideRatings;
    else if (high == 6 && suit < 6)
        verdict.refusal = kSuitabilityMustBeSix;
    else if (outOfRange)
        verdict.refusal = kRatingOutOfRange;
    return verdict;
}

}  // namespace kalto::wildlife
