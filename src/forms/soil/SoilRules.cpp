#include "forms/soil/SoilRules.h"

#include "platform/ui/TypedNumber.h"

#include <cmath>

namespace kalto::soil {

namespace {

bool isEmpty(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

EntryVerdict refusal(const QString& message, const QString& focus = {})
{
    EntryVerdict v;
    v.passed = false;
    v.message = message;
    v.focus = focus;
    return v;
}

}  // namespace

bool isNumber(const QString& text)
{
    // The shared reading: "inf" and "nan" are no numbers a crew measures.
    return ui::readTypedNumber(text).has_value();
}

SeepageEntry seepageFormat(const QString& text)
{
    SeepageEntry out;
    out.text = text;
    // Stored as it reads: blanks around the depth are no part of it.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        out.text.clear();
        return out;
    }
    if (!isNumber(trimmed) && trimmed.compare(QStringLiteral("NP"), Qt::CaseInsensitive) != 0) {
        out.verdict = refusal(kSeepageFormatMessage);
        return out;
    }
    out.text = trimmed.toUpper();
    return out;
}

SeepageEntry seepageEntry(const QString& text, const QString& waterSource)
{
    SeepageEntry out = seepageFormat(text);
    if (out.verdict.passed && !out.text.isEmpty() && waterSource.isEmpty())
        out.verdict = refusal(kWaterSourceFirstMessage, kWaterSourceCombo);
    return out;
}

bool floodingFirstCharacterAllowed(QChar c)
{
    return QStringLiteral("AFORX").contains(c.toUpper());
}

EntryVerdict rootRestrictingDepthEntry(const QString& depth, const QString& type, bool goingToType)
{
    if (depth.isEmpty())
        return {};
    if (!isNumber(depth))
        return refusal(kDepthNumericMessage);
    if (type.isEmpty() && !goingToType)
        return refusal(kTypeFirstMessage, kRestrictingTypeCombo);
    return {};
}

bool depthWithoutType(const QString& type, const QString& depth)
{
    return type.isEmpty() && !depth.isEmpty();
}

RootsRule rootsRule(const QString& abundance, const QString& size)
{
    const bool abundancePair = abundance.contains(u'/');
    const bool sizePair = size.contains(u'/');
    RootsRule out;
    if (sizePair && !abundancePair) {
        out.refused = !abundance.isEmpty();
        return out;
    }
    if (abundancePair && !sizePair) {
        out.refused = !size.isEmpty();
        return out;
    }
    out.sizeNone = abundance == u"X";
    return out;
}

QVariant coarseFragmentTotal(const QVariant& gravel, const QVariant& cobbles, const QVariant& stones)
{
    if (isEmpty(gravel) && isEmpty(cobbles) && isEmpty(stones))
        return QVariant();
    double sum = 0;
    for (const QVariant* part : {&gravel, &cobbles, &stones}) {
        if (isEmpty(*part))
            continue;
        bool ok = false;
        const double value = part->toString().trimmed().toDouble(&ok);
        if (ok)
            sum += value;
    }
    return QVariant(qint64(std::llround(sum)));
}

std::optional<qint64> coarseFragmentWholeTotal(const QVariant& gravel, const QVariant& cobbles,
                                               const QVariant& stones)
{
    qint64 sum = 0;
    for (const QVariant* part : {&gravel, &cobbles, &stones}) {
        if (isEmpty(*part))
            continue;
        bool ok = false;
        const double value = part->toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        // The default rounding mode takes a half to the even neighbour.
        sum += qint64(std::nearbyint(value));
    }
    return sum;
}

}  // namespace kalto::soil
