// The whole check of a file (the one a compacted copy passes before it takes
// the database's place), and the check of a file that is only read (an
// import's copy): a sound file passes, whatever its indexes hold;
// an index whose entries are not its table's rows is found, as the
// engine's own whole check finds it, though the engine's quick check of
// pages and rows passes it; so is a page that does not hold together. A
// compacted copy given up part way is left for its caller to remove whole.
#include "platform/db/FileWork.h"
#include "platform/db/LongWork.h"
#include "support/DbFailure.h"
#include "support/LongWorkWindow.h"
#include "support/PlainConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sqlite3.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// Runs statements on the file through a plain connection, which may
// rewrite the catalogue (as damage does); false when one failed.
bool exec(const QString& path, const QString& sql)
{
    test::PlainConnection db(path);
    const bool ok = db.run(sql) == SQLITE_OK;
    if (!ok) ADD_FAILURE() << db.error().toStdString() << " in " << sql.toStdString();
    return ok;
}

QString pragma(const QString& path, const QString& sql) { return test::PlainConnection(path).answer(sql); }

// Pairs of tables alike, each with the kinds of index a file may hold: on
// columns (whole numbers in a REAL column, text compared without case,
// Nulls), partial, unique, on an expression; a table without rowid; the
// rows of the two tables of a pair differ.
bool makeFile(const QString& path)
{
    QString sql = QStringLiteral("BEGIN;");
    for (const char* t : {"a", "b"}) {
        sql += QStringLiteral(
                   "CREATE TABLE %1 (id INTEGER PRIMARY KEY, k INTEGER, r REAL, t TEXT COLLATE NOCASE, tmp, blob);"
                   "CREATE INDEX %1_k ON %1 (k);"
                   "CREATE INDEX %1_rt ON %1 (r, t DESC);"
                   "CREATE INDEX %1_tmp ON %1 (tmp) WHERE tmp IS NOT NULL;"
                   "CREATE TABLE %1_unique (id INTEGER PRIMARY KEY, code TEXT UNIQUE);"
                   "CREATE TABLE %1_expr (id INTEGER PRIMARY KEY, v INTEGER);"
                   "CREATE INDEX %1_expr_v ON %1_expr (v * 2);"
                   "CREATE TABLE %1_norowid (code TEXT PRIMARY KEY, v) WITHOUT ROWID;"
                   "CREATE INDEX %1_norowid_v ON %1_norowid (v);")
                   .arg(QLatin1String(t));
    }
    sql += QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO a (k, r, t, tmp, blob) SELECT i, CASE WHEN i % 2 THEN i * 1.0 ELSE i + 0.25 END, "
        "CASE WHEN i % 7 THEN printf('Plot ''%d''', i) END, CASE WHEN i % 3 = 0 THEN i END, randomblob(i % 5) FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO b (k, r, t, tmp, blob) SELECT i + 1000, i * 2.0, printf('plot %d', i), "
        "CASE WHEN i % 5 = 0 THEN i END, NULL FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO a_unique (code) SELECT 'A' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO b_unique (code) SELECT 'B' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO a_expr (v) SELECT i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO b_expr (v) SELECT i + 7 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO a_norowid (code, v) SELECT 'A' || i, i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO b_norowid (code, v) SELECT 'B' || i, i + 3 FROM n;"
        "COMMIT;");
    return exec(path, sql);
}

// The damage a journal of another file played into this one leaves: an
// index that holds the entries of another table's rows (the two indexes'
// pages exchanged).
QString exchangeIndexes(const QString& path, const char* first, const char* second)
{
    const auto root = [&](const char* index) {
        return pragma(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(index)));
    };
    return QStringLiteral("PRAGMA writable_schema = ON;"
                          "UPDATE sqlite_master SET rootpage = %3 WHERE name = '%1';"
                          "UPDATE sqlite_master SET rootpage = %4 WHERE name = '%2';")
        .arg(QLatin1String(first), QLatin1String(second), root(second), root(first));
}

}  // namespace

