#pragma once
// The Soil form's own rules that need no window: the seepage, flooding
// regime and root-restricting depth entries, the leave check's question,
// and the two rules of the horizon grids (root abundance against root size,
// the coarse-fragment total).

#include "forms/EntryVerdict.h"

#include <QChar>
#include <QString>
#include <QVariant>

#include <optional>

namespace kalto::soil {

inline const QString kSeepageFormatMessage = QStringLiteral("Please enter numeric or the letters NP only.");
inline const QString kWaterSourceFirstMessage = QStringLiteral("Please enter a water source before continuing.");
inline const QString kFloodingFirstCharacterMessage =
    QStringLiteral("Please enter an A, F, O, R, X as the first character.");
inline const QString kDepthNumericMessage = QStringLiteral("Please enter numeric values only");
inline const QString kTypeFirstMessage = QStringLiteral("Please enter a type before continuing.");
inline const QString kDepthWithoutTypeMessage =
    QStringLiteral("If Root Restricting Layer is blank then Depth must be Blank.");
inline const QString kDepthWithoutTypeTitle = QStringLiteral("Depth & RRLayer");
inline const QString kRootsPairMessage =
    QStringLiteral("If 2 Root Abundance codes have been selected then 2 Root Size codes are required.");

// The controls a refused entry sends the focus to.
inline const QString kWaterSourceCombo = QStringLiteral("cbo1(7)");
inline const QString kRestrictingTypeCombo = QStringLiteral("cbo1(9)");

// Whether a text reads as a number ("12", "12.5", " -3 ").
bool isNumber(const QString& text);

// The seepage box (a text field): a number or "NP" in any letter case,
// which is then stored trimmed and in upper case; an empty box (or blanks
// alone) stores Null and needs nothing else; a seepage needs a water source
// first. Every window that takes a seepage takes it through these.
struct SeepageEntry {
    EntryVerdict verdict;  // refused: the message, and the focus when it moves on
    QString text;          // what the box holds and stores
};
// The seepage itself, without the water source it needs.
SeepageEntry seepageFormat(const QString& text);
SeepageEntry seepageEntry(const QString& text, const QString& waterSource);

// Whether a character typed as the first one of the flooding regime is one
// of A, F, O, R or X (either case; the box is upper-cased when left).
bool floodingFirstCharacterAllowed(QChar c);

// The root-restricting depth needs its type, except while the user is on
// the way to the type combo.
EntryVerdict rootRestrictingDepthEntry(const QString& depth, const QString& type, bool goingToType);

// The leave check asks about a depth without a type.
bool depthWithoutType(const QString& type, const QString& depth);

// The roots of a horizon: a pair of abundances ("F/P") goes with a pair of
// sizes and a pair of sizes with a pair of abundances, unless the other is
// still empty; an abundance of "X" (none) makes the size "-".
struct RootsRule {
    bool refused = false;
    bool sizeNone = false;  // set the size to "-"
};
RootsRule rootsRule(const QString& abundance, const QString& size);

// The coarse-fragment total of a mineral horizon: the sum of gravel, cobbles
// and stones, an empty part counting 0; Null when all three are empty.
QVariant coarseFragmentTotal(const QVariant& gravel, const QVariant& cobbles, const QVariant& stones);
// The total as whole numbers: each part rounded to the nearest whole number
// (a half to the even one), an empty part counting 0, then added. Nothing
// when a part is no number: the stored total then stands.
std::optional<qint64> coarseFragmentWholeTotal(const QVariant& gravel, const QVariant& cobbles,
                                               const QVariant& stones);

}  // namespace kalto::soil
