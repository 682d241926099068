// The forms' grids as a screen reader's user meets them, through the real
// program: every column of every grid of the nine forms is named by words a
// crew reads; and a row keyed by ear into the Mensuration, Soil and
// Vegetation grids is heard cell by cell: the cell Tab lands on, the box a
// value is typed in, the value picked from the cell's list, the next cell
// and the row stored; and however the keys come to a new row, the cell said
// and read first is the one they are on.

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/groundinspection/GroundInspectionPage2.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilForm.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ListData.h"
#include "shell/MdiForm.h"
#include "support/AccessibleEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string joined(const QStringList& list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

class GridSpeech : public MainRoadTest {
protected:
    // The program started on `path`, its project open, the Mensuration form
    // in front; its grid, or nullptr where the form did not come up.
    ui::DataGrid* mensurationGridOn(const QString& path, PlotForm** shown = nullptr)
    {
        MdiForm& w = startWithProject(path);
        if (HasFatalFailure()) return nullptr;
        PlotForm* form = openForm(w, &MdiForm::cmdMensuration, trees::kMensurationFormName);
        if (!form) return nullptr;
        front(w);
        if (shown) *shown = form;
        return qobject_cast<trees::MensurationForm*>(form)->grid();
    }

    void TearDown() override
    {
        for (const QString& page : {gif::kPage2Name, gif::kPage1Name})
            if (PlotForm* f = LoadedPlotForm(page))
                delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
        UnregisterPlotForm(gif::kPage2Name);
        UnregisterPlotForm(gif::kPage1Name);
        MainRoadTest::TearDown();
    }

    // The road's database with a ground inspection plot G1 as well.
    QString roadWithGroundPlot()
    {
        const QString path = databaseWithTwelvePlots();
        const db::DatabasePtr file = db::Database::open(path);
        file->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, GroundVisual)"
                                     " SELECT ProjectID, 'G1', -1, '-1' FROM tblProjectManager"));
        return path;
    }

};

// Each line "column: problem" for a header that is empty, said twice in its
// grid, or an internal name (a field's or a list's name, as the code spells
// it, where the form shows none).
QStringList headerProblems(ui::DataGrid* grid)
{
    static const QRegularExpression internal(QStringLiteral("^[A-Za-z0-9_]*([a-z][A-Z]|_|ID$)[A-Za-z0-9_]*$"));
    QStringList problems;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    if (!table || !table->tableInterface())
        return {QStringLiteral("no table on the bus")};
    QStringList internalNames;
    for (int c = 0; c < grid->columnCount(); ++c) {
        internalNames << grid->column(c)->name() << grid->column(c)->dataField();
        if (const ui::DropDown* list = grid->column(c)->dropDown())
            internalNames << list->objectName();
    }
    QStringList seen;
    QAccessibleTableInterface* t = table->tableInterface();
    for (int c = 0; c < t->columnCount(); ++c) {
        const QString header = t->columnDescription(c);
        QAccessibleInterface* caption = table->child(c);
        if (!caption || caption->role() != QAccessible::ColumnHeader || caption->text(QAccessible::Name) != header)
            problems << header + QStringLiteral(": the caption over the column says otherwise");
        if (header.trimmed().isEmpty())
            problems << QStringLiteral("column %1: empty").arg(c);
        else if (seen.contains(header, Qt::CaseInsensitive))
            problems << header + QStringLiteral(": said twice");
        else if (internalNames.contains(header, Qt::CaseInsensitive) && internal.match(header).hasMatch())
            problems << header + QStringLiteral(": an internal name");
        seen << header;
    }
    return problems;
}

