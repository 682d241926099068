#include "shell/FieldRanges.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace kalto {

namespace {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

NumberField ranged(double low, double high, bool highIncluded = true, std::optional<double> also = std::nullopt)
{
    return {NumberFieldKind::Ranged, FieldRange{low, high, highIncluded, also}};
}

// Lengths, diameters, heights, depths, distances, areas, ages, counts and
// indexes.
const NumberField kAtLeast0 = ranged(0, kNoLimit);
// Percentages of a whole: covers, contents, shares, remaining bark.
const NumberField kPercent = ranged(0, 100);
// Bearings of a transect.
const NumberField kBearing = ranged(0, 360);
// The aspect of a slope: a bearing below 360, or 999 where the ground has
// no direction of slope. The site form's leaving rules use the same range.
const NumberField kAspect = ranged(0, 359, true, 999);
const NumberField kMinutes = ranged(0, 60, false);
// The tilt of a woody piece from the horizontal; at 90 degrees the piece
// would stand upright and the line-intersect volume divides by cos(90) = 0.
const NumberField kTilt = ranged(0, 89);
const NumberField kPh = ranged(0, 14);
const NumberField kReading{NumberFieldKind::Reading, {}};
const NumberField kCode{NumberFieldKind::Code, {}};
const NumberField kInternal{NumberFieldKind::Internal, {}};

struct Entry {
    const char* name;
    NumberField meaning;
};

const Entry kFields[] = {
    // Keys, links and flags the program keeps.
    {"ProjectID", kInternal}, {"PlotID", kInternal}, {"TMP", kInternal}, {"ProjectType", kInternal},
    {"MensurationID", kInternal}, {"TreeAttID", kInternal}, {"CwdListID", kInternal}, {"PileID", kInternal},
    {"OrgHrzID", kInternal}, {"MinHrzID", kInternal}, {"WildHabListID", kInternal}, {"WildHabUseID", kInternal},
    {"WildHabManageID", kInternal}, {"VegLayerID", kInternal}, {"VegSpeciesID", kInternal},
    {"VegExtraInfoID", kInternal}, {"GrowthClassSIID", kInternal}, {"SiteSeriesFlag", kInternal},
    {"QelUnitFlag", kInternal}, {"MoistureRegimeFlag", kInternal}, {"TerrainMoreGeoInNotesFlag", kInternal},
    {"CommentsFlag", kInternal},
    // The woody debris form numbers transects 1 and 2 itself.
    {"TransectNum", kInternal},

    // Site: location.
    {"UTMZone", ranged(1, 60)}, {"UTMNorthing", kAtLeast0}, {"UTMEasting", kAtLeast0},
    {"XCoord", kReading}, {"YCoord", kReading},
    {"LatitudeDegree", ranged(-90, 90)}, {"LongitudeDegree", ranged(-180, 180)},
    {"LatitudeMinute", kMinutes}, {"LatitudeSecond", kMinutes},
    {"LongitudeMinute", kMinutes}, {"LongitudeSecond", kMinutes},
    // Site: classification and ground.
    {"SiteSeriesPrcnt", kPercent}, {"SiteSeries2Prcnt", kPercent}, {"SiteSeries3Prcnt", kPercent},
    {"Elevation", kAtLeast0},
    // Percent slope; the site form's leaving rules refuse a negative one too.
    {"SlopeGradient", kAtLeast0},
    {"Aspect", kAspect},
    {"SubstrateDecWood", kPercent}, {"SubstrateBedrock", kPercent}, {"SubstrateRocks", kPercent},
    {"SubstrateMineralSoil", kPercent}, {"SubstrateOrganicMatter", kPercent}, {"SubstrateWater", kPercent},
    {"StrataCoverHerb", kPercent}, {"StrataCoverMoss", kPercent}, {"StrataCoverShrub", kPercent},
    {"StrataCoverTree", kPercent},
    {"RootingDepth", kAtLeast0}, {"RootRestrictingDepth", kAtLeast0}, {"OrganicHorizonThickness", kAtLeast0},
    {"CoarseFragContent", kPercent}, {"CrownClosure", kPercent},
    // The option sets of the ground inspection page: component 1, 2 or 3.
    {"EcosystemComponent", kCode}, {"TerrainComponent", kCode},
    {"EC1PercentCover", kPercent}, {"EC2PercentCover", kPercent}, {"EC3PercentCover", kPercent},
    {"TC1PercentCover", kPercent}, {"TC2PercentCover", kPercent}, {"TC3PercentCover", kPercent},
    // Woody debris transects.
    {"T1Azimuth", kBearing}, {"T2Azimuth", kBearing},
    {"T1LineLengthObserved1", kAtLeast0}, {"T1LineLengthObserved2", kAtLeast0},
    {"T2LineLengthObserved1", kAtLeast0}, {"T2LineLengthObserved2", kAtLeast0},
    {"TotalLineLengthObserved", kAtLeast0},
    // Tree attributes header and the wildlife tree summary.
    {"BasalAreaFactor", kAtLeast0}, {"WildlifeTreeArea", kAtLeast0}, {"WildlifeTreeMinDBH", kAtLeast0},
    {"WildlifeTreeNoTrees", kAtLeast0}, {"WildlifeTreeNoOfDead", kAtLeast0}, {"WildlifeTreeNoOfLive", kAtLeast0},
    {"WildlifeTreeAvDBH", kAtLeast0}, {"WildlifeTreeAvLength", kAtLeast0},
    // Lichen loading classes run from 0 to 5.
    {"WildlifeTreeAvLichenLoading", ranged(0, 5)},

    // Mensuration (DBH, TreeNum and SlopeDistance also of the tree attributes).
    {"TreeNum", kAtLeast0}, {"DBH", kAtLeast0},
    {"SlopeTop", kReading}, {"SlopeBottom", kReading}, {"Slope", kReading},
    {"SlopeDistance", kAtLeast0}, {"HorizontalDistance", kAtLeast0}, {"Height", kAtLeast0},
    {"Height2DBH", kAtLeast0}, {"TotalHtCalc", kAtLeast0}, {"AgeBH", kAtLeast0}, {"TreeSiteIndex", kAtLeast0},
    // Tree attributes.
    {"RemainingBark", kPercent}, {"TopPercent", kReading}, {"BottomPercent", kReading},
    {"BottomPosition", kAtLeast0}, {"TreeLength", kAtLeast0}, {"Ht2LiveCrown", kAtLeast0},

    // Woody debris pieces and piles.
    {"Diameter", kAtLeast0}, {"Angle", kTilt}, {"AngleGround", kTilt}, {"Length", kAtLeast0},
    {"PieceNumber", kAtLeast0}, {"Volume", kAtLeast0}, {"HeightOfEnd", kAtLeast0},
    {"PileNumber", kAtLeast0}, {"PileSizeLength", kAtLeast0}, {"PileSizeWidth", kAtLeast0},
    {"PileSizeHeight", kAtLeast0}, {"PileDiameter", kAtLeast0},

    // Soil horizons.
    {"pHOrganic", kPh}, {"pHMineral", kPh}, {"DepthUpper", kAtLeast0}, {"DepthLower", kAtLeast0},
    {"vonPost", kCode},
    {"PercentCoarseFragsGravel", kPercent}, {"PercentCoarseFragsCobbles", kPercent},
    {"PercentCoarseFragsStones", kPercent}, {"PercentCoarseFragsTotal", kPercent},

    // Wildlife habitat ratings and evidence of use.
    {"PlotTypeFood", kCode}, {"PlotTypeSecurity", kCode}, {"PlotTypeThermal", kCode},
    {"ContextConfidence1", kCode}, {"ContextConfidence2", kCode}, {"ContextImpact1", kCode},
    {"ContextImpact2", kCode}, {"ContextFood", kCode}, {"ContextSecurity", kCode}, {"ContextThermal", kCode},
    {"ContextSuitability", kCode},
    {"ContextDistance1", kAtLeast0}, {"ContextDistance2", kAtLeast0},
    {"PlotNumberCount", kAtLeast0}, {"EUNumberCount1", kAtLeast0}, {"EUNumberCount2", kAtLeast0},

    // Vegetation.
    {"Cover", kPercent},
};

const QHash<QString, NumberField>& table()
{
    static const QHash<QString, NumberField> byName = [] {
        QHash<QString, NumberField> h;
        for (const Entry& e : kFields)
            h.insert(QString::fromLatin1(e.name).toLower(), e.meaning);
        return h;
    }();
    return byName;
}

}  // namespace

