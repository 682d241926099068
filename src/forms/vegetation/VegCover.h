#pragma once
// The cover of a species in a layer as the vegetation form takes it: in its
// cell, a number above zero within a cover's range; in a row about to be
// written, a number above zero. Every window that takes such a cover (the
// form's herb and moss grids, the Table Entry Tool's vegetation grid) takes
// it here, so that they refuse the same entries with the same words.

#include <QString>

#include <optional>

namespace kalto::veg {

// A cover typed into a cell. Refused: the user is told in the form's words
// and nothing is returned. Taken: the cover as the database stores it (a
// point for the decimal separator).
std::optional<QString> TakeCoverCell(const QString& typed);

// The cover of a row about to be written; false, after telling the user in
// the form's words, when it is no number above zero.
bool CoverRowPasses(const QString& coverText);

}  // namespace kalto::veg
