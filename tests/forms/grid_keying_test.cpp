// Rows keyed into the forms' grids by keys alone, through the real program:
// Tab past the last column stores the row and puts the focus in the first
// editable cell of a fresh new row, where F4 opens the cell's list; a second
// row ended with Down is stored too. The same in every form's grid.

#include "forms/main_road_fixture.h"
#include "support/ModalDialog.h"
#include "forms/PlotForm.h"
#include "forms/soil/SoilForm.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListData.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

using GridKeying = MainRoadTest;

// Keys as typed, each where the focus is (the first opens the cell).
void type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
}

QStringList storedRows(const QString& path, const QString& sql)
{
    QStringList out;
    for (const db::Row& row : db::Database::open(path)->query(sql))
        out << row[0].toString();
    return out;
}

// The cells of one row from its first editable cell on; an empty text is
// passed over with Tab.
void typeRow(const QStringList& cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            key(Qt::Key_Tab);
        type(cells[i]);
    }
}

struct GridCase {
    const char* name;
    QPushButton* (MdiForm::*button)() const;
    QString formName;
    std::function<ui::DataGrid*(PlotForm*)> grid;
    const char* firstColumn;  // the first editable cell of a row
    bool listInFirstCell;     // a species list that F4 opens
    QStringList first;
    QStringList second;
    // The stored rows of plot R01, one text each, in the order keyed.
    QString stored;
    QStringList expected;
};

const GridCase kCases[] = {
    {"mensuration", &MdiForm::cmdMensuration, trees::kMensurationFormName,
     [](PlotForm* f) { return qobject_cast<trees::MensurationForm*>(f)->grid(); }, "TreeSpp", true,
     {"Fd", "22"}, {"Hw", "30"},
     "SELECT m.TreeNUM || ':' || m.TreeSpp || ':' || m.DBH FROM tblMensuration m"
     " JOIN tblPlotData p ON p.PlotID = m.PlotID WHERE p.PlotNumber = 'R01' ORDER BY m.TreeNUM",
     {"1:Fd:22", "2:Hw:30"}},
    {"herbs", &MdiForm::cmdVeg, veg::kVegFormName,
     [](PlotForm* f) { return qobject_cast<veg::VegForm*>(f)->grdVeg(1); }, "Species", true,
     {"corncan", "15"}, {"rubus", "4"},
     "SELECT s.Species || ':' || s.Cover FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID"
     " JOIN tblPlotData p ON p.PlotID = l.PlotID WHERE p.PlotNumber = 'R01' AND l.Layer = '6' ORDER BY s.rowid",
     {"CORNCAN:15", "RUBUS:4"}},
    {"mineral horizons", &MdiForm::cmdSoil, soil::kSoilFormName,
     [](PlotForm* f) { return qobject_cast<soil::SoilForm*>(f)->grid(1); }, "Horizon", false,
     {"Ae", "0"}, {"Bf", "5"},
     "SELECT m.Horizon || ':' || m.DepthUpper FROM tblMineralHorizons m"
     " JOIN tblPlotData p ON p.PlotID = m.PlotID WHERE p.PlotNumber = 'R01' ORDER BY m.rowid",
     {"Ae:0", "Bf:5"}},
    {"woody debris pieces", &MdiForm::cmdCWD, trees::kCoarseWoodyFormName,
     [](PlotForm* f) { return qobject_cast<trees::CoarseWoodyForm*>(f)->grid(0); }, "TreeSpp", true,
     {"Ba", "22.5", "2"}, {"Fd", "10", "3"},
     "SELECT c.PieceNumber || ':' || c.TreeSpp || ':' || c.Diameter || ':' || c.DecayClass FROM tblCWDList c"
     " JOIN tblPlotData p ON p.PlotID = c.PlotID WHERE p.PlotNumber = 'R01' AND c.TransectNum = 1"
     " ORDER BY c.PieceNumber",
     {"1:Ba:22.5:2", "2:Fd:10:3"}},
    {"habitat ratings", &MdiForm::cmdWildlifeHabitat, wildlife::kWildlifeFormName,
     [](PlotForm* f) { return qobject_cast<wildlife::WildlifeForm*>(f)->SSDBGrid1(wildlife::kRatingsGrid); }, "WildlifeSpecies", true,
     {"M-ALAL", "", "W"}, {"M-CACA", "", "S"},
     "SELECT l.WildlifeSpecies || ':' || l.Season FROM tblWildlifeHabitatList l"
     " JOIN tblPlotData p ON p.PlotID = l.PlotID WHERE p.PlotNumber = 'R01' ORDER BY l.rowid",
     {"M-ALAL:W", "M-CACA:S"}},
};

}  // namespace

TEST_F(GridKeying, RowsAreKeyedOneAfterAnotherWithoutTheMouse)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());

    for (const GridCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The offscreen platform hands the activation back to no window; the
        // user's click on the main window does.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(kalto::test::activateWindow(&w));
        QTest::mouseClick((w.*c.button)(), Qt::LeftButton);
        PlotForm* form = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            form = LoadedPlotForm(c.formName);
            return form && form->isVisible() && !form->lblLoading()->isVisible() && !form->Timer1()->isActive();
        }, kalto::test::kStateBoundMs)) << "the form shown with its lists filled";
        ui::DataGrid* grid = c.grid(form);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->rows(), 0);

        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(kalto::test::activateWindow(&w));
        // Into the grid once, by a click on the new row's first cell; keys
        // only from here on.
        const int firstCell = grid->column(QString::fromLatin1(c.firstColumn))->index();
        grid->view()->scrollTo(grid->view()->model()->index(0, firstCell));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(0, firstCell).center());
        ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->isAncestorOf(QApplication::focusWidget()); }, kalto::test::kStateBoundMs))
            << "the grid takes the focus";
        typeRow(c.first);
        for (int i = 0; i < grid->columnCount() && grid->row() == 0; ++i)
            key(Qt::Key_Tab);
        EXPECT_EQ(storedRows(path, c.stored), c.expected.mid(0, 1)) << "Tab past the last column stores the row";
        EXPECT_EQ(grid->row(), 1) << "a fresh new row";
        EXPECT_EQ(grid->col(), firstCell) << "its first editable cell";
        EXPECT_EQ(QApplication::focusWidget(), grid->view()) << "the focus stays in the grid";

        if (c.listInFirstCell) {
            key(Qt::Key_F4);
            ASSERT_NE(grid->cellEditor(), nullptr);
            auto* popup = grid->cellEditor()->parentWidget()->findChild<ui::ListPopup*>();
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->isVisible()) << "F4 opens the cell's list";
            key(Qt::Key_Escape);  // the list
            key(Qt::Key_Escape);  // the cell
        }

        typeRow(c.second);
        key(Qt::Key_Down);
        EXPECT_EQ(storedRows(path, c.stored), c.expected) << "Down on the new row stores it";
        EXPECT_EQ(grid->row(), 2);

        // Back to the main window for the next form.
        QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([form] { return !form->isVisible(); }, kalto::test::kStateBoundMs));
    }
}
