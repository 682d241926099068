// What a merge and a split cost in a large file: every statement they run
// reaches the rows it copies through an index, never by reading a whole plot
// or child table, and they leave no TMP behind for the next copy to clear.
// A file of an earlier build gets the indexes this rests on when it is
// brought to the current layout.
#include "ProjectTreeFixture.h"
#include "StatementTrace.h"
#include "projects/Merge.h"
#include "projects/Split.h"
#include "shell/UserDatabase.h"
#include "support/TestInstall.h"

#include <functional>

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::test;

namespace {

const QStringList kTmpIndexes = {"idx_tblProjectManager_TMP", "idx_tblPlotData_TMP", "idx_tblVegLayer_TMP",
                                 "idx_tblVegSpecies_TMP"};

// The lines of a statement's plan that read a table (or an index) whole:
// "SCAN s", "SCAN p USING INDEX ...". A scan of a partial TMP index reads
// only the rows being re-keyed; the split's work tables hold only the plots
// copied.
QStringList wholeReads(db::Database& db, const QString& sql)
{
    QStringList found;
    // Subqueries the plan makes rows of first; they read through indexes of their own.
    QStringList madeRows;
    for (const QString& detail : planOf(db, sql)) {
        if (detail.startsWith(QLatin1String("CO-ROUTINE ")) || detail.startsWith(QLatin1String("MATERIALIZE ")))
            madeRows << detail.section(QLatin1Char(' '), 1, 1);
        if (!detail.startsWith(QLatin1String("SCAN ")) || detail == u"SCAN CONSTANT ROW")
            continue;
        if (detail.contains(QLatin1String("_TMP")) || detail.contains(QLatin1String("TmpSplit"), Qt::CaseInsensitive) ||
            madeRows.contains(detail.section(QLatin1Char(' '), 1, 1)))
            continue;
        found << detail;
    }
    return found;
}

bool isWrite(const QString& sql)
{
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return head == u"INSERT" || head == u"UPDATE" || head == u"DELETE";
}

int rowsWithTmp(db::Database& db)
{
    int n = 0;
    for (const char* table : {"tblProjectManager", "tblPlotData", "tblVegLayer", "tblVegSpecies"})
        n += db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE TMP IS NOT NULL").arg(QLatin1String(table))).toInt();
    return n;
}

class CopyCost : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = addProject(*db, "A");
        b = addProject(*db, "B");
        other = addProject(*db, "Other");
        addPlot(*db, a, "1", false, 10);
        addPlot(*db, a, "2", true, 20);
        addPlot(*db, b, "2", false, 30);
        addPlot(*db, b, "3", false, 40);
        addPlot(*db, other, "9", false, 50);
        addValidation(*db, a, "Site", 1);
        addValidation(*db, b, "Site", 1);
        for (const char* table : {"TmpSplit1", "TmpSplit2"})
            db->createTable(QLatin1String(table), {{"PlotID", "LONG"}, {"PlotNumber", "VARCHAR(15)"}});
        db->execute("INSERT INTO TmpSplit1 (PlotID, PlotNumber) SELECT PlotID, PlotNumber FROM tblPlotData "
                    "WHERE ProjectID = ? AND PlotNumber = '1'",
                    {a});
        db->execute("INSERT INTO TmpSplit2 (PlotID, PlotNumber) SELECT PlotID, PlotNumber FROM tblPlotData "
                    "WHERE ProjectID = ? AND PlotNumber = '2'",
                    {a});
    }

    TestInstall install;
    db::DatabasePtr db = install.openNewUserDatabase();
    qint64 a = 0, b = 0, other = 0;
};

struct Operation {
    const char* name;
    std::function<void(db::Database&, qint64 a, qint64 b)> run;
};

const Operation kOperations[] = {
    {"merge", [](db::Database& db, qint64 a, qint64 b) { MergeProjects(db, a, b, "AB"); }},
    {"split", [](db::Database& db, qint64 a, qint64) { SplitProject(db, a, "Left", "Right"); }},
};

