// A bound grid reads the rows it shows by their keys: what the engine does
// for a screen far down a grid stays what a screen needs, however many rows
// the grid holds and whatever the shape of its statement (a table in key
// order, a plot's rows in their own order, child rows in their plots'
// order, a compound statement); the rows read are the statement's own, in
// its order, also through a walk of every row.

#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "support/QueryPlans.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace kalto::test {
namespace {

struct Shape {
    const char* what;
    const char* sql;  // "?" (none or one): the first plot, or the first project
    const char* key;
    QVariantList params() const { return QString::fromLatin1(sql).contains(u'?') ? QVariantList{1} : QVariantList(); }
};

const Shape kShapes[] = {
    {"a table in key order", "SELECT * FROM tblTree ORDER BY TreeID", "TreeID"},
    {"a plot's rows in their own order", "SELECT * FROM tblTree WHERE PlotID = ? ORDER BY TreeNum DESC, TreeID", "TreeID"},
    {"child rows in their plots' order",
     "SELECT tblPlot.PlotNumber, tblTree.* FROM tblPlot INNER JOIN tblTree ON tblPlot.PlotID = tblTree.PlotID "
     "WHERE tblPlot.ProjectID = ? AND tblPlot.Orlanti = 0 ORDER BY tblPlot.PlotID, tblTree.TreeNum, tblTree.TreeID",
     "TreeID"},
    {"a compound statement", "SELECT TreeID, PlotID, TreeNum, Species FROM tblTree WHERE PlotID <> ? UNION ALL "
                             "SELECT 0, 0, 0, 'widths' ORDER BY TreeID",
     "TreeID"},
};

class GridReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = db::Database::open(dir.filePath(QStringLiteral("reads.db")), true);
        db->execute(QStringLiteral("CREATE TABLE tblPlot (PlotID INTEGER PRIMARY KEY, ProjectID INTEGER, "
                                   "PlotNumber TEXT, Orlanti INTEGER)"));
        db->execute(QStringLiteral("CREATE INDEX plots_of_project ON tblPlot (ProjectID, Orlanti)"));
        db->execute(QStringLiteral("CREATE TABLE tblTree (TreeID INTEGER PRIMARY KEY, PlotID INTEGER, "
                                   "TreeNum INTEGER, Species TEXT)"));
        db->execute(QStringLiteral("CREATE INDEX trees_of_plot ON tblTree (PlotID, TreeNum)"));
        db->execute(QStringLiteral("INSERT INTO tblPlot VALUES (1, 1, 'P1', 0)"));
    }

    // `plots` plots more, every other one of the project, three trees each;
    // as many trees more on the first plot.
    void grow(int plots)
    {
        db::Transaction t(*db);
        const qint64 first = db->scalar(QStringLiteral("SELECT max(PlotID) + 1 FROM tblPlot")).toLongLong();
        db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                                   "INSERT INTO tblPlot SELECT ? + i, 1 + i % 2, 'P' || (? + i), 0 FROM n"),
                    {plots, first, first});
        db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                                   "INSERT INTO tblTree (PlotID, TreeNum, Species) SELECT PlotID, i, 'FD' FROM tblPlot, n "
                                   "WHERE PlotID >= ? ORDER BY random()"),
                    {first});
        db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                                   "INSERT INTO tblTree (PlotID, TreeNum, Species) SELECT 1, 10 + i % 7, 'PL' FROM n"),
                    {plots});
        t.commit();
    }

    void bind(ui::DataGrid& grid, const Shape& shape) const
    {
        ui::RecordSource source;
        source.database = db;
        source.sql = QString::fromLatin1(shape.sql);
        source.params = shape.params();
        source.baseTable = QStringLiteral("tblTree");
        source.keyColumn = QString::fromLatin1(shape.key);
        grid.setRecordSource(source);
    }

    // The keys of the statement's rows, in its order.
    QList<qint64> statementKeys(const Shape& shape) const
    {
        QList<qint64> keys;
        for (const db::Row& row : db->query(QString::fromLatin1(shape.sql), shape.params()))
            keys << row.value(QString::fromLatin1(shape.key)).toLongLong();
        return keys;
    }

    // The engine's steps for the grid to show a row far down, every key read
    // first; the row's key said through `key`.
    qint64 stepsFarDown(const Shape& shape, qint64& key) const
    {
        ui::DataGrid grid;
        bind(grid, shape);
        const int far = grid.rows() - 200;
        const int keyColumn = grid.column(QString::fromLatin1(shape.key))->index();
        qint64 total = 0;
        {
            const StatementSteps steps(*db);
            key = grid.cellValue(far, keyColumn).toLongLong();
            EXPECT_FALSE(steps.runs().empty()) << "the row was read";
            total = steps.total();
        }
        EXPECT_EQ(key, statementKeys(shape).value(far)) << "the row far down is the statement's own";
        return total;
    }

    QTemporaryDir dir;
    db::DatabasePtr db;
};

}  // namespace

