#pragma once
// The woody debris volume table of one plot, computed: the plot's coarse
// woody debris pieces turned into one row per diameter class with the
// volume of each decay class 1 to 5, a total per class and a totals row.
//
// The steps keep the figures the table always gave: a cell is first worked
// out per distinct piece diameter and decay class, and its number cut to the
// first five characters of its text (12.3456 gives 12.34, 1234.567 gives
// 1234); the cut values are then put into their 5-cm diameter classes and
// added in single precision.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace kalto::trees {

// A piece as stored in tblCWDList; Null values as null QVariants.
struct DebrisPiece {
    QVariant species;     // TreeSpp
    QVariant diameter;    // Diameter, cm
    QVariant decayClass;  // DecayClass
    QVariant angle;       // Angle, the tilt in degrees
    QVariant pieceNumber = {};  // PieceNumber, to name the piece in a note
    QVariant transect = {};     // TransectNum
};

// A cell's value as the table shows it: its text cut to five characters and
// read back. Where that cut would not be the number (no point among the
// first five characters, or an exponent), the value rounded to 3 decimals.
double CutCellValue(double value);

// The pieces grouped by distinct diameter (rows, ascending) and decay class
// (columns, named by the decay value). Only pieces of at least 7.5 cm whose
// species is given and is not "U" count. A cell is the cut volume of its
// pieces; it is empty when none of them has a tilt angle, when an observed
// length is missing, or when the two lengths add up to 0.
struct CrosstabRow {
    double diameter = 0;
    std::map<QString, std::optional<double>> cells;  // by decay column
};
struct DebrisCrosstab {
    QStringList decayColumns;
    std::vector<CrosstabRow> rows;
};
DebrisCrosstab PieceCrosstab(const std::vector<DebrisPiece>& pieces, const QVariant& transect1Observed,
                             const QVariant& transect2Observed);

// A row of the work table TmpCWDrpt: a distinct diameter's diameter class
// and its volumes of decay classes 1 to 5. A decay class no piece of the
// plot has is Null (nullopt); an empty cell of one that exists is 0.
struct VolumeWorkRow {
    int diameterClass = 0;
    std::array<std::optional<double>, 5> decay;
};
std::vector<VolumeWorkRow> WorkRows(const DebrisCrosstab& crosstab);

// One row of the table per diameter class, ascending (class 0, the
// diameters outside every class, first): the five decay-class sums and
// their total, in single precision, Null counted as 0.
struct ClassRow {
    int diameterClass = 0;
    std::array<float, 5> sums{};
    float total = 0;
};
std::vector<ClassRow> ClassRows(const std::vector<VolumeWorkRow>& rows);

// The table's columns: "Diameter Class", "Decay Class 1" to "Decay Class 5"
// and "Total", each as wide as its caption asks (twips).
struct ReportColumn {
    QString caption;
    int width = 0;
    QString numberFormat;
};
std::vector<ReportColumn> ReportColumns();
int ReportColumnWidth(const QString& caption);

// What the table leaves out of the pieces it would count (species given and
// not "U", at least 7.5 cm), so that no stored piece drops out of the volume
// without a word: pieces without a tilt angle, whose volume the line-
// intersect formula cannot give, and pieces of a decay class other than 1
// to 5, which have no column. Empty when every such piece is in the table;
// otherwise "Not counted: 1 piece without a tilt angle (transect 1 piece
// 3)." and so on, naming at most a few pieces of each kind.
QString LeftOutPiecesNote(const std::vector<DebrisPiece>& pieces);

// The table's rows as the grid takes them, values separated by commas: the
// class rows, then "Total" with each decay column's sum (empty where it is
// 0) and an empty cell under "Total".
QStringList ReportGridRows(const std::vector<ClassRow>& rows);

}  // namespace kalto::trees
