// Recordsets: the current project's plots navigated, found, edited and
// requeried through the two-table join the forms use.
#include "platform/db/Recordset.h"
#include "support/TestInstall.h"

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>
#include <sqlite3.h>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// Runs Recordset against a database built anew for each test: the fixture opens it, fills in two
// projects' plots and hands out recordsets over this join. The tests move, search, write or delete
// through a recordset and compare what it shows with SQL run directly on the connection, or with
// values worked out from the rows inserted. The later ones change rows behind an open recordset,
// through the same connection or a second SQLite one, to pin down that rows keep their place while
// their values are read as they now stand. The join sorts by PlotID, so expected positions follow
// the order of insertion.
const QString kPlotsSql = QStringLiteral(
    "SELECT tblPlotData.*, tblProjectManager.ProjectName FROM tblProjectManager INNER JOIN tblPlotData"
    " ON tblProjectManager.ProjectID = tblPlotData.ProjectID"
    " WHERE tblPlotData.ProjectID = ? AND tblPlotData.Orlanti = 0 ORDER BY tblPlotData.PlotID");

class PlotRecordset : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = install.openNewUserDatabase();
        fill();
    }
    // Kept apart from SetUp so that a test which opens further databases can fill each of them the
    // same way. It works on whatever db points to and overwrites project and other with the ids of
    // that database.
    void fill()
    {
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Coast 2004', 0)"));
        project = db->lastInsertId();
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Other', 0)"));
        other = db->lastInsertId();
        for (int i = 1; i <= 12; ++i) {
            // Row 5 carries an apostrophe, so a search that pasted its value into the SQL text
            // instead of binding it would break on this row. It stands at position 4, as positions
            // count from zero.
            const QString number = i == 5 ? QStringLiteral("O'Brien 5") : QStringLiteral("P%1").arg(i);
            // Orlanti is bound as a bool here and written as a literal 0 for the other project.
            // The join's Orlanti = 0 has to match the bound false too, or the recordset would come
            // up empty.
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, ?)"),
                        {project, number, false});
            // Plots of another project and a ground inspection plot interleave.
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)"),
                        {other, QStringLiteral("X%1").arg(i)});
        }
        // G1 belongs to the project but has Orlanti = -1, so only the second condition of the join
        // keeps it out. If that condition were lost, the count would be 13 instead of 12.
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'G1', -1)"), {project});
    }
    // Gives a new recordset with its own position on each call, so two of them can stand side by
    // side over the same rows. The last argument names the table and key column that identify a
    // row of the join. Needs fill() to have set project.
    RecordsetPtr plots()
    {
        return Recordset::open(db, kPlotsSql, {project}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
    }
    // Reads past the recordset, straight from the table, to show what was really stored. The
    // column name is spliced into the SQL because an identifier cannot be bound, while the plot
    // number is. There is no filter on the project, so the plot number must be unique in the whole
    // table.
    QVariant stored(const QString& column, const QString& plotNumber)
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM tblPlotData WHERE PlotNumber = ?").arg(column), {plotNumber});
    }

    // Members are destroyed in reverse order, so db lets go of the database before the install
    // that supplied it ends. Keep install declared first.
    test::TestInstall install;
    DatabasePtr db;
    qint64 project = 0, other = 0;
};

}  // namespace

