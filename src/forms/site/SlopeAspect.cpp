#include "forms/site/SlopeAspect.h"

#include "platform/ui/TypedNumber.h"

#include <cmath>
#include <limits>

namespace kalto::site {

namespace {

// Ground without a direction of slope.
constexpr int kNoAspect = 999;

bool isSlopingPosition(const QString& p)
{
    return p == u"UP" || p == u"MD" || p == u"LW" || p == u"TO";
}

bool allowedWithZeroSlope(const QString& p)
{
    return p == u"DP" || p == u"LV" || p == u"CR" || p.isEmpty();
}

bool allowedWithPositiveSlope(const QString& p)
{
    return p == u"CR" || p == u"LV" || isSlopingPosition(p) || p.isEmpty();
}

// Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0.
double roundHalfEven(double x)
{
    const double low = std::floor(x);
    const double diff = x - low;
    if (diff < 0.5) return low;
    if (diff > 0.5) return low + 1;
    return std::fmod(low, 2.0) == 0.0 ? low : low + 1;
}

SiteVerdict refuse(const QString& message)
{
    return {false, message, ui::kAppTitle, ui::vbOKOnly, QString()};
}

}  // namespace

std::optional<std::int16_t> slopeAspectValue(const QString& text)
{
    const std::optional<double> d = ui::readTypedNumber(text);
    if (!d) return std::nullopt;
    const double whole = roundHalfEven(*d);
    if (whole < std::numeric_limits<std::int16_t>::min() || whole > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(whole);
}

SiteVerdict TestSlopeAspect(const SlopeAspectInput& boxes)
{
    // An absent value makes every comparison with it false.
    const std::optional<int> s = slopeAspectValue(boxes.slope);
    const std::optional<int> a = slopeAspectValue(boxes.aspect);
    const QString& p = boxes.mesoSlopePosition;

    if (s && *s != 0 && p == u"DP")
        return refuse(QStringLiteral("For Slope Position DP % Slope must be blank or 0"));
    if (s && *s >= 6 && p == u"LV")
        return refuse(QStringLiteral("For Slope Position LV % Slope must be blank or <6"));
    if (a && *a != kNoAspect && (p == u"DP" || p == u"LV"))
        return refuse(QStringLiteral("If Slope Position = DP or LV Aspect must be 999"));
    if (isSlopingPosition(p)) {
        if (s && *s <= 0)
            return refuse(QStringLiteral("IF Slope Position =") + p + QStringLiteral(" Percent Slope must be >0"));
        if (a && *a > 359)
            return refuse(QStringLiteral("IF Slope Position =") + p + QStringLiteral(" Aspect must be <360"));
    }
    if (s && *s == 0) {
        if (!allowedWithZeroSlope(p))
            return refuse(QStringLiteral("If %Slope =0 then Slope Position must be DP or LV or CR or blank"));
        if (a && *a != kNoAspect)
            return refuse(QStringLiteral("If %Slope =0 then Aspect must be 999"));
    }
    if (s) {
        if (*s > 0 && !allowedWithPositiveSlope(p))
            return refuse(QStringLiteral("If %Slope >0 then Slope Position must be CR or LV or UP or MD or LW or TO or Blank"));
        if (a && *a < 360 && *s <= 0)
            return refuse(QStringLiteral("If Aspect <360 then %Slope must be >0"));
    }
    // The last two rules read the texts afresh: they catch what is no number
    // (and whole numbers beyond 16 bits), which passed the rules above.
    if (!boxes.slope.isEmpty() && (!s || *s < 0))
        return refuse(QStringLiteral("Percent Slope must a positive number."));
    if (!boxes.aspect.isEmpty() && (!a || ((*a < 0 || *a > 359) && *a != kNoAspect)))
        return refuse(QStringLiteral("Aspect must be greater than or equal to 0 and less than 360 or equal to 999."));
    return {};
}

}  // namespace kalto::site
