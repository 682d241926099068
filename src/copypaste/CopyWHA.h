#pragma once
// Copy Form and Paste Form of the wildlife habitat form (frmWild1998): the
// plot's habitat rating list, offered as the one row "Copy contents of WHA
// grid". The paste replaces the target's rating rows by the copied plot's
// species, habitat use and season as they stand when the paste runs; the
// ratings themselves are not carried. A paste unloads the paste window.

#include <QString>

namespace kalto::copypaste {

inline const QString kWildlifeCopyKey = QStringLiteral("Wild");
// The row that stands for the rating list (the ground inspection page 2
// offers it too).
inline const QString kHabitatListKey = QStringLiteral("WHA");
inline const QString kHabitatListCaption = QStringLiteral("Copy contents of WHA grid");

class CopyWHA {
public:
    // Pastes the rating list into the current full plot when its row is ticked.
    void PutWHA();
    // yesCopy: shows the paste window and offers the rating list in it when
    // the plot has one, enabling the form's "Paste Form"; false. Otherwise
    // the probe: true when the current plot has rating rows. Either way
    // "Copying Data" shows on the form.
    bool GetWHA(bool yesCopy);
};

// Whether a plot has habitat rating rows.
bool HasHabitatList(qint64 plotId);
// Replaces the target plot's rating rows by the source plot's rows that
// name a species, a use or a season, with those three alone, new keys in
// the order of the source keys.
void CopyHabitatList(qint64 target, qint64 source);

}  // namespace kalto::copypaste
