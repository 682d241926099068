#include "validation/Validators.h"

#include "validation/SiteValidator.h"
#include "validation/ValidationRun.h"

namespace kalto::validation {

void RegisterFormValidators()
{
    RegisterValidator(QStringLiteral("Site"), ValidateSiteForm);
}

}  // namespace kalto::validation
