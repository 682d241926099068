#pragma once
// Lists of a project's plots long enough to be read as they are shown: a
// project may hold a hundred thousand plots, and a list that read them all
// before it opened would keep the user waiting each time.

#include "platform/db/Database.h"
#include "platform/ui/ListData.h"

#include <memory>

namespace kalto {

// The project's plots as the Table Entry Tool's plot list shows them: each
// plot's number, PlotID and form ("Long Form", "GIF Form", nothing for a plot
// of no kind), by number (letter case aside), kind and PlotID. Counted once;
// the rows a view shows, the row of a number and the rows a start typed
// finds are read through the index on project, number and kind, never the
// rows before them. A failure to read is said once, as the list's.
std::shared_ptr<const ui::ListReader> PlotsByNumber(const db::DatabasePtr& database, qint64 projectId);

// One kind's plots of the project as Delete Plot and Rename Plot list them,
// in the order the forms show them (by PlotID): each plot's number as
// stored, its place among the plots of its kind ("Plot 2 of 5") and its
// PlotID. A plot whose number holds nothing that can be typed (Null,
// blanks, characters that show nothing) is none to pick by it: it is left
// out, its place kept. Read as shown, as the list above.
std::shared_ptr<const ui::ListReader> KindPlotsByPlace(const db::DatabasePtr& database, qint64 projectId,
                                                       bool groundInspection);

}  // namespace kalto
