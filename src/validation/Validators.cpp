#include "validation/Validators.h"

#include "validation/FormValidators.h"
#include "validation/SiteValidator.h"
#include "validation/ValidationRun.h"

namespace kalto::validation {

void RegisterFormValidators()
{
    RegisterValidator(QStringLiteral("Site"), ValidateSiteForm);
    RegisterValidator(QStringLiteral("Vegetation"), ValidateVegForm);
    RegisterValidator(QStringLiteral("Soil"), ValidateSoilForm);
    RegisterValidator(QStringLiteral("Mensuration"), ValidateMWForm);
    RegisterValidator(QStringLiteral("CWD"), ValidateCWDForm);
    RegisterValidator(QStringLiteral("Wildlife"), ValidateWHAForm);
    RegisterValidator(QStringLiteral("TreeAttributesForWildlife"), ValidateTreeAttributesWildlife);
}

}  // namespace kalto::validation
