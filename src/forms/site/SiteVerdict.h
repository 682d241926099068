#pragma once
// The Site form's checks answer with the verdict every data form uses.

#include "forms/EntryVerdict.h"

namespace kalto::site {

using SiteVerdict = EntryVerdict;
using kalto::ShowVerdict;

}  // namespace kalto::site
