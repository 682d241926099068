// Statements and reads that run long: the wait window comes up past the
// threshold, and its Cancel stops the work with its own number and plain
// words, leaving nothing of it in the database. The window is scripted here
// (platform/db knows it only by its hooks); the real one is driven in
// ui_long_work_test.cpp.
#include "support/DbFailure.h"
#include "platform/db/Database.h"
#include "platform/db/FileWork.h"
#include "platform/db/LongWork.h"
#include "platform/reader/ReaderProcess.h"
#include "support/LongWorkWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <signal.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// A statement that takes minutes unless stopped.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) SELECT count(*) FROM c");
// A write that takes minutes unless stopped.
const QString kEndlessWrite = QStringLiteral(
    "INSERT INTO tblPlot (Elevation) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
    "WHERE x < 4000000000) SELECT x % 1000 FROM c");

const QString kCancelled = QStringLiteral("The action was cancelled, and nothing of it was kept.");

using ScriptedWindow = test::ScriptedLongWorkWindow;

using test::failureOf;

DatabasePtr plotDatabase(const QTemporaryDir& dir)
{
    auto db = Database::open(dir.filePath(QStringLiteral("plots.mdb")), true);
    db->createTable(QStringLiteral("tblPlot"), {{QStringLiteral("Elevation"), QStringLiteral("LONG")}}, true,
                    QStringLiteral("PlotID"));
    db->execute(QStringLiteral("INSERT INTO tblPlot (Elevation) VALUES (100)"));
    return db;
}

void expectCancelled(const std::optional<DbError>& e)
{
    ASSERT_TRUE(e) << "the work ended without a failure";
    EXPECT_EQ(e->number(), errCancelled);
    EXPECT_EQ(e->plainText(), kCancelled);
}

}  // namespace