TEST_F(PlotRecordset, NavigatesWithBofEofAndPositions)
{
    auto rs = plots();
    EXPECT_EQ(rs->recordCount(), 12);
    EXPECT_FALSE(rs->bof());
    // Field names are looked up without regard to case: this name, PROJECTNAME and PlotId below
    // all differ in case from the names in the SQL.
    EXPECT_EQ(rs->value(QStringLiteral("plotnumber")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(rs->value(QStringLiteral("PROJECTNAME")).toString(), QStringLiteral("Coast 2004"));
    rs->moveNext();
    rs->moveNext();
    EXPECT_EQ(rs->absolutePosition(), 2);
    // The bookmark is the row's key and not its position, which is why it equals PlotID. It stays
    // usable after the recordset has run past its end, where it is used below to return to P3.
    const auto third = rs->bookmark();
    EXPECT_EQ(rs->value(QStringLiteral("PlotId")).toLongLong(), third);
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P12"));
    // One step past the last row is allowed and lands on EOF, where the position is -1 and there
    // is no row to read. Only a further step from there is an error.
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), -1);
    EXPECT_THROW(rs->value(QStringLiteral("PlotNumber")), DbError);
    EXPECT_THROW(rs->moveNext(), DbError);
    rs->setBookmark(third);
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P3"));
    // Stepping back from the first row sets BOF alone. With rows present the two flags mark
    // opposite ends; in the empty recordset below both are true at once, and a search there
    // answers false instead of throwing.
    rs->moveFirst();
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_THROW(rs->value(QStringLiteral("NoSuchField")), DbError);

    // No project has the id 999, so the join opens without rows.
    auto empty = Recordset::open(db, kPlotsSql, {999}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_FALSE(empty->findFirst(QStringLiteral("PlotNumber = ?"), {QStringLiteral("P1")}));
}

TEST_F(PlotRecordset, FindsByBoundCriteriaWithoutRegardToCase)
{
    auto rs = plots();
    ASSERT_TRUE(rs->findFirst(QStringLiteral("PlotNumber = ?"), {QStringLiteral("o'brien 5")}));
    EXPECT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->absolutePosition(), 4);
    // Not found: NoMatch, and the position stays.
    EXPECT_FALSE(rs->findFirst(QStringLiteral("PlotNumber = ?"), {QStringLiteral("X1")}));
    // X1 does exist in tblPlotData, but under the other project: a find looks only among the
    // recordset's own rows.
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->absolutePosition(), 4);
    // The search starts after the current row. P1 also matches p1% but lies behind position 4, so
    // the first hit is P10 at position 9.
    ASSERT_TRUE(rs->findNext(QStringLiteral("PlotNumber LIKE ?"), {QStringLiteral("p1%")}));
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P10"));
    ASSERT_TRUE(rs->findLast(QStringLiteral("PlotNumber LIKE ?"), {QStringLiteral("p1%")}));
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P12"));
    // From P12, where findLast stopped, the search runs backwards and excludes the current row, so
    // it gives P11.
    ASSERT_TRUE(rs->findPrevious(QStringLiteral("PlotNumber LIKE ?"), {QStringLiteral("p1%")}));
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P11"));
    const qint64 id = rs->value(QStringLiteral("PlotID")).toLongLong();
    rs->moveFirst();
    // Goes back to the first row beforehand, so that the hit on P11 comes from the search by key
    // and not from the position already held.
    ASSERT_TRUE(rs->findFirst(QStringLiteral("PlotID = ?"), {id}));
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P11"));
}

