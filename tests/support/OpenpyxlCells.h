#pragma once
// What openpyxl, a reader we did not write, reads from the first sheet of a
// workbook: each cell that holds a value, by its name ("B2").

#include <QMap>
#include <QString>

namespace kalto::test {

struct ReadCell {
    QString kind;          // "number" (an int or a float), or the type: "str", "bool", "datetime", ...
    QString type;          // Python's type name: "int", "float", "str", ...
    QString value;         // Python's str() of the value
    QString numberFormat;  // "General", "0.000", ...
};

QMap<QString, ReadCell> OpenpyxlCells(const QString& path);

}  // namespace kalto::test
