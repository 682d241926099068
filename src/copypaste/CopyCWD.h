#pragma once
// Copy Form and Paste Form of the coarse woody debris form (frmCoarseWoody):
// the date, the surveyor, the total length and each transect's lengths and
// azimuth as the form shows them, and the pieces of each transect and the
// piles as one row each. A pasted piece or pile row replaces the target's
// pieces of that transect (or its piles) by copies of the copied plot's as
// they stand when the paste runs; the pieces the wildlife form tallies
// (species "U") are neither removed nor copied. The paste window stays open
// after a paste, so the same rows can go into further plots.

#include <QString>

namespace kalto::copypaste {

inline const QString kWoodyDebrisCopyKey = QStringLiteral("CWD");

class CopyCWD {
public:
    // Pastes the ticked rows into the current full plot.
    void PutCWD();
    // yesCopy: shows the paste window, lists the form's woody debris in it
    // and enables the form's "Paste Form" when there was any; false.
    // Otherwise the probe: true when the current plot holds woody debris
    // data (the azimuths do not count). Either way "Copying Data" shows on
    // the form.
    bool GetCWD(bool yesCopy);
};

}  // namespace kalto::copypaste