// Each way a statement is run stops at the Cancel, in plain words, and the
// connection answers afterwards.
TEST(LongStatements, CancelStopsEveryKindOfStatementAndTheConnectionAnswersAfterwards)
{
    QTemporaryDir dir;
    auto db = plotDatabase(dir);
    const struct {
        const char* how;
        std::function<void()> run;
    } cases[] = {
        {"query", [&] { db->query(kEndless); }},
        {"scalar", [&] { db->scalar(kEndless); }},
        {"execute", [&] { db->execute(kEndlessWrite); }},
        {"script", [&] { db->executeScript(kEndless + QStringLiteral(";")); }},
        {"each row", [&] { db->forEachRow(kEndless, {}, [](const Row&) {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ScriptedWindow window;
        expectCancelled(failureOf(c.run));
        EXPECT_EQ(window.shown, 1);
        EXPECT_EQ(window.hidden, 1) << "the window goes before the message";
        endLongWorkAction();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(Elevation) FROM tblPlot")).toString(), "100");
    }
}

// A cancelled write inside transactions, nested or not, leaves nothing: the
// rows written before it in the transaction are gone with it, and the
// transactions end cleanly.
TEST(LongStatements, ACancelledWriteRollsTheTransactionBack)
{
    for (const int depth : {1, 2}) {
        SCOPED_TRACE(depth);
        QTemporaryDir dir;
        auto db = plotDatabase(dir);
        const QByteArray before = [&] {
            QFile f(db->path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ScriptedWindow window;
        const auto failure = failureOf([&] {
            std::optional<Transaction> outer;
            if (depth == 2)
                outer.emplace(*db);
            Transaction tx(*db);
            db->execute(QStringLiteral("INSERT INTO tblPlot (Elevation) VALUES (200)"));
            db->execute(QStringLiteral("UPDATE tblPlot SET Elevation = 300 WHERE Elevation = 100"));
            db->execute(kEndlessWrite);
            tx.commit();
            if (outer)
                outer->commit();
        });
        expectCancelled(failure);
        endLongWorkAction();
        EXPECT_EQ(db->transactionDepth(), 0);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(Elevation) FROM tblPlot")).toString(), "100");
        QFile f(db->path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the file is byte for byte as it was";
        // Usable again, transactions and all.
        Transaction again(*db);
        db->execute(QStringLiteral("INSERT INTO tblPlot (Elevation) VALUES (400)"));
        again.commit();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tblPlot")).toInt(), 2);
    }
}

// The Cancel stops the action, not only the statement it hit: the next
// statement of the same action stops too, until the action has ended.
TEST(LongStatements, ACancelledActionStopsItsLaterStatementsUntilItEnds)
{
    QTemporaryDir dir;
    auto db = plotDatabase(dir);
    ScriptedWindow window;
    expectCancelled(failureOf([&] { db->query(kEndless); }));
    expectCancelled(failureOf([&] { db->query(kEndless); }));
    EXPECT_EQ(window.shown, 1);
    endLongWorkAction();
    window.answer = [] { return false; };
    // Waited for, and not cancelled: a finite statement past the threshold ends as it should.
    const QString finite = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) SELECT count(*) FROM c");
    EXPECT_EQ(db->scalar(finite).toInt(), 200000);
    EXPECT_EQ(window.shown, 2);
    EXPECT_GE(window.pumped, 1);
}

// Below the threshold nothing shows, and without a window nothing stops.
TEST(LongStatements, ShortWorkAndWorkWithoutAWindowRunUndisturbed)
{
    QTemporaryDir dir;
    auto db = plotDatabase(dir);
    const QString finite = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) SELECT count(*) FROM c");
    {
        ScriptedWindow window(24 * 3600 * 1000);
        EXPECT_EQ(db->scalar(finite).toInt(), 200000);
        EXPECT_EQ(window.shown, 0);
        endLongWorkAction();
    }
    setLongWorkThreshold(0);
    EXPECT_EQ(db->scalar(finite).toInt(), 200000);
    setLongWorkThreshold(kLongWorkThresholdMs);
}

// While the window answers from within a statement, a statement that an
// event starts on the same connection is refused in plain words (the engine
// forbids it), and the statement waited on goes on.
TEST(LongStatements, NoStatementStartsOnTheConnectionWhileTheWindowAnswers)
{
    QTemporaryDir dir;
    auto db = plotDatabase(dir);
    ScriptedWindow window;
    std::vector<std::optional<DbError>> refusals;
    window.answer = [&] {
        refusals.push_back(failureOf([&] { db->scalar(QStringLiteral("SELECT count(*) FROM tblPlot")); }));
        refusals.push_back(failureOf([&] { db->executeScript(QStringLiteral("SELECT 1;")); }));
        return refusals.size() >= 6;
    };
    expectCancelled(failureOf([&] { db->query(kEndless); }));
    ASSERT_EQ(refusals.size(), 6u);
    for (const auto& refused : refusals) {
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->number(), errCancelled);
        EXPECT_EQ(refused->plainText(),
                  "The database is busy with an action that takes long; try again when it is done.");
    }
    endLongWorkAction();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tblPlot")).toInt(), 1);
}

// A reader pings its guard: past the threshold the window shows, and a
// Cancel throws the same failure as a statement's.
TEST(LongReads, AGuardPingedAsItemsAreReadThrowsTheCancel)
{
    ScriptedWindow window;
    window.answer = [&] { return window.pumped >= 3; };
    LongWork work(10);
    // Bounded: a guard that never throws ends the loop in seconds.
    constexpr qint64 kBound = 1000000000;
    qint64 items = 0;
    const auto failure = failureOf([&] {
        for (; items < kBound; ++items) work.ping();
    });
    expectCancelled(failure);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.pumped, 3);
    EXPECT_LT(items, kBound);
    endLongWorkAction();
    // A new action starts afresh.
    window.answer = [] { return false; };
    LongWork next(1);
    EXPECT_FALSE(failureOf([&] { next.ping(); }));
}

// The compaction's check keeps its own progress reports and stops at the
// Cancel like any statement.
TEST(LongStatements, TheFileCheckReportsProgressAndStopsAtTheCancel)
{
    QTemporaryDir dir;
    auto db = plotDatabase(dir);
    db->execute(QStringLiteral("INSERT INTO tblPlot (Elevation) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                               "FROM c WHERE x < 100000) SELECT x FROM c"));
    const QString path = db->path();
    db->close();
    int reports = 0;
    {
        ScriptedWindow window;
        window.answer = [&] { return reports > 0; };
        const auto failure = failureOf([&] { CheckFileWhole(path, [&](double) { ++reports; }, 1); });
        expectCancelled(failure);
        EXPECT_GT(reports, 0);
        endLongWorkAction();
    }
    // Without a Cancel it checks the file whole.
    EXPECT_FALSE(failureOf([&] { CheckFileWhole(path, {}, 1); }));
}

// The wait for the reader program: a Cancel ends the child at once.
TEST(LongReads, CancelEndsTheReaderProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("slow-reader"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > pid\nexec sleep 600\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString before = reader::ReaderProgram();
    reader::SetReaderProgram(program);
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    {
        ScriptedWindow window;
        // The user presses Cancel once the child is seen running; bounded.
        window.answer = [&] { return QFileInfo::exists(pidFile) || window.pumped > 2000; };
        expectCancelled(failureOf([&] { reader::RunReader({QStringLiteral("jet")}, dir.path()); }));
        endLongWorkAction();
    }
    reader::SetReaderProgram(before);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly)) << "the child never started";
    const pid_t child = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);
    EXPECT_NE(::kill(child, 0), 0) << "the reader program still runs";
}
