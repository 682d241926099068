// The engine's bounds: the length of one value, and the memory of all
// statements together. A statement past either fails with its own number
// and plain words, leaves nothing of a write, and the connection goes on;
// the program's own large values stay well within them.
#include "support/DbFailure.h"
#include "platform/db/Database.h"
#include "platform/db/EngineBounds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sqlite3.h>

using namespace kalto;
using namespace kalto::db;

namespace {

using test::failureOf;

// Text of that many characters, made by the engine.
QString madeText(qint64 characters) { return QStringLiteral("hex(zeroblob(%1))").arg(characters / 2); }

}  // namespace

TEST(EngineBounds, StatementsPastTheBoundsFailPlainlyAndTheConnectionGoesOn)
{
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("bounds.mdb")), true);
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), kEngineMemoryLimit) << "the engine's memory is bounded once a file is open";
    db->createTable(QStringLiteral("tblPlot"), {{QStringLiteral("Notes"), QStringLiteral("LONGTEXT")}}, true,
                    QStringLiteral("PlotID"));

    const QString tooLong = QStringLiteral("The action was stopped: it holds or makes a value larger than the 64 MB "
                                           "Kalto 5 allows for one value.");
    const QString tooMuch = QStringLiteral("The action was stopped: it needs more memory than the 256 MB Kalto 5 "
                                           "gives the database.");
    // Values each within the length bound that together pass the memory
    // bound (each made apart: the engine sums like ones only once).
    QStringList sums;
    for (qint64 held = 0; held <= kEngineMemoryLimit; held += kValueLengthLimit / 2)
        sums << QStringLiteral("length(group_concat(%1))").arg(madeText(kValueLengthLimit / 64 + 2 * sums.size()));
    const QString manyLargeValues =
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 48) SELECT %1 FROM c")
            .arg(sums.join(QStringLiteral(", ")));
    const struct {
        const char* what;
        std::function<void()> run;
        QString plain;
    } cases[] = {
        {"a value made past the length bound", [&] { db->scalar(QStringLiteral("SELECT %1").arg(madeText(400000000))); }, tooLong},
        {"a write of such a value in a transaction",
         [&] {
             Transaction tx(*db);
             db->execute(QStringLiteral("INSERT INTO tblPlot (Notes) VALUES ('kept?')"));
             db->execute(QStringLiteral("INSERT INTO tblPlot (Notes) SELECT %1").arg(madeText(kValueLengthLimit + 2)));
             tx.commit();
         },
         tooLong},
        {"values that together pass the memory bound", [&] { db->query(manyLargeValues); }, tooMuch},
    };
    for (const auto& c : cases) {
        const std::optional<DbError> e = failureOf(c.run);
        ASSERT_TRUE(e) << c.what << ": the statement ended without a failure";
        EXPECT_EQ(e->number(), errResourceExceeded) << c.what;
        EXPECT_EQ(e->plainText(), c.plain) << c.what;
        EXPECT_EQ(db->transactionDepth(), 0) << c.what;
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tblPlot")).toInt(), 0) << c.what << ": nothing was kept";
    }

    // The program's own large values: a memo of an old file and a typed note.
    const QString memo(1 << 20, QChar(0x00e9));
    const QString note(32767, QChar(u'n'));
    for (const QString& value : {memo, note}) {
        db->execute(QStringLiteral("INSERT INTO tblPlot (Notes) VALUES (?)"), {value});
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Notes FROM tblPlot WHERE PlotID = ?"), {db->lastInsertId()}).toString(),
                  value);
    }
}
