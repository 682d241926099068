#include "support/IndexAtOdds.h"

#include "support/PlainConnection.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace kalto::test {

namespace {

QString quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// Rewrites the index's definition in the catalogue, where the engine reads
// it at the next opening; the index's entries stay as they are.
bool redefine(const QString& file, const QString& index, const QString& sql)
{
    PlainConnection db(file);
    return db.run(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = %1 WHERE name = %2; "
                                 "PRAGMA writable_schema = OFF;")
                      .arg(quoted(sql), quoted(index))) == 0;
}

}  // namespace

bool LeaveIndexEntryAtOdds(const QString& file, const QString& index, qint64 rowid, const QString& column,
                           const QString& value)
{
    return LeaveIndexEntriesAtOdds(file, index, {rowid}, column, value);
}

bool LeaveIndexEntriesAtOdds(const QString& file, const QString& index, QList<qint64> rowids, const QString& column,
                             const QString& value)
{
    std::sort(rowids.begin(), rowids.end());
    QString sql;
    QString table;
    QStringList ids, wanted;
    {
        PlainConnection db(file);
        sql = db.answer(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = %1").arg(quoted(index)));
        table = db.answer(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = %1").arg(quoted(index)));
        // The check names a row by its place in the table, in rowid order.
        for (const qint64 rowid : rowids) {
            ids << QString::number(rowid);
            wanted << QStringLiteral("row %1 missing from index %2")
                          .arg(db.answer(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE rowid <= %2").arg(table).arg(rowid)),
                               index);
        }
    }
    // Kept out of the index for a moment, the rows change without it.
    const QString kept = QStringLiteral("rowid NOT IN (%1)").arg(ids.join(QStringLiteral(", ")));
    const bool left = !sql.isEmpty() &&
                      redefine(file, index, sql + (sql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive)
                                                       ? QStringLiteral(" AND ") + kept
                                                       : QStringLiteral(" WHERE ") + kept)) &&
                      PlainConnection(file).run(QStringLiteral("UPDATE \"%1\" SET \"%2\" = %3 WHERE rowid IN (%4)")
                                                    .arg(table, column, quoted(value), ids.join(QStringLiteral(", ")))) == 0 &&
                      redefine(file, index, sql);
    const QString found = PlainConnection(file).answer(
        QStringLiteral("SELECT group_concat(integrity_check, '\n') FROM pragma_integrity_check"));
    EXPECT_TRUE(left) << "the index " << index.toStdString() << " of " << file.toStdString() << " was rewritten";
    EXPECT_EQ(found.toStdString(), wanted.join(u'\n').toStdString());
    return left && found == wanted.join(u'\n');
}

}  // namespace kalto::test
