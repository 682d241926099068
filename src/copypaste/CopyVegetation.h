#pragma once
// Copy Form and Paste Form of the vegetation form (frmVeg1): the four strata
// covers and the surveyor as the form shows them, the kind of species
// listing as stored, and four groups of layers with their species and
// covers (tree, shrub, herb, moss). A pasted group replaces the target's
// layers of its codes as a whole; species attributes are not carried.

#include <QString>
#include <QStringList>

#include <optional>

namespace kalto::copypaste {

inline const QString kVegetationCopyKey = QStringLiteral("Vegetation");

class CopyVegetation {
public:
    // Pastes the ticked rows into the current plot; the window is unloaded.
    void PutVegetation();
    // yesCopy: shows the paste window and lists the plot's vegetation in
    // it. Either way "Copying Data" shows on the form. The probe answers
    // whether the current plot holds vegetation data (the kind of species
    // listing does not count); a copy answers false.
    bool GetVegetation(bool yesCopy);
};

// Replaces the target plot's layers of the given codes (every layer when
// none are given) by the source plot's layers of those codes that hold
// species, with their species and covers, through the work table TmpVeg:
// one new layer per code, new keys. Species attributes are not carried.
void ReplaceLayers(qint64 target, qint64 source, const std::optional<QStringList>& layers);

}  // namespace kalto::copypaste
