/*
 * Drives the woody debris form through simulated typing and checks the results in two independent
 * ways: rows read straight from the database, and cells as the grids show them. Setup loads the
 * lists and registers the form before a test opens it. Opening stores the form pointer that plot
 * changes and row typing then use, so those need an opened form. Rows can also be inserted by SQL,
 * bypassing the form.
 */
#include "coarse_woody_fixture.h"

#include "forms/trees/WoodyDebrisReportWindow.h"
#include "platform/ui/DataGrid.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"

#include <QMdiSubWindow>

namespace kalto::test {

void CoarseWoodyTest::SetUp()
{
    FrameTest::SetUp();
    // A fatal assertion in the base setup returns only from that function, so it must be checked
    // here.
    if (HasFatalFailure())
        return;
    LoadCwdLists();
    ASSERT_GT(gListCwdTreeSpecies.size(), 2);
    ASSERT_GT(gListCwdDecayClass.size(), 2);
    setSwitch(QStringLiteral("CWD"), QStringLiteral("1"));
    trees::RegisterCoarseWoodyForm();
}

void CoarseWoodyTest::TearDown()
{
    // Deleting the parent takes the report with it; a report without a parent is deleted itself.
    if (QWidget* report = trees::LoadedWoodyDebrisReport())
        delete (report->parentWidget() ? report->parentWidget() : report);
    if (PlotForm* f = LoadedPlotForm(trees::kCoarseWoodyFormName))
        delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
    UnregisterPlotForm(trees::kCoarseWoodyFormName);
    FrameTest::TearDown();
}

trees::CoarseWoodyForm* CoarseWoodyTest::openCwd()
{
    // The cast gives null for a form of another type, so callers can assert on the result.
    cwd = qobject_cast<trees::CoarseWoodyForm*>(openForm(trees::kCoarseWoodyFormName));
    return cwd;
}

bool CoarseWoodyTest::showPlot(const QString& plotNumber)
{
    return showPlotOn(cwd, cwd->txtPlotNum(), plotNumber);
}

void CoarseWoodyTest::typeNewRow(ui::DataGrid* grid, const std::vector<std::pair<int, QString>>& cells)
{
    for (const auto& [col, text] : cells) {
        // The row count is the index of the new-row line, one past the last stored row.
        typeCell(grid, grid->rows(), col, text);
        keyIn(Qt::Key_Tab);
    }
    focus(cwd->Text1(1));
}

void CoarseWoodyTest::addPiece(const QString& plotNumber, int transect, const QVariant& species, const QVariant& diameter,
                               const QVariant& decay, const QVariant& angle, const QVariant& number)
{
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblCWDList (PlotID, TransectNum, TreeSpp, Diameter, DecayClass, Angle, "
                                          "PieceNumber) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {plotId(plotNumber), transect, species, diameter, decay, angle, number});
}

void CoarseWoodyTest::addPile(const QString& plotNumber, const QVariant& number)
{
    gUserDatabase->execute(QStringLiteral("INSERT INTO tblCWDPile (PlotID, PileNumber) VALUES (?, ?)"),
                           {plotId(plotNumber), number});
}

namespace {

QString shown(const QVariant& v)
{
    // Null becomes "-", which keeps it distinct from a stored empty text.
    return v.isNull() ? QStringLiteral("-") : v.toString();
}

}  // namespace

QStringList CoarseWoodyTest::pieces(const QString& plotNumber)
{
    QStringList out;
    // A piece without a diameter reads like "1/1 Ba - 2 10".
    for (const db::Row& r : gUserDatabase->query(
             QStringLiteral("SELECT TransectNum, PieceNumber, TreeSpp, Diameter, DecayClass, Angle FROM tblCWDList "
                            "WHERE PlotID = ? ORDER BY CwdListID"),
             {plotId(plotNumber)}))
        out << QStringLiteral("%1/%2 %3 %4 %5 %6")
                   .arg(shown(r[0]), shown(r[1]), shown(r[2]), shown(r[3]), shown(r[4]), shown(r[5]));
    return out;
}

QStringList CoarseWoodyTest::piles(const QString& plotNumber)
{
    QStringList out;
    for (const db::Row& r : gUserDatabase->query(
             QStringLiteral("SELECT PileNumber, PileSizeLength, PileInterSpace FROM tblCWDPile WHERE PlotID = ? ORDER BY PileID"),
             {plotId(plotNumber)}))
        out << QStringLiteral("%1 %2 %3").arg(shown(r[0]), shown(r[1]), shown(r[2]));
    return out;
}

QStringList CoarseWoodyTest::shownRows(const ui::DataGrid* grid)
{
    QStringList out;
    for (int r = 0; r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->visible())
                cells << grid->cellText(r, c);
        // Empty visible cells still add their blank, so three empty last columns leave three
        // trailing blanks.
        out << cells.join(u' ');
    }
    return out;
}

}  // namespace kalto::test