std::optional<NumberField> NumberFieldMeaning(const QString& fieldName)
{
    const auto it = table().constFind(fieldName.toLower());
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

bool InRange(const FieldRange& r, double value)
{
    if (r.alsoAllowed && value == *r.alsoAllowed)
        return true;
    return value >= r.low && (r.highIncluded ? value <= r.high : value < r.high);
}

namespace {

// 2147483647 written out, not as 2.14748e+09.
QString boundText(double v)
{
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(v, 'f', 0);
    return QString::number(v);
}

}  // namespace

QString RangeText(const FieldRange& r)
{
    if (std::isinf(r.high))
        return QStringLiteral("numbers of %1 or more").arg(boundText(r.low));
    if (!r.highIncluded)
        return QStringLiteral("numbers from %1 to less than %2").arg(boundText(r.low), boundText(r.high));
    if (r.alsoAllowed)
        return QStringLiteral("numbers from %1 to %2 (or %3)")
            .arg(boundText(r.low), boundText(r.high), boundText(*r.alsoAllowed));
    return QStringLiteral("numbers from %1 to %2").arg(boundText(r.low), boundText(r.high));
}

QStringList ListedNumberFields()
{
    QStringList names;
    for (const Entry& e : kFields)
        names << QString::fromLatin1(e.name);
    return names;
}

}  // namespace kalto