// Every grid of the nine forms: each column shown is named by a caption a
// crew reads, once, never by the name the code knows it by.
TEST_F(GridSpeech, EveryGridOfTheFormsIsReadByItsCaptions)
{
    const QString path = roadWithGroundPlot();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());

    struct FormCase {
        const char* name;
        std::function<PlotForm*()> open;
        int grids;  // at least
    };
    const auto byButton = [this, &w](QPushButton* (MdiForm::*button)() const, const QString& name) {
        return [this, &w, button, name] { return openForm(w, button, name); };
    };
    const FormCase forms[] = {
        {"Site", byButton(&MdiForm::cmdSite, site::kSiteFormName), 0},
        {"Soil", byButton(&MdiForm::cmdSoil, soil::kSoilFormName), 2},
        {"Vegetation", byButton(&MdiForm::cmdVeg, veg::kVegFormName), 3},
        {"Mensuration", byButton(&MdiForm::cmdMensuration, trees::kMensurationFormName), 1},
        {"Tree attributes", byButton(&MdiForm::cmdTreeAttributes, trees::kTreeAttributesFormName), 1},
        {"Woody debris", byButton(&MdiForm::cmdCWD, trees::kCoarseWoodyFormName), 2},
        {"Wildlife", byButton(&MdiForm::cmdWildlifeHabitat, wildlife::kWildlifeFormName), 3},
        {"Ground inspection page 1", byButton(&MdiForm::cmdOrlanti, gif::kPage1Name), 1},
        {"Ground inspection page 2",
         [this, &w]() -> PlotForm* {
             PlotForm* page1 = LoadedPlotForm(gif::kPage1Name);
             if (!page1)
                 return nullptr;
             front(w);
             QTest::keyClick(page1, Qt::Key_2, Qt::AltModifier);  // "Page &2..."
             return shownPlotForm(gif::kPage2Name);
         },
         3},
    };
    for (const FormCase& form : forms) {
        SCOPED_TRACE(form.name);
        PlotForm* shown = form.open();
        ASSERT_NE(shown, nullptr) << "the form did not come up";
        const QList<ui::DataGrid*> grids = shown->findChildren<ui::DataGrid*>();
        EXPECT_GE(grids.size(), form.grids);
        for (ui::DataGrid* grid : grids) {
            SCOPED_TRACE(grid->accessibleName().toStdString());
            EXPECT_EQ(joined(headerProblems(grid)), "");
        }
    }
}

// --- Keyed by ear ---------------------------------------------------------------------

void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(QApplication::focusWidget(), key, mods);
    QApplication::processEvents();  // the cell said once the table has the keyboard
}

void type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QApplication::processEvents();
}

bool inAnyGrid(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const ui::DataGrid*>(w))
            return true;
    return false;
}

// The control before the grid in the order Tab follows that takes the focus
// (another grid's table, maybe).
QWidget* controlBefore(ui::DataGrid* grid)
{
    for (QWidget* w = grid->previousInFocusChain(); w && w != grid; w = w->previousInFocusChain())
        if (!grid->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()
            && !w->focusProxy())
            return w;
    return nullptr;
}

struct KeyingCase {
    const char* name;
    QPushButton* (MdiForm::*button)() const;
    QString formName;
    std::function<ui::DataGrid*(PlotForm*)> grid;
    QString first;  // the cell Tab lands on, as said
    // What is typed in the cells from the first on, one cell after another;
    // in the cell `pickAt` the row after the one the list opens on is picked.
    QStringList cells;
    int pickAt;
    QString afterPick;  // the cell after the one picked in, as said
    QString stored;     // the stored row of plot R01, one text ending in the pick
};

