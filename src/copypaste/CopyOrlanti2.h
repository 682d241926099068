#pragma once
// Copy Form and Paste Form of page 2 of the ground inspection form
// (frmOrlanti2): the plot's habitat rating list and its measured trees, one
// row each. A pasted row replaces the target's rating rows (species, use and
// season only, as the wildlife habitat form's paste) or its trees by the
// copied plot's as they stand when the paste runs. A paste hides the paste
// window: a further paste needs a new copy.

#include <QString>

namespace kalto::copypaste {

inline const QString kGroundInspection2CopyKey = QStringLiteral("Orlanti2");

class CopyOrlanti2 {
public:
    // Pastes the ticked rows into the current ground inspection plot.
    void PutOrlanti2();
    // yesCopy: shows the paste window, offers the rating list and the trees
    // the plot has, and enables the page's "Paste Form" even when it offered
    // nothing; false. Otherwise the probe: true when the current plot has
    // rating rows or trees. Either way "Copying Data" shows on the page.
    bool GetOrlanti2(bool yesCopy);
};

}  // namespace kalto::copypaste
