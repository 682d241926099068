#pragma once
// What openpyxl, a reader we did not write, reads from a workbook.

#include <QMap>
#include <QString>
#include <QStringList>

namespace kalto::test {

struct ReadCell {
    QString kind;          // "number" (an int or a float), or the type: "str", "bool", "datetime", ...
    QString type;          // Python's type name: "int", "float", "str", ...
    QString value;         // Python's str() of the value
    QString numberFormat;  // "General", "0.000", ...
};

// Each cell of the first sheet that holds a value, by its name ("B2").
QMap<QString, ReadCell> OpenpyxlCells(const QString& path);

// The texts of `cells` ("Sheet1!B2"), whole; an empty text for a cell that
// holds none. openpyxl hands back as they stand the "_xHHHH_" escapes the
// format writes for characters such as CR; they are read here by the
// format's rule ("_x005F_" is the "_" that keeps the next one literal), as
// a spreadsheet program shows the cell.
QStringList OpenpyxlTexts(const QString& path, const QStringList& cells);

}  // namespace kalto::test