const KeyingCase kKeying[] = {
    {"Mensuration", &MdiForm::cmdMensuration, trees::kMensurationFormName,
     [](PlotForm* f) { return qobject_cast<trees::MensurationForm*>(f)->grid(); }, "Species, blank, new row",
     {"Fd", "22"}, 0, "DBH, blank, new row",
     "SELECT m.TreeNUM || ':' || m.TreeSpp FROM tblMensuration m JOIN tblPlotData p ON p.PlotID = m.PlotID"
     " WHERE p.PlotNumber = 'R01'"},
    {"Soil organic horizons", &MdiForm::cmdSoil, soil::kSoilFormName,
     [](PlotForm* f) { return qobject_cast<soil::SoilForm*>(f)->grid(0); }, "Hor/Layer, blank, new row",
     {"LF", "0", "5", ""}, 3, "Fabric Kind, blank, new row",
     "SELECT o.Horizon || ':' || o.StructureDegree FROM tblOrganicHorizons o JOIN tblPlotData p ON p.PlotID = o.PlotID"
     " WHERE p.PlotNumber = 'R01'"},
    {"Vegetation herb layer", &MdiForm::cmdVeg, veg::kVegFormName,
     [](PlotForm* f) { return qobject_cast<veg::VegForm*>(f)->grdVeg(1); }, "Species, blank, new row",
     {"corn", "15"}, 0, "C, blank, new row",
     "SELECT s.Species FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID"
     " JOIN tblPlotData p ON p.PlotID = l.PlotID WHERE p.PlotNumber = 'R01'"},
};

QLineEdit* box(ui::DataGrid* grid)
{
    return qobject_cast<QLineEdit*>(grid->cellEditor());
}

// Tab from the control before the grid lands on the first cell a value goes
// in, and says it; the box typed in is named as the cell and hears each key;
// the row picked in a cell's list (the list named by the column, not by its
// inner name) goes into the box and is said; Tab names the value taken and
// the next cell; Tab on to the end stores the row, which is said, and lands
// on the first cell of a fresh new row.
TEST_F(GridSpeech, ARowKeyedByEarIsHeardCellByCell)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());

    for (const KeyingCase& c : kKeying) {
        SCOPED_TRACE(c.name);
        PlotForm* form = openForm(w, c.button, c.formName);
        ASSERT_NE(form, nullptr) << "the form did not come up";
        ui::DataGrid* grid = c.grid(form);
        ASSERT_NE(grid, nullptr);
        front(w);
        QWidget* before = controlBefore(grid);
        ASSERT_NE(before, nullptr);
        before->setFocus(Qt::OtherFocusReason);
        AccessibleEvents events;

        // Another grid is left from its last cell: the last row's (the new
        // row's), its last column.
        if (inAnyGrid(before)) {
            press(Qt::Key_End, Qt::ControlModifier);
            press(Qt::Key_End);
            events.clear();
        }
        press(Qt::Key_Tab);
        ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget()))
            << "Tab goes into the grid from " << before->objectName().toStdString() << ", not to "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() + std::string(" in ") + QApplication::focusWidget()->parentWidget()->objectName().toStdString() : "nowhere");
        EXPECT_EQ(events.lastFocus().name, c.first) << joined(events.heard());

        QString picked;
        for (int i = 0; i < c.cells.size(); ++i) {
            SCOPED_TRACE(i);
            if (i > 0 && i - 1 != c.pickAt)  // the pick was left by Tab already
                press(Qt::Key_Tab);
            events.clear();
            type(c.cells[i]);
            if (i == 0) {
                // The box stands in the cell's place, with what is typed.
                EXPECT_EQ(events.lastFocus().name.toStdString(),
                          (grid->column(grid->col())->spokenCaption() + QStringLiteral(", ") + c.cells[i].left(1)
                           + QStringLiteral(", new row"))
                              .toStdString());
                ASSERT_NE(box(grid), nullptr);
                EXPECT_EQ(box(grid)->text(), c.cells[i]);
                EXPECT_EQ(events.of(QStringLiteral("text")).join(QString()), c.cells[i]) << "each key typed is heard";
            }
            if (i != c.pickAt)
                continue;
            press(Qt::Key_F4);
            ui::ListPopup* popup = box(grid) ? box(grid)->parentWidget()->findChild<ui::ListPopup*>() : nullptr;
            ASSERT_TRUE(popup && popup->isVisible()) << "F4 opens the cell's list";
            const QString caption = grid->column(grid->col())->spokenCaption();
            EXPECT_EQ(popup->accessibleName(), caption);
            const int at = std::max(popup->view()->currentIndex().row(), 0);
            picked = popup->view()->model()->index(at + 1, 0).data().toString();
            ASSERT_FALSE(picked.isEmpty());
            events.clear();
            press(Qt::Key_Down);
            press(Qt::Key_Return);
            ASSERT_NE(box(grid), nullptr);
            EXPECT_EQ(box(grid)->text(), picked);
            EXPECT_TRUE(events.of(QStringLiteral("text")).contains(picked)) << joined(events.heard());
            EXPECT_EQ(events.lastFocus().name, caption + QStringLiteral(", ") + picked + QStringLiteral(", new row"))
                << "the box again, holding the pick";

            ui::GridColumn* pickColumn = grid->column(grid->col());
            events.clear();
            press(Qt::Key_Tab);
            // The cell keeps the code as the form takes it (in upper case).
            picked = pickColumn->text();
            EXPECT_TRUE(events.of(QStringLiteral("name")).contains(caption + QStringLiteral(", ") + picked
                                                                  + QStringLiteral(", new row")))
                << joined(events.heard());
            EXPECT_EQ(events.lastFocus().name, c.afterPick);
        }

        events.clear();
        for (int i = 0; i < grid->columnCount() && grid->row() == 0; ++i)
            press(Qt::Key_Tab);
        EXPECT_EQ(events.of(QStringLiteral("notice")), QStringList{QStringLiteral("Row 1 stored.")});
        EXPECT_EQ(events.lastFocus().name, c.first) << "the first cell of a fresh new row";
        QStringList stored;
        for (const db::Row& row : db::Database::open(path)->query(c.stored))
            stored << row[0].toString();
        ASSERT_EQ(stored.size(), 1) << joined(stored);
        EXPECT_TRUE(stored[0].endsWith(picked)) << stored[0].toStdString() << " " << picked.toStdString();

        QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([form] { return !form->isVisible(); }, kalto::test::kStateBoundMs));
    }
}

}  // namespace

