#pragma once
// The rating rules of a plot in its context: food, security and thermal
// habitat are rated 1 to 6, the suitability is an average of them (so it
// lies between the lowest and the highest) and is 6 as soon as one of them
// is 6. The wildlife habitat form's ratings grid and the ground inspection
// form's habitat page rate by these.

#include <QString>

#include <optional>

namespace kalto::wildlife {

// A rating, absent when its cell is empty (or holds no number).
using Rating = std::optional<double>;

// The rating a cell's text stands for.
Rating RatingOf(const QString& text);

// The largest (smallest) of the ratings present; absent when none is.
Rating GetMax(Rating first, Rating second, Rating third);
Rating GetMin(Rating first, Rating second, Rating third);

inline const QString kSuitabilityOutsideRatings = QStringLiteral(
    "The suitability of a plot-in-context must be an average or weighted average of the FD, SH, and TH Ratings.  "
    "Therefore it cannot be below the lowest rating nor higher than the highest rating.  "
    "Please correct the plot-in-context ratings.");
inline const QString kSuitabilityMustBeSix = QStringLiteral(
    "If one of the primary life requisites is rated 6 then, by definition, suitability must be 6.  "
    "Please correct the plot-in-context ratings.");
inline const QString kRatingOutOfRange = QStringLiteral(
    "No rating should be lower than 1 or greater than 6.  Please correct the plot-in-context ratings.");

// The plot-in-context ratings of one row, the entry being made included.
struct ContextRatings {
    Rating food;
    Rating security;
    Rating thermal;
    Rating suitability;
};

enum class ContextRating { Food, Security, Thermal, Suitability };

struct RatingVerdict {
    QString refusal;                 // the message when the entry is refused; empty when it stands
    bool suitabilityIsSix = false;   // the row's suitability becomes 6
};

// The verdict on an entry in one of the four rated columns.
RatingVerdict CheckContextRating(ContextRating edited, const ContextRatings& row);

}  // namespace kalto::wildlife
