#pragma once
// Copy Form and Paste Form of the tree attributes for wildlife form
// (frmTreeAttributes): the date, surveyor, basal area factor, plot size and
// minimum diameter as stored, and the plot's wildlife trees as one row. A
// pasted tree row replaces the target's wildlife trees by copies of the
// copied plot's as they stand when the paste runs. A paste hides the paste
// window: a further paste needs a new copy.

#include <QString>

namespace kalto::copypaste {

inline const QString kTreeCopyKey = QStringLiteral("Tree");

class CopyTree {
public:
    // Pastes the ticked rows into the current full plot.
    void PutTree();
    // yesCopy: shows the paste window, lists the plot's tree attributes in
    // it and enables the form's "Paste Form" when there were any; false.
    // Otherwise the probe: true when the current plot holds any of them.
    // Either way "Copying Data" shows on the form.
    bool GetTree(bool yesCopy);
};

}  // namespace kalto::copypaste
