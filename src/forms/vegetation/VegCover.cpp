#include "forms/vegetation/VegCover.h"

#include "forms/vegetation/VegLayers.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"

namespace kalto::veg {

namespace {

void tell(const QString& message, int icon)
{
    ui::MsgBox(message, ui::vbOKOnly | icon, kInvalidDataEntryTitle);
}

}  // namespace

std::optional<QString> TakeCoverCell(const QString& typed)
{
    const std::optional<double> cover = ui::readTypedNumber(typed);
    if (!cover) {
        tell(QStringLiteral("Please limit your entry to numeric characters."), ui::vbCritical);
        return std::nullopt;
    }
    if (*cover == 0) {
        tell(QStringLiteral("Please limit your entry to a number greater than zero."), 0);
        return std::nullopt;
    }
    // A cover is a percentage.
    if (RefuseImpossibleValue(kCoverField, *cover))
        return std::nullopt;
    return ui::storableNumberText(typed.trimmed());
}

bool CoverRowPasses(const QString& coverText)
{
    const std::optional<double> cover = ui::readTypedNumber(coverText);
    if (!cover) {
        tell(QStringLiteral("Please limit your Cover value to numeric characters."), ui::vbCritical);
        return false;
    }
    if (*cover == 0) {
        tell(QStringLiteral("Please limit your Cover value to a number greater than zero."), 0);
        return false;
    }
    return true;
}

}  // namespace kalto::veg