TEST(FileCheck, ASoundFilePassesWhateverItsIndexesHold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.mdb"));
    ASSERT_TRUE(makeFile(path));
    ASSERT_EQ(pragma(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    for (const auto& check : {std::function<void()>([&] { CheckFileWhole(path); }),
                              std::function<void()>([&] { CheckFileForReading(path); })}) {
        const auto failure = test::failureOf(check);
        EXPECT_FALSE(failure) << failure->description().toStdString();
    }
}

TEST(FileCheck, AnIndexThatIsNotItsTablesIsFoundWhereTheQuickCheckSeesNothing)
{
    struct Case {
        const char* what;
        std::function<QString(const QString& path)> damage;
        bool quickCheckSeesIt;
    };
    const Case cases[] = {
        {"an index on columns", [](const QString& path) { return exchangeIndexes(path, "a_k", "b_k"); }, false},
        {"an index on several columns", [](const QString& path) { return exchangeIndexes(path, "a_rt", "b_rt"); }, false},
        {"a partial index", [](const QString& path) { return exchangeIndexes(path, "a_tmp", "b_tmp"); }, false},
        {"a unique index",
         [](const QString& path) {
             return exchangeIndexes(path, "sqlite_autoindex_a_unique_1", "sqlite_autoindex_b_unique_1");
         },
         false},
        {"an index on an expression", [](const QString& path) { return exchangeIndexes(path, "a_expr_v", "b_expr_v"); }, false},
        {"an index of a table without rowid",
         [](const QString& path) { return exchangeIndexes(path, "a_norowid_v", "b_norowid_v"); }, false},
        {"a row gone from an index",
         [](const QString&) {
             return QStringLiteral("PRAGMA writable_schema = ON;"
                                   "UPDATE sqlite_master SET sql = 'CREATE INDEX a_k ON a (k) WHERE k <> 17' "
                                   "WHERE name = 'a_k';");
         },
         false},
        {"a page of the file overwritten",
         [](const QString& path) {
             QFile f(path);
             if (f.open(QIODevice::ReadWrite) && f.seek(f.size() / 2)) f.write(QByteArray(6000, '\x7f'));
             return QString();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.mdb"));
        ASSERT_TRUE(makeFile(path));
        const QString sql = c.damage(path);
        if (!sql.isEmpty()) {
            ASSERT_TRUE(exec(path, sql));
        }
        // What the test stands on: the engine's whole check finds it, its
        // quick check does so only when it is no index's.
        ASSERT_NE(pragma(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(pragma(path, QStringLiteral("PRAGMA quick_check")) != u"ok", c.quickCheckSeesIt);

        // The check of a file that is only read finds it too.
        for (const auto& [name, check] : {std::pair{"whole", std::function<void()>([&] { CheckFileWhole(path); })},
                                          std::pair{"for reading", std::function<void()>([&] { CheckFileForReading(path); })}}) {
            SCOPED_TRACE(name);
            const auto failure = test::failureOf(check);
            ASSERT_TRUE(failure) << "the damage was not found";
            EXPECT_EQ(failure->number(), errDamaged);
            EXPECT_TRUE(failure->description().startsWith(QStringLiteral("The database 'damaged.mdb' is damaged")))
                << failure->description().toStdString();
        }
    }
}

// A compacted copy given up part way (a Cancel of the wait window) is left
// as long as it had grown: the engine, rolling it back, would cut it to
// nothing first, which frees its disk on the spot and keeps the Cancel
// waiting seconds on a copy of gigabytes. Its caller removes it whole.
TEST(FileCheck, ACompactedCopyGivenUpIsNotCutToNothingBeforeItIsRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plots.mdb"));
    ASSERT_TRUE(exec(path, QStringLiteral("CREATE TABLE plots (id INTEGER PRIMARY KEY, notes TEXT); "
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                                          "INSERT INTO plots (notes) SELECT printf('%.4000c', 'n') FROM n;")));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    // Cancelled once the copy holds some megabytes.
    constexpr qint64 kGrown = qint64(2) << 20;
    test::ScriptedLongWorkWindow window;
    window.answer = [&] { return QFileInfo(copy).size() >= kGrown; };
    const std::optional<DbError> failure = test::failureOf([&] { CompactFileInto(path, copy); });
    endLongWorkAction();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), errCancelled);
    EXPECT_GE(QFileInfo(copy).size(), kGrown) << "the copy is as long as it had grown";
}
