#pragma once
// A project's own terrain subtypes: the codes its users define for the
// subtypes of geomorphological processes and of surface materials. Each list
// is kept as one text in the project's row of tblProjectManager:
//
//   "3~first|5~second|"   code, "~", description, "|" for every entry
//
// An empty list is the empty text. Codes are whole numbers from 1 to 9; the
// two separators are refused in codes and descriptions, so every list the
// program writes reads back as it was written.

#include <QString>
#include <QStringList>

#include <vector>

namespace kalto::site::terrain {

struct Subtype {
    QString code;
    QString description;
    bool operator==(const Subtype&) const = default;
};

// Reads a stored list. Null and empty texts are empty lists. Whatever
// follows the last "|" is no entry; a piece between two "|" with no "~" is
// a code without description, and an empty piece is skipped. A "~" inside a
// description ends it.
std::vector<Subtype> parseSubtypes(const QString& text);
// The stored text of a list; "" for none.
QString serialiseSubtypes(const std::vector<Subtype>& subtypes);

// A combo's row for an entry: code, TAB, description.
QString subtypeComboRow(const Subtype& subtype);
// The first row of every subtype combo.
inline const QString kSubtypeBlankRow = QStringLiteral("\t(Blank)");

// Whether a code cell's text is a code: one digit from 1 to 9, spaces around it ignored.
bool isSubtypeCode(const QString& text);
// Whether a cell's text holds one of the list's separators.
bool holdsSubtypeSeparator(const QString& text);

inline const QString kSubtypeCodeMessage = QStringLiteral("Please enter numeric codes from 1 to 9 only.");
inline const QString kSubtypeDescriptionMessage = QStringLiteral("Please enter a description before continuing.");
inline const QString kSubtypeSeparatorMessage =
    QStringLiteral("A subtype cannot hold the characters \"~\" or \"|\". Please leave them out.");

}  // namespace kalto::site::terrain
