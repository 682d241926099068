#pragma once
// "Import Kalto &3.0" and "Import Kalto &4.2": every project of a database
// of either older release, with its plots and their form data, into the
// open user database, through the import frame and the mapping of
// OlderLayouts.h.
//
// Both complete a file of another kind (after the user's Yes) from the
// installation's template of their release, and add the columns their
// statements read that earlier versions lacked; all of it in the working
// copy, never in the chosen file. Both then copy the plot tables merged
// into one plot row, the one-per-plot woody-debris and wildlife tables by
// update, and the child tables, in one transaction. 4.2 copies the ground
// inspection plots first, so that they take the lower keys, sets the
// terrain qualifiers from the old status columns, carries the terrain
// values the current terrain builder does not show into the soil notes, and
// gives its woody-debris pieces of species U the species X.

#include "exchange/projects/ImportRunner.h"

namespace kalto::exchange {

const ImportDefinition& Release30Import();
const ImportDefinition& Release42Import();

// The buttons' commands.
void ImportRelease30(frmProjectManager& manager);
void ImportRelease42(frmProjectManager& manager);

}  // namespace kalto::exchange