// The grids' keys come from indexes alone: an earlier build's file gets
// the indexes on opening, and then neither the project's full plots nor a
// plot's trees in their grid's order are read from the table rows or sorted.
TEST_F(CopyCost, AFileOfAnEarlierBuildGetsTheGridOrderIndexes)
{
    const QStringList statements{
        QStringLiteral("SELECT PlotID FROM tblPlotData WHERE tblPlotData.ProjectID = ? AND tblPlotData.Orlanti = 0 "
                       "ORDER BY PlotID"),
        QStringLiteral("SELECT tblMensuration.MensurationID, tblMensuration.PlotID FROM tblMensuration ORDER BY "
                       "tblMensuration.PlotID, tblMensuration.TreeNUM, tblMensuration.MensurationID"),
    };
    const auto plans = [&] {
        QStringList out;
        for (const QString& sql : statements)
            for (const db::Row& row : db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql,
                                                sql.contains(QLatin1Char('?')) ? QVariantList{a} : QVariantList{}))
                out << row[3].toString();
        return out.join(QStringLiteral(" / "));
    };
    for (const char* name : {"idx_tblPlotData_FullPlots", "idx_tblMensuration_GridOrder"})
        db->execute(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name)));
    EXPECT_FALSE(plans().contains(QStringLiteral("COVERING INDEX idx_tblMensuration_GridOrder"))) << plans().toStdString();
    EXPECT_TRUE(BringToCurrentLayout(*db));
    const QString after = plans();
    EXPECT_TRUE(after.contains(QStringLiteral("COVERING INDEX idx_tblPlotData_FullPlots"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("COVERING INDEX idx_tblMensuration_GridOrder"))) << after.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("TEMP B-TREE"))) << after.toStdString();
}

}  // namespace

TEST_F(CopyCost, MergeAndSplitReadOnlyTheRowsTheyCopyAndLeaveNoTmpBehind)
{
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // Stale keys of a copy made by an earlier build.
        db->execute("UPDATE tblPlotData SET TMP = PlotID");
        const QStringList statements = statementsOf(*db, [&] { op.run(*db, a, b); });
        int writes = 0;
        for (const QString& sql : statements) {
            if (!isWrite(sql))
                continue;
            ++writes;
            EXPECT_EQ(wholeReads(*db, sql).join(" / ").toStdString(), "") << sql.left(300).toStdString();
        }
        EXPECT_GE(writes, 14) << "every level was looked at";
        EXPECT_EQ(rowsWithTmp(*db), 0) << "the next copy has nothing to clear";
    }
    // The copies are whole all the same: the vegetation chain came along.
    const qint64 merged = db->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'AB'").toLongLong();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM tblVegExtraInfo AS x JOIN tblVegSpecies AS s USING (VegSpeciesID) "
                         "JOIN tblVegLayer AS l USING (VegLayerID) JOIN tblPlotData AS p USING (PlotID) "
                         "WHERE p.ProjectID = ?",
                         {merged})
                  .toInt(),
              3 * 8);
}

TEST_F(CopyCost, AFileOfAnEarlierBuildGetsTheIndexesWhenItIsBroughtToTheCurrentLayout)
{
    const auto indexes = [&] {
        QStringList names;
        for (const db::Row& row :
             db->query("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%\\_TMP' ESCAPE '\\' ORDER BY name"))
            names << row[0].toString();
        return names;
    };
    QStringList expected = kTmpIndexes;
    expected.sort();
    EXPECT_EQ(indexes(), expected) << "a new database has them from the template";
    for (const QString& name : kTmpIndexes)
        db->execute(QStringLiteral("DROP INDEX %1").arg(name));
    // Without them the merge reads every plot to find the new ones.
    db->execute("UPDATE tblPlotData SET TMP = NULL");
    bool scanned = false;
    for (const QString& sql : statementsOf(*db, [&] { MergeProjects(*db, a, b, "Before"); }))
        if (isWrite(sql) && !wholeReads(*db, sql).isEmpty())
            scanned = true;
    EXPECT_TRUE(scanned) << "the plan check sees a whole read";

    EXPECT_TRUE(BringToCurrentLayout(*db));
    EXPECT_EQ(indexes(), expected);
    for (const QString& sql : statementsOf(*db, [&] { MergeProjects(*db, a, b, "After"); }))
        if (isWrite(sql)) {
            EXPECT_EQ(wholeReads(*db, sql).join(" / ").toStdString(), "") << sql.left(300).toStdString();
        }
}
