#pragma once
// Copy Form and Paste Form of the soil form (frmSoil): 24 soil fields of the
// stored plot row, and the plot's organic and mineral horizons as one row
// each. A pasted horizon row replaces the target's horizons of its table by
// copies of the copied plot's horizons as they stand when the paste runs.

#include <QString>

namespace kalto::copypaste {

inline const QString kSoilCopyKey = QStringLiteral("Soil");

class CopySoil {
public:
    // Pastes the ticked rows into the current plot; the window is unloaded.
    void PutSoil();
    // yesCopy: shows the paste window, lists the plot's soil data in it and
    // enables the form's "Paste Form" when there was any; false. Otherwise
    // the probe: true when the current plot holds soil data.
    bool GetSoil(bool yesCopy);
};

}  // namespace kalto::copypaste
