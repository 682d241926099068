#pragma once
// Copy Form and Paste Form of the site form (frmSite1): the 53 boxes of the
// site description as the form shows them, one row for each that is not
// empty, pasted into the same-named columns of the current full plot. No
// child rows: the copied plot is neither recorded nor read.

#include <QStringList>

namespace kalto::copypaste {

inline const QString kSiteCopyKey = QStringLiteral("Site");

class CopySite {
public:
    // yesCopy: lists the boxes of the form that hold a value in the paste
    // window and enables the form's "Paste Form" (only when there was one);
    // true when a row was listed. Otherwise the probe: true when the current
    // plot holds a value in one of the 53 columns.
    bool GetSite(bool yesCopy);
    // Pastes the ticked rows into the current plot; the window is unloaded.
    void PutSite();
};

// The names of the 53 boxes, in the order the copy looks at them.
const QStringList& SiteCopyBoxes();

}  // namespace kalto::copypaste