TEST_F(PlotRecordset, WritesOneFieldThroughTheBaseTableOnly)
{
    auto a = plots();
    auto b = plots();
    // Both recordsets step to P2, the row that stored() is asked for below.
    a->moveNext();
    b->moveNext();
    // Both windows show the row, each writes its own field.
    EXPECT_TRUE(a->value(QStringLiteral("Elevation")).isNull());
    // Has b read from the row before a writes to it, so the later check shows that an earlier read
    // does not hide a's change. The value itself is not needed.
    b->value(QStringLiteral("SiteNotes"));
    a->writeField(QStringLiteral("Elevation"), QStringLiteral("512"));
    b->writeField(QStringLiteral("SiteNotes"), QStringLiteral("Wet year; ça va"));
    EXPECT_EQ(stored(QStringLiteral("Elevation"), QStringLiteral("P2")).toInt(), 512);
    EXPECT_EQ(stored(QStringLiteral("SiteNotes"), QStringLiteral("P2")).toString(), QStringLiteral("Wet year; ça va"));
    // Each recordset sees the other's write.
    EXPECT_EQ(b->value(QStringLiteral("Elevation")).toInt(), 512);
    EXPECT_EQ(a->value(QStringLiteral("SiteNotes")).toString(), QStringLiteral("Wet year; ça va"));

    // Refusals leave the row as it was.
    EXPECT_THROW(a->writeField(QStringLiteral("Elevation"), QStringLiteral("12a")), DbError);
    // Sixteen characters are one more than the 15 that PlotNumber holds. The other refusals have
    // their own reasons: 12a is not a number, ProjectName comes from the joined table, and PlotID
    // is the key.
    EXPECT_THROW(a->writeField(QStringLiteral("PlotNumber"), QString(16, QLatin1Char('1'))), DbError);
    EXPECT_THROW(a->writeField(QStringLiteral("ProjectName"), QStringLiteral("join column")), DbError);
    EXPECT_THROW(a->writeField(QStringLiteral("PlotID"), 1), DbError);
    // A refused write must not leave an edit open on the row.
    EXPECT_FALSE(a->editing());
    EXPECT_EQ(a->value(QStringLiteral("Elevation")).toInt(), 512);
    // A null QVariant clears the field: the table then holds NULL, not 0 or an empty text.
    a->writeField(QStringLiteral("Elevation"), QVariant());
    EXPECT_TRUE(stored(QStringLiteral("Elevation"), QStringLiteral("P2")).isNull());
}

TEST_F(PlotRecordset, AddNewAppendsAndGivesTheKeyBack)
{
    auto rs = plots();
    rs->moveNext();
    rs->addNew();
    // The new row gets no project from the recordset's filter. ProjectID and Orlanti must be set
    // by hand, or the stored row would not belong to the query that shows it.
    rs->setValue(QStringLiteral("ProjectID"), project);
    rs->setValue(QStringLiteral("PlotNumber"), QStringLiteral("New 1"));
    rs->setValue(QStringLiteral("Orlanti"), false);
    // Until update(), value() answers from the row being added and not from the current row, P2.
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("New 1"));
    rs->update();
    EXPECT_EQ(rs->recordCount(), 13);
    EXPECT_EQ(rs->absolutePosition(), 1) << "the position stays where it was";
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("New 1"));
    // PlotID was never set here: the database assigns it on insert, and lastModified() hands the
    // same key back.
    EXPECT_EQ(rs->value(QStringLiteral("PlotID")).toLongLong(), rs->lastModified());
    EXPECT_EQ(stored(QStringLiteral("Orlanti"), QStringLiteral("New 1")).toInt(), 0);

    rs->addNew();
    rs->setValue(QStringLiteral("PlotNumber"), QStringLiteral("Cancelled"));
    // Cancelling drops the pending row: the count stays at 13 and nothing reaches the table.
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 13);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE PlotNumber = 'Cancelled'")).toInt(), 0);
}

TEST_F(PlotRecordset, DeleteThenMoveNextReachesTheFollowingRow)
{
    auto rs = plots();
    rs->moveNext();
    // After a delete the recordset stands on no readable row until it is moved. The next moveNext
    // must reach P3: if the rows closed up and the step were then counted as well, it would skip
    // to P4.
    rs->remove();
    EXPECT_THROW(rs->value(QStringLiteral("PlotNumber")), DbError);
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P3"));
    EXPECT_EQ(rs->recordCount(), 11);
    rs->moveLast();
    rs->remove();
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // A row deleted behind the recordset's back is reported, not shown empty.
    auto stale = plots();
    db->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotNumber = 'P1'"));
    // A plain EXPECT_THROW would accept any DbError. Catching it here lets the test check the
    // number that tells a deleted row from other failures.
    try {
        stale->value(QStringLiteral("PlotNumber"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), errRecordDeleted);
    }
    stale->requery();
    // Of the twelve plots, P2 and P12 were removed through the first recordset and P1 by SQL,
    // which leaves nine, starting at P3.
    EXPECT_EQ(stale->recordCount(), 9);
    EXPECT_EQ(stale->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P3"));
}

TEST_F(PlotRecordset, RequerySeesRowsAddedElsewhere)
{
    auto rs = plots();
    db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'Late', 0)"), {project});
    // The set of rows is fixed when the recordset opens, so the new plot does not count until
    // requery(), which also leaves the recordset on its first row.
    EXPECT_EQ(rs->recordCount(), 12);
    rs->requery();
    EXPECT_EQ(rs->recordCount(), 13);
    EXPECT_EQ(rs->absolutePosition(), 0);
}

