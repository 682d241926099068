#pragma once
// The validators of the data forms other than the site form, each guarding
// the switch of its form key. Each adds one line per offending value, check
// by check; a Null value never offends, and a value reads in a line as the
// database holds it (Null as nothing). A query the database refuses throws
// db::DbError out of the run.

#include "validation/ValidationRun.h"

namespace kalto::validation {

// "Soil": the soil codes of the plot row, then of each organic and each
// mineral horizon, against USysTableOfListsSoil:
//   "Soil Form, PlotNumber: P1,BedrockGeology2:XX"
//   "Soil Form, PlotNumber: P1, Soil Horizon: LF,StructureKind:QQ"
//   "Soil Form, PlotNumber: P1,Mineral Horizon: Bm,StructureKind:QQ"
void ValidateSoilForm(ValidationRun& run);

// "Mensuration": each measured tree's species, damage and defect codes
// against USysTableOfListsMen, one line per tree:
//   "Mensuration Form, PlotNumber: P1, Tree Species: ZZ"
//   "Mensuration Form, PlotNumber: P1, Tree Species: FD,MistleToe: X"
// An empty defect text is judged like a code; an empty species or damage
// code is not.
void ValidateMWForm(ValidationRun& run);

// "Vegetation": each species row against the species of USysAllSpecs whose
// life form suits its layer, read through the saved queries
// JustTreeShrubSppQry, JustHerbSppQry and JustMossSppQry:
//   "Vegetation Form, PlotNumber: P12,Layers (Herb): 6,Species: XYZ"
// A missing or empty species is reported too.
void ValidateVegForm(ValidationRun& run);

// "TreeAttributesForWildlife": each wildlife tree's species and condition
// codes against USysTableOfListsMen:
//   "Tree Attributes Form, PlotNumber: P12,Crown Class: Z"
void ValidateTreeAttributesWildlife(ValidationRun& run);

// "CWD": the species of every woody debris piece against the tree species
// of USysTableOfListsMen:
//   "CWD Form, PlotNumber: P12, Tree Species: Q"
void ValidateCWDForm(ValidationRun& run);

// "Wildlife": the species and codes of the habitat, evidence-of-use and
// management rows and the plot's non-habitat codes, against
// USysWildlifeCode and USysTableOfListsWild; the seven habitat ratings are
// gathered by the saved query MyUnionQry:
//   "WHA Form, PlotNumber: P12,Wildlife Species: X"
//   "WHA Form, PlotNumber: P12,Field Type: ContextThermal,Plot Type Food: Q"
void ValidateWHAForm(ValidationRun& run);

}  // namespace kalto::validation
