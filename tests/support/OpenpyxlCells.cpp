#include "support/OpenpyxlCells.h"

#include "support/Python.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kalto::test {

QMap<QString, ReadCell> OpenpyxlCells(const QString& path)
{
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
        if (cell.size() == 5)
            cells.insert(cell[0].toString(),
                         {cell[1].toString(), cell[2].toString(), cell[3].toString(), cell[4].toString()});
    }
    return cells;
}

}  // namespace kalto::test