TEST_F(PlotRecordset, FieldMetadataComesFromTheColumnsTable)
{
    auto rs = plots();
    const auto number = rs->fieldInfo(QStringLiteral("plotnumber"));
    // Stops the test if the field is unknown, since the lines below dereference the result.
    ASSERT_TRUE(number);
    EXPECT_EQ(number->type, dbText);
    EXPECT_EQ(number->size, 15);
    EXPECT_EQ(number->table, QStringLiteral("tblPlotData"));
    const auto name = rs->fieldInfo(QStringLiteral("ProjectName"));
    ASSERT_TRUE(name);
    // In a join each field reports the table it comes from, not the table that is written to.
    EXPECT_EQ(name->table, QStringLiteral("tblProjectManager"));
    EXPECT_EQ(name->size, 20);
}

TEST_F(PlotRecordset, SnapshotsAndTablesWithoutKeys)
{
    auto snap = Recordset::snapshot(db, QStringLiteral(
        "SELECT ProjectID, count(*) AS Plots FROM tblPlotData GROUP BY ProjectID ORDER BY ProjectID"));
    // One row for each project. This query does not filter on Orlanti, so G1 is counted here as
    // well: the first project has 13 plots and the other has 12.
    EXPECT_EQ(snap->recordCount(), 2);
    // Grouped rows stand for no single stored row, so editing is refused, while searching and
    // reading still work.
    EXPECT_FALSE(snap->updatable());
    EXPECT_THROW(snap->edit(), DbError);
    ASSERT_TRUE(snap->findFirst(QStringLiteral("ProjectID = ?"), {other}));
    EXPECT_EQ(snap->value(QStringLiteral("Plots")).toInt(), 12);
    EXPECT_EQ(snap->fieldNames(), (QStringList{QStringLiteral("ProjectID"), QStringLiteral("Plots")}));

    // TmpVeg has no key: the table recordset edits by rowid.
    auto veg = Recordset::openTable(db, QStringLiteral("TmpVeg"));
    veg->addNew();
    veg->setValue(QStringLiteral("Species"), QStringLiteral("Fd"));
    veg->update();
    // addNew and update leave the position alone, so the recordset has to be moved onto the new
    // row before it can be written.
    veg->moveFirst();
    veg->writeField(QStringLiteral("Species"), QStringLiteral("Sx"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Species FROM TmpVeg")).toString(), QStringLiteral("Sx"));
    // The rowid used to find the row for editing must stay out of the field list that callers see.
    EXPECT_FALSE(veg->fieldNames().contains(QStringLiteral("__rowid")));
}

// Rows are read a window at a time while the recordset is walked: every row
// still reads as stored, in the recordset's order, whichever way it is walked,
// with fields read for the first time half-way, and with rows changed or
// deleted meanwhile.
TEST_F(PlotRecordset, LongWalksReadEveryRowAsStored)
{
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Walk', 0)"));
    const qint64 walk = db->lastInsertId();
    {
        // Groups the 700 inserts into one commit; otherwise SQLite would commit each of them
        // separately, which is much slower.
        Transaction tx(*db);
        for (int i = 1; i <= 700; ++i)
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Elevation) VALUES (?, ?, ?)"),
                        {walk, QStringLiteral("W%1").arg(i), i});
        tx.commit();
    }
    // Ordered by a column that is not the key, downwards.
    auto rs = Recordset::open(db, QStringLiteral("SELECT * FROM tblPlotData WHERE ProjectID = ? ORDER BY Elevation DESC"), {walk},
                              {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
    // Elevation equals the plot's number and the order is downwards, so position p holds W(700 -
    // p): position 0 is W700 and position 699 is W1.
    ASSERT_EQ(rs->recordCount(), 700);
    QStringList forward;
    for (int pos = 0; !rs->eof(); rs->moveNext(), ++pos) {
        const int elevation = rs->value(QStringLiteral("Elevation")).toInt();
        // PlotNumber is asked for only from position 300 on, so it joins the fields read when the
        // walk is already under way.
        if (pos >= 300) forward << rs->value(QStringLiteral("PlotNumber")).toString();
        // Must come before the general check below, which would expect 700 - 401 = 299 here. The
        // new height of 5000 would sort W299 first, yet it keeps its place because the order was
        // settled at opening.
        if (pos == 401) {
            EXPECT_EQ(elevation, 5000) << "a change made meanwhile is read";
            break;
        }
        ASSERT_EQ(elevation, 700 - pos) << "position " << pos;
        // Changes the very next row, W299, and one a hundred rows further on, W199 at position
        // 501, while the walk stands just before them.
        if (pos == 400) {
            db->execute(QStringLiteral("UPDATE tblPlotData SET Elevation = 5000 WHERE PlotNumber = 'W299'"));
            db->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotNumber = 'W199'"));
        }
    }
    EXPECT_EQ(forward.first(), QStringLiteral("W400"));
    EXPECT_EQ(forward.last(), QStringLiteral("W299"));

    // Position 501 is W199, deleted above. Its place is kept, so reading it reports the deletion,
    // and one step on is W198 at position 502.
    rs->setAbsolutePosition(501);
    try {
        rs->value(QStringLiteral("PlotNumber"));
        FAIL() << "a deleted row read as a row";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), errRecordDeleted);
    }
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("W198"));

    QStringList backward;
    // Walks from the end and prepends, so the list ends up in forward order. The continue still
    // runs movePrevious, so the deleted row is passed over without being read.
    for (rs->moveLast(); !rs->bof(); rs->movePrevious()) {
        if (rs->absolutePosition() == 501) continue;
        backward.prepend(rs->value(QStringLiteral("PlotNumber")).toString());
    }
    ASSERT_EQ(backward.size(), 699);
    for (int i = 0; i < 699; ++i) {
        // The list has no entry for position 501, so from there on an index lies one behind its
        // position: index 500 is W200, index 501 is position 502 and thus W198.
        const int pos = i < 501 ? i : i + 1;
        EXPECT_EQ(backward.at(i), QStringLiteral("W%1").arg(700 - pos)) << "position " << pos;
    }
}