namespace {

// The cells of a grid row a screen reader reads on entering the row: those
// shown to it, in column order.
QStringList rowAsRead(ui::DataGrid* grid, int row)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QStringList read;
    for (int c = 0; cells && c < cells->columnCount(); ++c)
        if (QAccessibleInterface* cell = cells->cellAt(row, c); cell && !cell->state().invisible)
            read << cell->text(QAccessible::Name);
    return read;
}

// However the keys come to the Mensuration grid's new row (Tab past the
// last cell of a row stored, Down from a stored row, Ctrl+End, another plot
// shown while the grid holds the keys), the cell said is the one with the
// keys, a cell that takes an entry, and a reader reading the row it enters
// begins with it, not with the blank read-only tree number before it.
TEST_F(GridSpeech, EnteringTheNewRowSaysTheCellWithTheKeys)
{
    const QString path = databaseWithTwelvePlots();
    db::Database::open(path)->execute(QStringLiteral(
        "INSERT INTO tblMensuration (PlotID, TreeNUM, TreeSpp, DBH) SELECT PlotID, 1, 'FD', 30 FROM tblPlotData"
        " WHERE PlotNumber = 'R01'"));
    PlotForm* form = nullptr;
    ui::DataGrid* grid = mensurationGridOn(path, &form);
    ASSERT_NE(grid, nullptr) << "the form did not come up";
    const int species = grid->column(QStringLiteral("TreeSpp"))->index();
    const int dbh = grid->column(QStringLiteral("DBH"))->index();
    // The keys on a stored row's cell, the grid holding them.
    const auto onStoredRow = [&](int col) {
        grid->view()->setFocus(Qt::OtherFocusReason);
        grid->setRow(0);
        grid->setCol(col);
        QApplication::processEvents();
    };
    struct Case {
        const char* name;
        std::function<void()> before;  // unheard
        std::function<void()> enter;
        const char* said;
    };
    const int last = grid->columnCount() - 1;
    const Case cases[] = {
        {"Tab past the last cell of a row stored", [&] {
             onStoredRow(species);
             press(Qt::Key_End, Qt::ControlModifier);
             type(QStringLiteral("Hw"));
             press(Qt::Key_Tab);
             type(QStringLiteral("22"));
             for (int i = 0; i < grid->columnCount() && grid->col() != last; ++i)
                 press(Qt::Key_Tab);
         }, [&] { press(Qt::Key_Tab); }, "Species, blank, new row"},
        {"Down from a stored row", [&] { onStoredRow(dbh); }, [&] {
             press(Qt::Key_Down);
             press(Qt::Key_Down);
         }, "DBH, blank, new row"},
        {"Ctrl+End", [&] { onStoredRow(species); }, [&] { press(Qt::Key_End, Qt::ControlModifier); },
         "Species, blank, new row"},
        {"another plot shown, the grid holding the keys", [&] { onStoredRow(species); }, [&] {
             form->cmdMoveNext()->click();
             QTest::qWait(50);
         }, "Species, blank, new row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        ASSERT_EQ(QApplication::focusWidget(), grid->view());
        AccessibleEvents heard;
        c.enter();
        ASSERT_EQ(QApplication::focusWidget(), grid->view()) << "the grid keeps the keys";
        ASSERT_EQ(grid->row(), grid->rows()) << "on the new row";
        const QString keys = grid->column(grid->col())->spokenCaption() + QStringLiteral(", blank, new row");
        EXPECT_EQ(keys.toStdString(), c.said);
        EXPECT_EQ(heard.lastFocus().name.toStdString(), keys.toStdString()) << joined(heard.heard());
        for (const HeardEvent& e : heard.of(QAccessible::Focus))
            if (e.name.endsWith(QStringLiteral("new row"))) {
                EXPECT_EQ(e.name.toStdString(), keys.toStdString())
                    << "a cell of the new row said while the keys were on another: "
                                        << joined(heard.heard());
            }
        const QStringList read = rowAsRead(grid, grid->row());
        ASSERT_FALSE(read.isEmpty());
        EXPECT_EQ(read.first().toStdString(), keys.toStdString()) << joined(read);
        // Typed there, the value goes into the cell said.
        type(QStringLiteral("7"));
        ASSERT_NE(box(grid), nullptr) << "the cell said takes an entry";
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        if (form->lblDataNavigator()->text().contains(QStringLiteral("Plot 2")))
            form->cmdMovePrevious()->click();
    }
}

// Home on the new row puts the keys on the read-only tree number; a key
// typed there is not dropped in silence: the reader hears that the cell is
// read-only, and nothing opens or is stored.
TEST_F(GridSpeech, AKeyTypedInAReadOnlyCellIsSaidNotDropped)
{
    const QString path = databaseWithTwelvePlots();
    ui::DataGrid* grid = mensurationGridOn(path);
    ASSERT_NE(grid, nullptr) << "the form did not come up";
    grid->view()->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Home);
    ASSERT_EQ(grid->col(), grid->column(QStringLiteral("TreeNUM"))->index()) << "Home goes to the tree number";
    AccessibleEvents heard;
    type(QStringLiteral("7"));
    EXPECT_EQ(box(grid), nullptr) << "the read-only cell opens no box";
    EXPECT_EQ(heard.of(QStringLiteral("notice")), QStringList{QStringLiteral("Tree NUM is read-only: nothing was typed.")})
        << joined(heard.heard());
    EXPECT_EQ(db::Database::open(path)->scalar("SELECT count(*) FROM tblMensuration").toInt(), 0);
}

}  // namespace
