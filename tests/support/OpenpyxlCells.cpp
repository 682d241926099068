#include "support/OpenpyxlCells.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace kalto::test {

QMap<QString, ReadCell> OpenpyxlCells(const QString& path)
{
    QProcess python;
    // The system interpreter, which the Debian package of openpyxl serves.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, json, openpyxl\n"
                                 "for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():\n"
                                 "    for c in row:\n"
                                 "        v = c.value\n"
                                 "        if v is None:\n"
                                 "            continue\n"
                                 "        number = isinstance(v, (int, float)) and not isinstance(v, bool)\n"
                                 "        kind = 'number' if number else type(v).__name__\n"
                                 "        print(json.dumps([c.coordinate, kind, type(v).__name__, str(v), c.number_format]))\n"),
                  path});
    QMap<QString, ReadCell> cells;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return cells;
    }
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        const QJsonArray cell = QJsonDocument::fromJson(line).array();
        if (cell.size() == 5)
            cells.insert(cell[0].toString(),
                         {cell[1].toString(), cell[2].toString(), cell[3].toString(), cell[4].toString()});
    }
    return cells;
}

}  // namespace kalto::test