TEST_F(GridReads, AScreenFarDownCostsAScreenWhateverTheRowsAndTheStatement)
{
    grow(1000);
    std::vector<qint64> before;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        qint64 key = 0;
        before.push_back(stepsFarDown(shape, key));
    }
    grow(3000);  // four times the rows
    for (size_t i = 0; i < std::size(kShapes); ++i) {
        SCOPED_TRACE(kShapes[i].what);
        qint64 key = 0;
        const qint64 after = stepsFarDown(kShapes[i], key);
        EXPECT_LE(after, before[i] + before[i] / 2) << "the engine's steps grew with the rows: " << before[i]
                                                    << " for a quarter of them";
    }
}

// A walk of every row, as an export walks it, reads the grid's statement
// once: what the engine does for it is what one run of the statement does.
TEST_F(GridReads, AWalkOfEveryRowRunsTheStatementOnce)
{
    grow(4000);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        ui::DataGrid grid;
        bind(grid, shape);
        const int rows = grid.rows();
        qint64 once = 0;
        {
            const StatementSteps steps(*db);
            static_cast<void>(db->query(QString::fromLatin1(shape.sql), shape.params()));
            once = steps.total();
        }
        qint64 walked = 0;
        int wrong = 0;
        const QList<qint64> expected = statementKeys(shape);
        const int keyColumn = grid.column(QString::fromLatin1(shape.key))->index();
        {
            const StatementSteps steps(*db);
            const ui::DataGrid::Walk walk(grid);
            for (int r = 0; r < rows; ++r)
                wrong += grid.rowValues(r).value(keyColumn).toLongLong() != expected.value(r);
            walked = steps.total();
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_LE(walked, once + once / 4) << "the statement once takes " << once;
    }
}

// Every row walked, each as the statement gives it, with the grid holding
// only a few thousand at a time, also where a row written no longer is the
// statement's (it keeps what was written) and the walk goes on by key.
TEST_F(GridReads, AWalkOfEveryRowGivesTheStatementsRows)
{
    grow(4000);
    const Shape& shape = kShapes[2];
    ui::DataGrid grid;
    bind(grid, shape);
    const int species = grid.column(QStringLiteral("Species"))->index();
    const int plot = grid.column(QStringLiteral("PlotID"))->index();
    const int keyColumn = grid.column(QStringLiteral("TreeID"))->index();
    // The row far down moved to a plot of the other project: written, it
    // is no longer the statement's, and shows what was written.
    const int moved = grid.rows() / 2;
    ASSERT_TRUE(grid.setRow(moved));
    const qint64 elsewhere = db->scalar(QStringLiteral("SELECT min(PlotID) FROM tblPlot WHERE ProjectID = 2")).toLongLong();
    ASSERT_TRUE(grid.setCellText(QStringLiteral("PlotID"), QString::number(elsewhere)));
    ASSERT_TRUE(grid.setCellText(QStringLiteral("Species"), QStringLiteral("BL")));
    ASSERT_TRUE(grid.updateRow());
    ASSERT_TRUE(grid.moveLast());

    QList<qint64> expected = statementKeys(shape);
    expected.insert(moved, grid.rowKey(moved));
    ASSERT_EQ(grid.rows(), expected.size());
    for (const bool walking : {false, true, true}) {
        SCOPED_TRACE(walking ? "walked" : "read row by row");
        std::optional<ui::DataGrid::Walk> walk;
        if (walking)
            walk.emplace(grid);
        int wrong = 0;
        for (int r = 0; r < grid.rows(); ++r) {
            const QVariantList values = grid.rowValues(r);
            wrong += values.value(keyColumn).toLongLong() != expected[r];
            wrong += values.value(keyColumn) != grid.cellValue(r, keyColumn);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(grid.cellText(moved, species), QStringLiteral("BL"));
        EXPECT_EQ(grid.cellValue(moved, plot).toLongLong(), elsewhere);
    }
}

}  // namespace kalto::test
