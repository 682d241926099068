#include "forms/site/MultiSiteRules.h"

#include "forms/site/SiteRules.h"
#include "shell/FieldChecks.h"

#include <cmath>
#include <optional>

namespace kalto::site {

namespace {

const QString kNumericMessage = QStringLiteral("Please limit your entry to numeric characters.");
const QString kRangeMessage = QStringLiteral("Please limit your entry to a number from 0 to 100.");

SiteVerdict invalidEntry(const QString& message, int box)
{
    return {false, message, kInvalidDataEntryTitle, ui::vbOKOnly | ui::vbCritical, percentBoxName(box)};
}

// The percentage a box holds: empty counts 0; a refusal when it is no
// number or lies outside 0 to 100.
std::optional<double> percentOf(const QString& text, int box, SiteVerdict& verdict)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> value = readNumber(text);
    if (!value) {
        verdict = invalidEntry(kNumericMessage, box);
        return std::nullopt;
    }
    if (*value < 0 || *value > 100) {
        verdict = invalidEntry(kRangeMessage, box);
        return std::nullopt;
    }
    return value;
}

}  // namespace

QString percentBoxName(int box)
{
    return QStringLiteral("Text(%1)").arg(box + 1);
}

PercentEntry leavePercentBox(const SitePercents& texts, int box)
{
    PercentEntry entry{{}, texts};
    // Only the box just left is checked; the others were checked when they
    // were left, or came from the plot as they stand.
    if (!percentOf(texts[size_t(box)], box, entry.verdict))
        return entry;

    SitePercents& out = entry.texts;
    for (QString& text : out)
        if (text.trimmed().isEmpty())
            text = QStringLiteral("0");
    std::array<double, 3> p{};
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = readNumber(out[i]).value_or(0.0);

    if (roundToHundredths(p[0] + p[1] + p[2]) <= 100)
        return entry;
    const auto setBox = [&out](int i, double value) { out[size_t(i)] = percentText(roundToHundredths(value)); };
    if (box == 0 || box == 1) {
        if (roundToHundredths(p[0] + p[1]) <= 100) {
            setBox(2, 100 - (p[0] + p[1]));
        } else {
            setBox(2, 0);
            setBox(box == 0 ? 1 : 0, 100 - p[size_t(box)]);
        }
    } else {
        if (roundToHundredths(p[1] + p[2]) <= 100) {
            setBox(0, 100 - (p[1] + p[2]));
        } else {
            setBox(0, 0);
            setBox(1, 100 - p[2]);
        }
    }
    return entry;
}

ReturnPercents returnPercents(const SitePercents& texts)
{
    ReturnPercents result;
    int sum = 0;
    for (int box = 0; box < 3; ++box) {
        const std::optional<double> value = percentOf(texts[size_t(box)], box, result.verdict);
        if (!value)
            return result;
        // Ties to the even neighbour, as the rounding mode of the machine does.
        result.whole[size_t(box)] = int(std::nearbyint(*value));
        sum += result.whole[size_t(box)];
    }
    if (sum > 100)
        result.verdict = {false, QStringLiteral("The total of Site1 - Site3 percent cannot be over 100%. Please correct."),
                          kMultiSiteTitle, ui::vbOKOnly, QString()};
    return result;
}

}  // namespace kalto::site
