#pragma once
// "Export Kalto 4.2": the whole open user database (every project, every
// plot of either kind, every child row) into a new file of the 4.2 layout,
// made from the installation's "Template4.mdb".
//
// Each plot row is split over the 4.2 plot tables (tblEnv and one row each
// in tblSoil, tblVegMain, tblCWD and tblWildlifeHabitat), its columns
// mapped as OlderLayouts.h gives them; the soil notes and the terrain
// subtype and subclass codes, which 4.2 lacks, are folded into the 4.2
// SoilNotes (worked out beforehand into a TEMP table keyed by PlotID). The
// new file is filled in one transaction under a temporary name, on a
// connection of its own that links the user database for reading only, and
// put at the chosen name only once complete; a failure leaves nothing there
// and says why. The user database is only read: one that cannot be written
// exports as any other.
//
// The file holds the 4.2 layout in an SQLite file: "Import Kalto &4.2"
// reads it back; the old release's own program cannot open it.

#include "exchange/projects/UncarriedColumns.h"
#include "platform/db/Database.h"

#include <QString>

#include <optional>
#include <vector>

namespace kalto {
class frmProjectManager;
}

namespace kalto::exchange {

// The button's command: the save dialog, the question that names the
// columns the 4.2 layout cannot hold (when any holds a value), the export,
// "Finished Export".
void Export42(frmProjectManager& manager);

// Writes the open database into a new 4.2 file at `target`. Returns the
// message that says why nothing was written, or nullopt when the file is in
// place.
std::optional<QString> ExportTo42(const QString& target);

// A column of the current layout that no column of the 4.2 layout takes:
// its values are not in the exported file, or (the note says so) only as
// text in the 4.2 soil notes.
using Unheld42Column = UncarriedColumn;
std::vector<Unheld42Column> ColumnsThe42LayoutCannotHold(db::Database& db);

}  // namespace kalto::exchange