// A walk reads on in passes that grow from a screen's worth of rows: every
// row comes in its place across their seams, first opened and opened again
// after a walk (when the fields walked are known), and a change another
// program makes while the walk is under way is read where the walk reaches
// it. Also once the walk jumps to the end and back.
TEST_F(PlotRecordset, AWalkReadsOnInGrowingPassesEachRowInItsPlace)
{
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Long', 0)"));
    const qint64 walk = db->lastInsertId();
    constexpr int kRows = 3000;
    {
        Transaction tx(*db);
        // Every seventh plot gets Orlanti = -1 and falls out of the join, so a position cannot be
        // mistaken for a plot number.
        for (int i = 1; i <= kRows; ++i)
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation) VALUES (?, ?, ?, ?)"),
                        {walk, QStringLiteral("L%1").arg(i), i % 7 == 0 ? -1 : 0, i});
        tx.commit();
    }
    // Changes the file through a separate SQLite connection, so that neither Database nor
    // Recordset takes part in the change. The connection is closed again before the walk goes on.
    const auto elsewhere = [this](const QString& sql) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db->path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(other);
    };
    // Maps position to plot number. 3000 plots less 428 multiples of seven leave 2572. Position 6
    // is L8, position 1500 is L1751 and position 2000 is L2334.
    std::vector<int> expected;
    for (int i = 1; i <= kRows; ++i)
        if (i % 7 != 0) expected.push_back(i);
    // Rows the walk reaches late: one changed, one deleted by another program.
    const int changedAt = 1500, deletedAt = 2000;
    for (const char* opening : {"first opened", "opened again after a walk"}) {
        SCOPED_TRACE(opening);
        auto rs = Recordset::open(db, kPlotsSql, {walk}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
        ASSERT_EQ(rs->recordCount(), int(expected.size()));
        for (int pos = 0; !rs->eof(); rs->moveNext(), ++pos) {
            ASSERT_EQ(rs->absolutePosition(), pos);
            const int number = expected[size_t(pos)];
            // Made at position 700, well ahead of both rows, so the walk must pick up the changes
            // when it arrives at 1500 and 2000. In the first round L1751 gets the height -1751.
            if (pos == 700)
                elsewhere(QStringLiteral("UPDATE tblPlotData SET Elevation = -%1 WHERE PlotNumber = 'L%1'; "
                                         "DELETE FROM tblPlotData WHERE PlotNumber = 'L%2'")
                              .arg(expected[changedAt])
                              .arg(expected[deletedAt]));
            // The deleted row still takes up its position. The continue moves on and counts it, so
            // the later positions stay in step with expected.
            if (pos == deletedAt) {
                EXPECT_THROW(rs->value(QStringLiteral("PlotNumber")), DbError) << "a row deleted meanwhile";
                continue;
            }
            ASSERT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("L%1").arg(number)) << pos;
            ASSERT_EQ(rs->value(QStringLiteral("Elevation")).toInt(), pos == changedAt ? -number : number) << pos;
        }
        // The loop left the recordset at EOF. From there it jumps to the last row and back to the
        // start, so rows are also asked for out of walking order.
        rs->moveLast();
        EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("L%1").arg(expected.back()));
        rs->moveFirst();
        rs->moveNext();
        EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("L%1").arg(expected[1]));
        ASSERT_TRUE(rs->findFirst(QStringLiteral("PlotNumber = ?"), {QStringLiteral("L%1").arg(expected[2500])}));
        EXPECT_EQ(rs->absolutePosition(), 2500);
        // The next opening reads the rows as they are now.
        elsewhere(QStringLiteral("UPDATE tblPlotData SET Elevation = %1 WHERE PlotNumber = 'L%1'").arg(expected[changedAt]));
        // The row stays deleted, so the second round opens with 2571 rows. Position 2000 then
        // names L2335, which is the one deleted in that round.
        expected.erase(expected.begin() + deletedAt);
    }
}

