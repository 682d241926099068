#pragma once
// The copy state that Copy Form leaves for Paste Form: which plot was copied
// and which form's copy ran last. Nothing else of a copy is kept in memory:
// the copied rows live in the paste window.

#include <QString>

namespace kalto::copypaste {

class CopyPaste {
public:
    // The PlotID of the plot whose child rows (horizons, trees, layers ...)
    // the last copy of such a form took; 0 before the first.
    qint64 OldID = 0;
    // The key of the form whose copy class ran last ("Site", "Soil" ...),
    // probes included; empty before the first. The paste window's "Paste"
    // pastes by it.
    QString CopyFrom;
    // The database the plot OldID belongs to: a paste after another database
    // was opened must not take the rows of a plot that only shares its number.
    QString OldDatabase;
};

// The one copy state of the run.
inline CopyPaste gCopyPaste;

}  // namespace kalto::copypaste
