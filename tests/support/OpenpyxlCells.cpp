/*
 * Has a Python script open a workbook with openpyxl and print what it finds as JSON, which is then
 * parsed back into Qt types. One function reads every filled cell of the first sheet, one JSON
 * line to a cell; the other reads chosen cells of any sheet as a single array. When the script
 * fails, RunPython has already recorded the test failure and the result here is empty.
 */
#include "support/OpenpyxlCells.h"

#include "support/Python.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kalto::test {

QMap<QString, ReadCell> OpenpyxlCells(const QString& path)
{
    // Python's bool is a kind of int, so it is ruled out by name: True comes back as kind "bool",
    // while 3 and 3.5 are both "number". json.dumps escapes line breaks inside a text, which keeps
    // each cell on one line.
    const std::optional<QByteArray> printed = RunPython(
        QStringLiteral("import sys, json, openpyxl\n"
                       "for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():\n"
                       "    for c in row:\n"
                       "        v = c.value\n"
                       "        if v is None:\n"
                       "            continue\n"
                       "        number = isinstance(v, (int, float)) and not isinstance(v, bool)\n"
                       "        kind = 'number' if number else type(v).__name__\n"
                       "        print(json.dumps([c.coordinate, kind, type(v).__name__, str(v), c.number_format]))\n"),
        {path}, QStringLiteral("openpyxl reading ") + path);
    QMap<QString, ReadCell> cells;
    if (!printed)
        return cells;
    for (const QByteArray& line : printed->split('\n')) {
        const QJsonArray cell = QJsonDocument::fromJson(line).array();
        // The output ends in a line break, so the last piece of the split is empty; it parses to
        // an empty array and is passed over here.
        if (cell.size() == 5)
            cells.insert(cell[0].toString(),
                         {cell[1].toString(), cell[2].toString(), cell[3].toString(), cell[4].toString()});
    }
    return cells;
}

QStringList OpenpyxlTexts(const QString& path, const QStringList& cells)
{
    // The escapes are replaced in one pass from the left, and what a replacement yields is not
    // read again: "_x005F_x000D_" becomes the literal "_x000D_", not a CR. Each reference is split
    // at "!", so a sheet's name must not hold one.
    const std::optional<QByteArray> printed = RunPython(
        QStringLiteral("import sys, json, re, openpyxl\n"
                       "book = openpyxl.load_workbook(sys.argv[1])\n"
                       "def unescaped(v):\n"
                       "    return re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), v)\n"
                       "values = [book[ref.split('!')[0]][ref.split('!')[1]].value for ref in sys.argv[2:]]\n"
                       "print(json.dumps([unescaped(v) if isinstance(v, str) else '' for v in values]))\n"),
        QStringList{path} + cells, QStringLiteral("openpyxl reading ") + path);
    QStringList texts;
    // A failed run gives no texts at all rather than one empty text per cell, so check the size
    // before indexing.
    if (!printed)
        return texts;
    for (const QJsonValue& v : QJsonDocument::fromJson(*printed).array())
        texts << v.toString();
    return texts;
}

}  // namespace kalto::test
