// What the recordset and the data grid read, held against a golden file:
// every field of every row, its type and its text, as the forms and the
// grids show them. Reads may be made faster, never different.
//
// KALTO5_UPDATE_GOLDEN=1 writes the golden file instead of comparing.
#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "support/TestInstall.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kalto;

namespace {

const QString kGolden = QStringLiteral(KALTO5_TEST_DATA_DIR "/golden/read-values.txt");

// The plots with their trees, as the tree grids read them.
const QString kTreesSql = QStringLiteral(
    "SELECT tblPlotData.PlotNumber, tblPlotData.Date, tblPlotData.Orlanti, tblPlotData.Elevation, tblPlotData.XCoord, "
    "tblPlotData.SiteNotes, tblMensuration.* FROM tblPlotData INNER JOIN tblMensuration "
    "ON tblPlotData.PlotID = tblMensuration.PlotID WHERE tblPlotData.ProjectID = ? "
    "ORDER BY tblPlotData.PlotID, tblMensuration.TreeNUM, tblMensuration.MensurationID");
// The plot rows with their project, as the forms read them.
const QString kPlotsSql = QStringLiteral(
    "SELECT tblProjectManager.*, tblPlotData.* FROM tblProjectManager INNER JOIN tblPlotData "
    "ON tblProjectManager.ProjectID = tblPlotData.ProjectID WHERE tblProjectManager.ProjectID = ? "
    "ORDER BY tblPlotData.PlotID");
const QString kSummarySql = QStringLiteral(
    "SELECT tblPlotData.PlotNumber, COUNT(*) AS Trees, AVG(DBH) AS MeanDBH, SUM(Height) AS Heights "
    "FROM tblPlotData INNER JOIN tblMensuration ON tblPlotData.PlotID = tblMensuration.PlotID "
    "GROUP BY tblPlotData.PlotID ORDER BY tblPlotData.PlotNumber");

class ReadGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = install.openNewUserDatabase();
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType, Agency) "
                                   "VALUES ('Coast, 2004', 0, 'Forests \"North\"')"));
        project = db->lastInsertId();
        const struct {
            const char* number;
            QVariant date, orlanti, elevation, slope, notes;
        } plots[] = {
            {"P1", QStringLiteral("2004-06-30"), 0, 1200, 12.5, QStringLiteral("Plain notes")},
            {"O'Brien 2", QVariant(), -1, 0, 0.1, QString::fromUtf8("Br\xc3\xbb" "l\xc3\xa9, \ttabbed\nand two lines")},
            {"P3", QStringLiteral("1999-12-31"), 0, QVariant(), 1e-7, QVariant()},
            {"", QStringLiteral("2026-01-01"), 0, -15, 123456.789, QStringLiteral("")},
        };
        for (const auto& p : plots) {
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Date, Orlanti, Elevation, "
                                       "XCoord, SiteNotes) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {project, QString::fromUtf8(p.number), p.date, p.orlanti, p.elevation, p.slope, p.notes});
            const qint64 plot = db->lastInsertId();
            const struct {
                QVariant num, dbh, height, age, species, flag;
            } trees[] = {
                {1, 20.5, 15.25, 45, QStringLiteral("FD"), -1},
                {2, 0.3, QVariant(), QVariant(), QStringLiteral("pli"), 0},
                {3, 99.99, 1.0 / 3.0, 250, QVariant(), QVariant()},
            };
            for (const auto& t : trees)
                db->execute(QStringLiteral("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, Height, AgeBH, TreeSpp, "
                                           "SummaryDataFlag) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            {plot, t.num, t.dbh, t.height, t.age, t.species, t.flag});
        }
    }

    static QString shown(const QVariant& v)
    {
        return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.isValid() ? v.typeName() : "null"), v.toString());
    }

    // Every field of every row, walking forward, then the last row again
    // after a jump back to the first.
    void walk(const QString& title, const db::RecordsetPtr& rs, QStringList& out)
    {
        out << QStringLiteral("# recordset %1: %2 rows").arg(title).arg(rs->recordCount());
        const QStringList names = rs->fieldNames();
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (const QString& n : names)
                row << n + QLatin1Char('=') + shown(rs->value(n));
            out << row.join(QStringLiteral(" | "));
        }
        if (rs->recordCount() > 0) {
            rs->moveFirst();
            rs->moveLast();
            out << QStringLiteral("last: ") + shown(rs->value(names.last()));
        }
    }

    void grid(const QString& title, const ui::RecordSource& source, QStringList& out)
    {
        ui::DataGrid grid;
        grid.setRecordSource(source);
        out << QStringLiteral("# grid %1: %2 rows, %3 columns").arg(title).arg(grid.rows()).arg(grid.columnCount());
        QStringList captions;
        for (int c = 0; c < grid.columnCount(); ++c)
            captions << grid.column(c)->caption();
        out << captions.join(QStringLiteral(" | "));
        // The last row first: a jump, then the rows from the top.
        for (int r : {grid.rows() - 1}) {
            QStringList row;
            for (int c = 0; c < grid.columnCount(); ++c)
                row << grid.cellText(r, c);
            out << QStringLiteral("last: ") + row.join(QStringLiteral(" | "));
        }
        for (int r = 0; r < grid.rows(); ++r) {
            QStringList row;
            for (int c = 0; c < grid.columnCount(); ++c)
                row << grid.cellText(r, c) + QLatin1Char('/') + shown(grid.cellValue(r, c));
            out << row.join(QStringLiteral(" | "));
        }
    }

    test::TestInstall install;
    db::DatabasePtr db;
    qint64 project = 0;
};

}  // namespace

TEST_F(ReadGolden, RecordsetsAndGridsReadWhatTheyAlwaysRead)
{
    QStringList out;
    walk(QStringLiteral("trees"),
         db::Recordset::open(db, kTreesSql, {project}, {QStringLiteral("tblMensuration"), QStringLiteral("MensurationID")}),
         out);
    walk(QStringLiteral("plots"),
         db::Recordset::open(db, kPlotsSql, {project}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")}), out);
    walk(QStringLiteral("table"), db::Recordset::openTable(db, QStringLiteral("tblMensuration")), out);
    walk(QStringLiteral("summary"), db::Recordset::snapshot(db, kSummarySql), out);

    ui::RecordSource trees;
    trees.database = db;
    trees.sql = kTreesSql;
    trees.params = {project};
    trees.baseTable = QStringLiteral("tblMensuration");
    trees.keyColumn = QStringLiteral("MensurationID");
    grid(QStringLiteral("trees"), trees, out);
    ui::RecordSource plots;
    plots.database = db;
    plots.sql = kPlotsSql;
    plots.params = {project};
    plots.baseTable = QStringLiteral("tblPlotData");
    grid(QStringLiteral("plots"), plots, out);
    ui::RecordSource table;
    table.database = db;
    table.baseTable = QStringLiteral("tblMensuration");
    grid(QStringLiteral("table"), table, out);
    ui::RecordSource summary;
    summary.database = db;
    summary.sql = kSummarySql;
    grid(QStringLiteral("summary"), summary, out);

    const QByteArray text = out.join(QLatin1Char('\n')).toUtf8() + '\n';
    QFile file(kGolden);
    if (qEnvironmentVariableIntValue("KALTO5_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << kGolden.toStdString();
        file.write(text);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kGolden.toStdString();
    const QList<QByteArray> want = file.readAll().split('\n');
    const QList<QByteArray> got = text.split('\n');
    for (int i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}