// A walk reads the rest of the rows in one pass once it goes on past the
// first rows read; rows another program deleted or changed after the keys
// were read are still told apart there: a deleted row is reported, the
// others read as stored.
TEST_F(PlotRecordset, WalksPastRowsChangedByAnotherProgram)
{
    auto rs = plots();
    ASSERT_EQ(rs->recordCount(), 12);
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P1"));
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P2"));

    // The second connection comes in after P1 and P2 were read and before the rest of the walk, so
    // the recordset already has its keys when P7 disappears.
    sqlite3* elsewhere = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db->path().toUtf8().constData(), &elsewhere, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(elsewhere,
                           "DELETE FROM tblPlotData WHERE PlotNumber = 'P7';"
                           "UPDATE tblPlotData SET PlotNumber = 'P9 changed' WHERE PlotNumber = 'P9'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(elsewhere);

    QStringList read;
    for (rs->moveNext(); !rs->eof(); rs->moveNext()) {
        // Catches inside the loop so that the deleted row leaves a mark in its place and the walk
        // carries on to P12.
        try {
            read << rs->value(QStringLiteral("PlotNumber")).toString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), errRecordDeleted);
            read << QStringLiteral("(deleted)");
        }
    }
    EXPECT_EQ(read, (QStringList{QStringLiteral("P3"), QStringLiteral("P4"), QStringLiteral("O'Brien 5"),
                                 QStringLiteral("P6"), QStringLiteral("(deleted)"), QStringLiteral("P8"),
                                 QStringLiteral("P9 changed"), QStringLiteral("P10"), QStringLiteral("P11"),
                                 QStringLiteral("P12")}));
}

