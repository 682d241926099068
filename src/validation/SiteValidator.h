#pragma once
// The validator of the "Site" switch: the site codes of tblPlotData against
// the environment lists, and each plot's classification (region, zone,
// subzone, three site series, site series symbol) against the
// classification units of USysMapUnitList.

#include "validation/ValidationRun.h"

namespace kalto::validation {

// Adds one line per offending value, check by check:
//   "Site Form, PlotNumber: P9,MoistureRegimeSub: zz"
//   "Site Form, PlotNumber: P1,Region: XX"
//   "Site Form, PlotNumber: P1,Region: R,Zone: Z "       (ends in a space)
//   "Site Form, PlotNumber: P1,Region: R,Zone: Z,Subzone: S"
//   "Site Form, PlotNumber: P1,Region: R,Zone: Z,Subzone: S,SiteSeries2: 07"
//   "Site Form, PlotNumber: P1,Region: R,Zone: Z,Subzone: S,Site Series: 01,Site Series Symbol: Hw"
// Ground-inspection plots have no subdominant moisture regime to check.
void ValidateSiteForm(ValidationRun& run);

}  // namespace kalto::validation
