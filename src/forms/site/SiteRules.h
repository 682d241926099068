#pragma once
// The Site form's own rules that need no window: the site flags as
// ReadGlobalRec normalises them, the date as the date box shows it, the
// entry rules of single boxes and the substrate total.

#include "forms/site/SiteFormLayout.h"
#include "forms/site/SiteVerdict.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace kalto::site {

// A box's text read as a number, with a point or the user's decimal
// separator (blanks around it ignored); nullopt when it holds none.
std::optional<double> readNumber(const QString& text);

// Percentages are added and compared in hundredths: decimal entries do not
// add up exactly in binary, and hundredths are as fine as anyone enters one.
double roundToHundredths(double value);
// A percentage in its shortest ordinary form (90, 99.5, 66.7).
QString percentText(double value);

// The three site flags, in the order ReadGlobalRec normalises them, and the
// check boxes that show them.
inline const std::array<QString, 3> kSiteFlagColumns{
    QStringLiteral("QelUnitFlag"), QStringLiteral("MoistureRegimeFlag"), QStringLiteral("SiteSeriesFlag")};
inline const std::array<QString, 3> kSiteFlagCheckBoxes{
    QStringLiteral("chkBio"), QStringLiteral("chkMoisture"), QStringLiteral("chkSite")};

struct SiteFlag {
    QVariant value;  // what the column holds after normalising
    bool write = false;  // the row must be edited to store `value`
    // The check box's value (0 unchecked, 1 checked, 2 grayed); nullopt when
    // the box cannot show the value and keeps what it showed.
    std::optional<int> checkState;
};

// A stored 255 becomes 1 and Null becomes 0, each with a write; any other
// value stays as it is, unwritten.
SiteFlag normaliseSiteFlag(const QVariant& stored);

// The three flags in the order of kSiteFlagColumns.
struct SiteFlags {
    std::array<SiteFlag, 3> flags;
    bool needsWrite() const { return flags[0].write || flags[1].write || flags[2].write; }
};
SiteFlags normaliseSiteFlags(const QVariant& qelUnitFlag, const QVariant& moistureRegimeFlag,
                             const QVariant& siteSeriesFlag);

// A stored date as the date box shows it, "mm/dd/yyyy"; empty for Null, an
// empty value or a text that holds no date.
QString siteDateText(const QVariant& stored);

// The outcome of a box's own entry rule, applied after the shared entry
// check and before the save.
struct EntryRule {
    SiteVerdict verdict;  // a refusal keeps the focus in the box; nothing is saved
    QString text;         // what the box holds and saves when it passes
};
EntryRule applyEntryRule(const SiteControl& control, const QString& text);

// The six substrate boxes' texts, txtSubstrate(0) to txtSubstrate(5).
using SubstrateTexts = std::array<QString, 6>;

// The sum of the six percentages, a box that is empty or holds no number
// counting 0. Added in double precision and rounded to hundredths, so that
// entries such as 0.1 + 84.2 + 15.7 make exactly 100.
double AddSubstrate(const SubstrateTexts& texts);

// The total as the message shows it: shortest ordinary form (90, 99.5).
QString substrateTotalText(double total);

// Passes when the total is 100 or 0; else the message under "Site Form"
// with the focus going to txtSubstrate(0).
SiteVerdict checkSubstrateTotal(const SubstrateTexts& texts);

}  // namespace kalto::site
