#include "support/IndexAtOdds.h"

#include "support/PlainConnection.h"

#include <gtest/gtest.h>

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
    QString sql;
    QString table;
    {
        PlainConnection db(file);
        sql = db.answer(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = %1").arg(quoted(index)));
        table = db.answer(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = %1").arg(quoted(index)));
    }
    // Kept out of the index for a moment, the row changes without it.
    const bool left = !sql.isEmpty() && redefine(file, index, sql + QStringLiteral(" WHERE rowid <> %1").arg(rowid)) &&
                      PlainConnection(file).run(QStringLiteral("UPDATE \"%1\" SET \"%2\" = %3 WHERE rowid = %4")
                                                    .arg(table, column, quoted(value))
                                                    .arg(rowid)) == 0 &&
                      redefine(file, index, sql);
    const QString found = PlainConnection(file).answer(QStringLiteral("PRAGMA integrity_check"));
    const QString wanted = QStringLiteral("row %1 missing from index %2").arg(rowid).arg(index);
    EXPECT_TRUE(left) << "the index " << index.toStdString() << " of " << file.toStdString() << " was rewritten";
    EXPECT_EQ(found.toStdString(), wanted.toStdString());
    return left && found == wanted;
}

}  // namespace kalto::test