// Opened again over a statement that was walked before, a recordset reads
// the fields walked with its keys; what changes between opening and reading
// is still seen, whoever made the change.
TEST_F(PlotRecordset, OpenedAgainAfterAWalkSeesChangesMadeAfterOpening)
{
    // Reads from the current position to EOF and does not rewind, so it needs a recordset that has
    // just been opened. Each row becomes number/elevation.
    const auto walk = [](const RecordsetPtr& rs) {
        QStringList read;
        for (; !rs->eof(); rs->moveNext()) {
            try {
                read << rs->value(QStringLiteral("PlotNumber")).toString() + QLatin1Char('/')
                            + rs->value(QStringLiteral("Elevation")).toString();
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), errRecordDeleted);
                read << QStringLiteral("(deleted)");
            }
        }
        return read;
    };
    const auto elsewhere = [this](const char* sql) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db->path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(other);
    };
    // fill() sets no Elevation, and a null reads as empty text, so an untouched row gives P1/ with
    // nothing after the slash.
    QStringList unchanged;
    for (int i = 1; i <= 12; ++i) unchanged << (i == 5 ? QStringLiteral("O'Brien 5/") : QStringLiteral("P%1/").arg(i));
    // Copies the untouched rows and replaces some by position, counted from zero: 6 is P7 and 8 is
    // P9.
    const auto with = [&](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList rows = unchanged;
        for (const auto& [position, row] : changes) rows[position] = row;
        return rows;
    };
    const auto byAnotherProgram = [&] {
        elsewhere("DELETE FROM tblPlotData WHERE PlotNumber = 'P7';"
                  "UPDATE tblPlotData SET PlotNumber = 'P9 changed', Elevation = 900 WHERE PlotNumber = 'P9'");
    };
    const QStringList changedByAnotherProgram = with({{6, QStringLiteral("(deleted)")}, {8, QStringLiteral("P9 changed/900")}});
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList expected;
        bool writeAheadLog = false;
    } cases[] = {
        {"nothing", [] {}, unchanged},
        {"another program", byAnotherProgram, changedByAnotherProgram},
        {"another program, the file kept with a write-ahead log", byAnotherProgram, changedByAnotherProgram, true},
        {"this connection",
         [&] {
             // Uses the fixture's db as it is when the change runs, so it acts on the database
             // opened for that case and not on the one from SetUp.
             db->execute(QStringLiteral("UPDATE tblPlotData SET Elevation = 200 WHERE PlotNumber = 'P2'"));
             db->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotNumber = 'P11'"));
         },
         with({{1, QStringLiteral("P2/200")}, {10, QStringLiteral("(deleted)")}})},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a database of its own, so the deletions of one do not show up in the
        // next.
        db = install.openNewUserDatabase(QStringLiteral("reopened%1.mdb").arg(++n));
        fill();
        if (c.writeAheadLog) {
            ASSERT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        }
        // This first walk matters for more than its result: it makes the recordset opened next a
        // reopening over a statement already walked.
        EXPECT_EQ(walk(plots()).join(u" | ").toStdString(), unchanged.join(u" | ").toStdString()) << c.what;
        // The order is the point of the test: open, then change, then read. Opening after the
        // change would prove nothing about rows read too early.
        auto rs = plots();
        c.change();
        EXPECT_EQ(walk(rs).join(u" | ").toStdString(), c.expected.join(u" | ").toStdString()) << c.what;
        // A field not walked before is read as well.
        rs->moveFirst();
        // The walk reads only PlotNumber and Elevation, so ProjectName is new to this recordset.
        // P1 is deleted in none of the cases, so the first row can be read.
        EXPECT_EQ(rs->value(QStringLiteral("ProjectName")).toString(), QStringLiteral("Coast 2004")) << c.what;
    }
}

