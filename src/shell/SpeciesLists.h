#pragma once
// The species selections that the species drop-downs bind to, and the check
// of a species code against a kind of vegetation layer.

#include "platform/db/Recordset.h"

#include <QString>

namespace kalto {

// Read-only snapshots of USysAllSpecs (Code, LatinName, CommonName, sorted
// by Code), opened once by LoadSpeciesLists and never requeried.
inline db::RecordsetPtr gTreeShrubSpecies;  // life form below 5
inline db::RecordsetPtr gHerbSpecies;       // life form 0, 5 to 8, or 12
inline db::RecordsetPtr gMossSpecies;       // life form below 5, or 9 to 11

// Opens the three selections on the system database.
void LoadSpeciesLists();

// The kinds of layer CheckSpeciesCode knows.
enum SpeciesLayerKind : int {
    kAnyLayer = 0,
    kHerbLayer = 1,
    kMossLayer = 2,
    kTreeShrubLayer = 3,
};

// Looks the code up in USysAllSpecs (letter case ignored) and tells how it
// suits the layer kind: "Valid", "NotInList", "UserAdded",
// "WrongLifeform:<life form>", "UserAddedWrongLifeform:<life form>", or empty
// text for a listed code and a layer kind other than 0 to 3.
QString CheckSpeciesCode(const QString& code, int layerKind);

}  // namespace kalto
