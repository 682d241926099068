#pragma once
// "Import Kalto &5.0": every project of a database of release 5 (the
// current layout, kind 1, or the older 5.001 layout, kind 5), with its plots
// and their form data, into the open user database.

#include "exchange/projects/ImportRunner.h"

namespace kalto::exchange {

// The release's values for the import frame.
const ImportDefinition& Release5Import();

// The button's command.
void ImportRelease5(frmProjectManager& manager);

}  // namespace kalto::exchange
