#pragma once
// Copy Form and Paste Form of page 1 of the ground inspection form
// (frmORLANTI): 66 columns of the stored plot row and the plot's vegetation
// as one row. A pasted vegetation row replaces every layer of the target by
// the copied plot's layers that hold species, with their species and covers
// as they stand when the paste runs (species attributes are not carried).
// The page never shows "Copying Data"; a paste unloads the paste window.

#include <QString>

namespace kalto::copypaste {

inline const QString kGroundInspection1CopyKey = QStringLiteral("Orlanti1");

class CopyOrlanti {
public:
    // Pastes the ticked rows into the current ground inspection plot.
    void PutOrlanti1();
    // yesCopy: shows the paste window, lists the plot's values and its
    // vegetation in it and enables the page's "Paste Form" when there were
    // any; false. Otherwise the probe: true when the current plot holds a
    // value in one of the columns (the kind of species listing does not
    // count) or has vegetation.
    bool GetOrlanti1(bool yesCopy);
};

}  // namespace kalto::copypaste
