#pragma once
// Copy Form and Paste Form of the mensuration form (frmMensuration): the
// plot's mensuration surveyor and its measured trees, listed as they come,
// straight into the paste window. A pasted tree row replaces the target's
// trees by copies of the copied plot's trees as they stand when the paste
// runs. The paste window stays open after a paste, so the same rows can go
// into further plots.

#include <QString>

namespace kalto::copypaste {

struct ChildRows;

inline const QString kMensurationCopyKey = QStringLiteral("Mensuration");

class CopyMensuration {
public:
    void PutMensuration();
    // yesCopy: lists the surveyor and the trees in the paste window. Either
    // way "Copying Data" shows on the form and its "Paste Form" is enabled;
    // the probe answers whether the current plot holds mensuration data.
    bool GetMensuration(bool yesCopy);
};

// A plot's measured trees (tblMensuration): the 27 columns a pasted tree
// carries, in the order of the source keys.
const ChildRows& MeasuredTrees();

}  // namespace kalto::copypaste