// Rows past what opening holds in memory are read when the walk gets there.
TEST_F(PlotRecordset, OpenedAgainReadsRowsPastWhatItHolds)
{
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Long notes', 0)"));
    const qint64 notes = db->lastInsertId();
    {
        Transaction tx(*db);
        // Each note is 1048576 copies of one letter, from b for N1 to y for N24, about 25 million
        // characters in all. The letter shows which row a note came from.
        for (int i = 1; i <= 24; ++i)
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, SiteNotes) VALUES (?, ?, 0, ?)"),
                        {notes, QStringLiteral("N%1").arg(i), QString(1 << 20, QChar(u'a' + i))});
        tx.commit();
    }
    const auto walk = [&] {
        QStringList read;
        auto rs = Recordset::open(db, kPlotsSql, {notes}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
        for (; !rs->eof(); rs->moveNext()) {
            const QString text = rs->value(QStringLiteral("SiteNotes")).toString();
            // Keeps only the first letter and the length, which is enough to notice a swapped or
            // cut note: N1 gives "N1 b1048576".
            read << rs->value(QStringLiteral("PlotNumber")).toString() + QLatin1Char(' ') + text.left(1)
                        + QString::number(text.size());
        }
        return read;
    };
    QStringList expected;
    for (int i = 1; i <= 24; ++i) expected << QStringLiteral("N%1 %2%3").arg(i).arg(QChar(u'a' + i)).arg(1 << 20);
    EXPECT_EQ(walk().join(u" | ").toStdString(), expected.join(u" | ").toStdString());
    // The same walk again, now over a statement whose fields are known; long notes must still come
    // back whole and in order.
    EXPECT_EQ(walk().join(u" | ").toStdString(), expected.join(u" | ").toStdString()) << "opened again";
}

// A user moving from row to row sees what another program stored in the row
// meanwhile, also within the rows read in one pass.
TEST_F(PlotRecordset, ARowReachedLaterShowsAnotherProgramsChange)
{
    auto rs = plots();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P1"));
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString(), QStringLiteral("P2"));

    sqlite3* elsewhere = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db->path().toUtf8().constData(), &elsewhere, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(elsewhere, "UPDATE tblPlotData SET PlotNumber = 'P3 changed' WHERE PlotNumber = 'P3'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(elsewhere);
    // The user takes a moment before moving on.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // P3 was changed after P2 was read, so showing the old text here would mean that a row read
    // earlier was kept too long.
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("PlotNumber")).toString().toStdString(), "P3 changed");
}

// A recordset a global holds ends after the thread's own objects, when the
// program ends; ending it then must not reach what they were.
TEST_F(PlotRecordset, AGlobalRecordsetEndsCleanlyAfterTheProgram)
{
    // Runs the block in a child process, since it ends the program. std::exit does not unwind the
    // stack, so the fixture is not torn down there; it destroys the main thread's thread_local
    // objects first and then the static kept. A crash while kept is destroyed would change the
    // exit status and fail the test.
    EXPECT_EXIT(
        {
            static RecordsetPtr kept;
            kept = plots();
            for (; !kept->eof(); kept->moveNext()) kept->value(QStringLiteral("PlotNumber"));
            kept = plots();  // opened again over the walked statement
            kept->moveLast();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
