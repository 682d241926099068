#include "forms/site/SiteVerdict.h"

namespace kalto::site {

bool ShowVerdict(const SiteVerdict& verdict)
{
    if (verdict.passed) return true;
    ui::MsgBox(verdict.message, verdict.flags, verdict.title);
    return false;
}

}  // namespace kalto::site
