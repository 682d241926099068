#pragma once
// The terrain of a plot as coded parts, and the three terrain strings built
// from them, as pure functions over the part texts. The parts are numbered
// as the terrain builder's combos (SSDBCombo1(0) to (35)):
//
//   surficial   0-2 textures, 3-5 expressions, 6 material, 7 its qualifier, 8 its subtype
//   subsurface  9-11 textures, 12-14 expressions, 15 material, 16 qualifier, 17 subtype
//   process     row r = 1..3: process 17+r, qualifier 20+r, subtype 23+r,
//               subclasses 26+r, 29+r, 32+r
//
// The strings are plain concatenations, so "/sgFv" reads: partial cover,
// sand and gravel, fluvial, veneer.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kalto::site::terrain {

inline constexpr int kPartCount = 36;
using PartTexts = std::array<QString, kPartCount>;

enum class Group { Surficial, Subsurface, Process };
Group groupOf(int part);

// The tblPlotData column each part is stored in.
const std::array<QString, kPartCount>& partColumns();

// The combos of each kind, as the window fills and treats them.
inline constexpr std::array<int, 6> kTextureParts{0, 1, 2, 9, 10, 11};
inline constexpr std::array<int, 6> kExpressionParts{3, 4, 5, 12, 13, 14};
inline constexpr std::array<int, 2> kMaterialParts{6, 15};
inline constexpr std::array<int, 5> kQualifierParts{7, 16, 21, 22, 23};
inline constexpr std::array<int, 3> kProcessParts{18, 19, 20};
inline constexpr std::array<int, 3> kProcessSubtypeParts{24, 25, 26};
inline constexpr std::array<int, 2> kMaterialSubtypeParts{8, 17};

// The part numbers of a process row (1 to 3).
inline int processPart(int row) { return 17 + row; }
inline std::array<int, 3> subclassParts(int row) { return {26 + row, 29 + row, 32 + row}; }
// The process row (1 to 3) of a process combo; 0 for any other part.
int processRowOf(int part);

// The strings. A part goes in exactly as it stands; an empty part adds
// nothing. The surficial string starts with "/" when the plot is only
// partly covered.
QString surficialString(const PartTexts& parts, bool partialCover);
QString subsurfaceString(const PartTexts& parts);
QString processString(const PartTexts& parts);

// The part order of each string.
const std::array<int, 9>& surficialOrder();
const std::array<int, 9>& subsurfaceOrder();
const std::array<int, 18>& processOrder();

// Materials and processes, and their qualifiers, are capitals; every other
// part is lower case. Applied when a part is left.
bool isUpperCasePart(int part);
QString applyCase(int part, const QString& text);

// What picking a process code in a row does to the row's subclass combos.
enum class SubclassAction {
    Offer,    // all nine subclass combos enabled; the row's three lists replaced by `entries`
    Disable,  // the row's three subclass combos disabled and their lists emptied
    Nothing,  // any other code, the empty one included
};
struct SubclassRule {
    SubclassAction action = SubclassAction::Nothing;
    QStringList entries;  // one-letter entries, the first one empty
};
// `code` is compared exactly, case counting; row is 1, 2 or 3.
SubclassRule subclassRule(const QString& code, int row);

// The fixed list of the qualifier combos: (Blank), Active, Inactive.
const QStringList& qualifierRows();

// The "(blank)" rows of the code-list combos: an empty code and "(blank)"
// in each of the given number of description columns.
QString blankRow(int descriptions);

// Every terrain column that "Clear" empties: the three strings, the parts,
// and the columns of the older layout. The partial-cover flag is not one.
const QStringList& clearedColumns();

// The older terrain columns of a plot, 18 per layer ('S' surficial, 'U'
// underlying): TerrainSTexture1-3, TerrainSMaterial1-3 with
// TerrainSMaterialStatus1-3, TerrainSExpression1-3, TerrainSGeo1-3 with
// TerrainSGeoStatus1-3, and their 'U' twins. Their string: the textures, each
// material followed by its status, the expressions, and only when a
// geomorphological cell is filled a hyphen and each process followed by its
// status. Cells go in as they stand; an empty cell adds nothing.
QStringList olderPartColumns(QChar layer);
QString olderPartsString(QChar layer, const std::function<QString(const QString& column)>& cell);

}  // namespace kalto::site::terrain
