// Definitions in a file from elsewhere are read as the engine reads them:
// what a comment, a quote or odd spacing hides from a careless reader is
// still found, and what only looks like an expression is let through.
#include "platform/db/DbError.h"
#include "platform/db/SchemaCheck.h"
#include "platform/db/TypeGuards.h"
#include "support/ForeignSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// The check's verdict on a file made of `sql` alone: empty when it passes,
// else what it names after "holds ".
QString verdict(const QTemporaryDir& dir, const QString& name, const QString& sql)
{
    const QString file = dir.filePath(name);
    // An empty file is an empty database.
    if (QFile f(file); !f.open(QIODevice::WriteOnly)) return QStringLiteral("<no file made>");
    test::plantInto(file, sql);
    try {
        CheckSchemaMadeHere(file);
        return {};
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), errForeignSchema) << e.description().toStdString();
        const QString head = QStringLiteral("The database %1 holds ").arg(file);
        const QString tail = QStringLiteral(" that Kalto 5 did not make; it was not opened.");
        QString named = e.description();
        if (named.startsWith(head) && named.endsWith(tail)) named = named.mid(head.size(), named.size() - head.size() - tail.size());
        return named;
    }
}

// The guard the program writes on a whole-number column, as written.
QString guardOf(const QString& column)
{
    FieldInfo f;
    f.name = column;
    f.type = dbLong;
    return guards::columnConstraints(f);
}

}  // namespace

TEST(SchemaCheck, DefinitionsAreReadAsTheEngineReadsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        QString sql;
        QString named;  // empty: the file passes
    } cases[] = {
        {"a generated column behind a comment", QStringLiteral("CREATE TABLE t (b INT, a INT /* plain */ AS (hex(zeroblob(4e8))))"),
         QStringLiteral("a generated column t.a")},
        {"a generated column written in full", QStringLiteral("CREATE TABLE t (a INT, b GENERATED ALWAYS AS (a * 2) STORED)"),
         QStringLiteral("a generated column t.b")},
        {"a guard with a condition added behind a comment that looks like its end",
         QStringLiteral("CREATE TABLE t (a LONG %1)").arg(guardOf(QStringLiteral("a")).replace(
             QStringLiteral(" BETWEEN"), QStringLiteral(" /* ) */ + length(hex(zeroblob(4e8))) BETWEEN"))),
         QStringLiteral("a CHECK constraint on t")},
        {"the program's guard, spaced and broken over lines as another writer may",
         QStringLiteral("CREATE TABLE t (a LONG %1)")
             .arg(guardOf(QStringLiteral("a")).replace(QStringLiteral(" OR "), QStringLiteral("\n    OR  ")).replace(
                 QStringLiteral("CHECK("), QStringLiteral("CHECK ( "))),
         QString()},
        {"a table CHECK", QStringLiteral("CREATE TABLE t (a INT, CONSTRAINT c CHECK (a > 0))"),
         QStringLiteral("a CHECK constraint on t")},
        {"names and texts that only look like expressions",
         QStringLiteral("CREATE TABLE \"AS (1)\" (\"GENERATED ALWAYS AS (1)\" INT DEFAULT 'hex(zeroblob(4e8))', "
                        "[CHECK (1)] TEXT DEFAULT x'00ff', `x` REAL DEFAULT -1e3); "
                        "CREATE INDEX \"ix (lower(a))\" ON \"AS (1)\" ([CHECK (1)] COLLATE RTRIM ASC)"),
         QString()},
        {"a default worked out by a function", QStringLiteral("CREATE TABLE t (a TEXT DEFAULT (lower('A')))"),
         QStringLiteral("a calculated default t.a")},
        {"a collation the engine does not have", QStringLiteral("CREATE TABLE t (a TEXT, b TEXT); "
                                                               "PRAGMA writable_schema = ON; "
                                                               "UPDATE sqlite_master SET sql = 'CREATE TABLE t (a TEXT COLLATE zz, b TEXT)';"),
         QStringLiteral("a column definition t.a")},
        {"an index of an expression", QStringLiteral("CREATE TABLE t (a TEXT); CREATE INDEX ix ON t (lower(a))"),
         QStringLiteral("an index ix")},
        {"a partial index on comparisons with literals", QStringLiteral("CREATE TABLE t (a INT, b TEXT); "
                                                                        "CREATE INDEX ix ON t (a) WHERE a >= -1 AND b IS NOT NULL AND b <> 'x'"),
         QString()},
    };
    int n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(verdict(dir, QStringLiteral("case%1.mdb").arg(++n), c.sql).toStdString(), c.named.toStdString()) << c.what;

    // A definition longer than any of the program's is not read on.
    const QString longest = verdict(dir, QStringLiteral("long.mdb"),
                                    QStringLiteral("CREATE VIEW wordy AS SELECT '%1' AS words").arg(QString(2 << 20, u'w')));
    EXPECT_EQ(longest.toStdString(), QStringLiteral("The database %1 holds far more definitions than a Kalto database; it was "
                                                    "not opened.").arg(dir.filePath(QStringLiteral("long.mdb"))).toStdString());
}
