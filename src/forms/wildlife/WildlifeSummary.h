#pragma once
// The rules of the wildlife tree summary: the average lichen loading class
// lies between 0 and 5, and the number of trees is the dead ones plus the
// live ones.

#include <QString>

#include <optional>

namespace kalto::wildlife {

// The summary boxes of the wildlife form and of page 2 of the ground
// inspection form: caption and field, in the order of Text2(0) to Text2(8).
struct SummaryBox {
    const char* caption;
    const char* field;
};
inline constexpr SummaryBox kSummaryBoxes[] = {
    {"BAF", "BasalAreaFactor"},
    {"Area", "WildlifeTreeArea"},
    {"Min DBH", "WildlifeTreeMinDBH"},
    {"No.  trees", "WildlifeTreeNoTrees"},
    {"No.  dead", "WildlifeTreeNoOfDead"},
    {"No.  live", "WildlifeTreeNoOfLive"},
    {"Av. DBH (cm)", "WildlifeTreeAvDBH"},
    {"Av Length (m)", "WildlifeTreeAvLength"},
    {"Av lich load cl", "WildlifeTreeAvLichenLoading"},
};
inline constexpr int kTreeCountBox = 3;
inline constexpr int kDeadBox = 4;
inline constexpr int kLiveBox = 5;
inline constexpr int kLichenBox = 8;

inline const QString kLichenRangeMessage = QStringLiteral("Please limit your entries to between 0 and 5.");

// A summary box's text as a whole number: rounded to the nearest, halves to
// the even neighbour (5.5 is 6, -0.5 is 0); nothing for an empty box or a
// text that is no number.
std::optional<long long> WholeNumberOf(const QString& text);

// Whether the lichen loading box may stand: empty, no number (the field's
// own check speaks for that), or a number from 0 to 5.
bool LichenLoadingPasses(const QString& text);

// "No.  trees" for the "No.  dead" and "No.  live" boxes, an empty box (or
// no number) counting as 0, as a plain whole number.
QString TreeCountText(const QString& dead, const QString& live);

}  // namespace kalto::wildlife
