#pragma once
// The check made before the user leaves a plot's Site form: slope gradient,
// aspect and meso slope position must agree. It works on the texts the
// three boxes show, never on the record.

#include "forms/site/SiteVerdict.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kalto::site {

// The texts of Text1(20) (slope %), Text1(21) (aspect) and SSDBCombo1(15)
// (meso slope position), as the boxes hold them.
struct SlopeAspectInput {
    QString slope;
    QString aspect;
    QString mesoSlopePosition;
};

// A box's text as the check reads it: a number rounded to a whole number
// with halves going to the even neighbour; nullopt when the text reads as no
// number (an empty box included) or the whole number does not fit 16 bits.
std::optional<std::int16_t> slopeAspectValue(const QString& text);

// The first broken rule's message under the program's title, or a pass.
// The focus is left where the user put it (verdict.focus is empty).
SiteVerdict TestSlopeAspect(const SlopeAspectInput& boxes);

}  // namespace kalto::site
