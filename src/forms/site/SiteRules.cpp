#include "forms/site/SiteRules.h"

#include "platform/db/FieldTypes.h"
#include "platform/ui/TypedNumber.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace kalto::site {

namespace {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

std::optional<double> storedNumber(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

SiteVerdict refuse(const QString& message, const QString& title, const QString& focus = QString())
{
    return {false, message, title, ui::vbOKOnly, focus};
}

}  // namespace

std::optional<double> readNumber(const QString& text) { return ui::readTypedNumber(text); }

double roundToHundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}

QString percentText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

SiteFlag normaliseSiteFlag(const QVariant& stored)
{
    SiteFlag flag;
    if (isNull(stored)) {
        flag.value = 0;
        flag.write = true;
    } else if (storedNumber(stored) == 255.0) {
        flag.value = 1;
        flag.write = true;
    } else {
        flag.value = stored;
    }
    // The box shows only 0, 1 and 2; anything else leaves it as it was.
    if (const auto n = storedNumber(flag.value); n && (*n == 0 || *n == 1 || *n == 2))
        flag.checkState = static_cast<int>(*n);
    return flag;
}

SiteFlags normaliseSiteFlags(const QVariant& qelUnitFlag, const QVariant& moistureRegimeFlag,
                             const QVariant& siteSeriesFlag)
{
    return {{normaliseSiteFlag(qelUnitFlag), normaliseSiteFlag(moistureRegimeFlag), normaliseSiteFlag(siteSeriesFlag)}};
}

QString siteDateText(const QVariant& stored)
{
    if (isNull(stored) || stored.toString().trimmed().isEmpty()) return QString();
    const auto iso = db::toIsoDate(stored);
    if (!iso) return QString();
    const QDate date = QDate::fromString(iso->left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

EntryRule applyEntryRule(const SiteControl& control, const QString& text)
{
    if (control.lengthLimit > 0 && text.size() > control.lengthLimit)
        return {refuse(QStringLiteral("Please enter a maximum of %1 characters.").arg(control.lengthLimit),
                       ui::kAppTitle),
                text};
    if (control.numeric && !text.isEmpty() && !readNumber(text))
        return {refuse(QStringLiteral("Entry must be numeric."), ui::kAppTitle), text};
    if (control.upperCase) return {{}, text.toUpper()};
    return {{}, text};
}

double AddSubstrate(const SubstrateTexts& texts)
{
    double sum = 0;
    for (int i : {0, 2, 4, 1, 3, 5})
        sum += readNumber(texts[i]).value_or(0.0);
    return roundToHundredths(sum);
}

QString substrateTotalText(double total)
{
    return percentText(total);
}

SiteVerdict checkSubstrateTotal(const SubstrateTexts& texts)
{
    const double total = AddSubstrate(texts);
    if (total == 100.0 || total == 0.0) return {};
    return refuse(QStringLiteral("Substrate added up to ") + substrateTotalText(total) +
                      QStringLiteral("% it should add up to 100%.  Please correct."),
                  kSiteFormTitle, QStringLiteral("txtSubstrate(0)"));
}

}  // namespace kalto::site
