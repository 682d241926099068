/*
 * Takes a test from an empty install to an open project and its data forms, through the mouse and
 * menu events a user would cause. A test makes a database file first and hands its path to
 * startWithProject(), which starts the program and goes on to openProject(); forms are then opened
 * with openForm(), which waits until they are ready. The main window has to be active before each
 * click, so activation is restored wherever another window may have taken it. The plot form
 * registry and the plot number targets outlive a test and are emptied in TearDown().
 */
#include "main_road_fixture.h"
#include "support/ModalDialog.h"

#include "forms/PlotForm.h"
#include "platform/ui/DataGrid.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace kalto::test {

void doubleClick(QWidget* w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

PlotForm* shownPlotForm(const QString& name)
{
    // Looked up again on each poll, since the form may not exist yet at the first. After a timeout
    // it can be non-null but still loading, so the result of the wait decides and not the pointer.
    PlotForm* form = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        form = LoadedPlotForm(name);
        return form && form->isVisible() && !form->lblLoading()->isVisible() && !form->Timer1()->isActive();
    }, kalto::test::kStateBoundMs);
    return shown ? form : nullptr;
}

bool clickIntoCell(ui::DataGrid* grid, int row, int col)
{
    // Scrolling moves the cells, so it comes before cellRect() is asked for the place to click.
    grid->view()->scrollTo(grid->view()->model()->index(row, col));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
    // isAncestorOf() is false for the grid itself and for no focus at all, so the focus must be on
    // a widget inside the grid.
    return QTest::qWaitFor([grid] { return grid->isAncestorOf(QApplication::focusWidget()); },
                           kalto::test::kStateBoundMs);
}

void MainRoadTest::TearDown()
{
    main.reset();  // the forms go with the main window
    for (const char* form : {"frmSite1", "frmSoil", "frmVeg1", "frmMensuration", "frmTreeAttributes", "frmWild1998"})
        UnregisterPlotForm(QString::fromLatin1(form));
    plotNumberTargets() = {};
    ShellTest::TearDown();
}

QString MainRoadTest::databaseWithTwelvePlots()
{
    const QString path = install.newUserDatabase(QStringLiteral("road.mdb"));
    const db::DatabasePtr db = db::Database::open(path);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Road', 0)"));
    // Read before the plots are inserted, as each insert changes it.
    const qint64 project = db->lastInsertId();
    // The number is padded to two digits, so 3 gives "R03" and the names sort as text in number
    // order.
    for (int i = 1; i <= 12; ++i)
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)"),
                    {project, QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'))});
    return path;
}

QString MainRoadTest::databaseWithGroundPlots(const QStringList& numbers)
{
    const QString path = databaseWithTwelvePlots();
    const db::DatabasePtr db = db::Database::open(path);
    // The SELECT adds one plot for each project in the table. There is just one, so {"G1"} adds
    // one plot to the twelve.
    for (const QString& number : numbers)
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, GroundVisual) "
                                   "SELECT ProjectID, ?, -1, '0' FROM tblProjectManager"),
                    {number});
    return path;
}

MdiForm& MainRoadTest::startWithProject(const QString& path, int boxes)
{
    MdiForm& w = start();
    letTimerRun();  // the code lists
    QApplication::setActiveWindow(&w);
    // An ASSERT needs a void function, and this one returns the window. A fatal failure in
    // openProject() does not stop the caller either, so tests check HasFatalFailure() afterwards.
    EXPECT_TRUE(kalto::test::activateWindow(&w));
    openProject(w, path, boxes);
    return w;
}

void MainRoadTest::front(MdiForm& w)
{
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
}

PlotForm* MainRoadTest::openForm(MdiForm& w, QPushButton* (MdiForm::*button)() const, const QString& name)
{
    front(w);
    QTest::mouseClick((w.*button)(), Qt::LeftButton);
    return shownPlotForm(name);
}

void MainRoadTest::openProject(MdiForm& w, const QString& path, int boxes)
{
    {
        // The file and the box answers are queued first, because trigger() returns only after the
        // dialogs it brings up are done.
        ui::TestScript script;
        script.answerFile(path);
        for (int i = 0; i < boxes; ++i)
            script.answerMsgBox(ui::vbOK);
        w.mnuOpenDatabase()->trigger();
        shownWhileOpening = script.shown();
    }
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->isVisible());
    auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("Road"), Qt::MatchContains);
    ASSERT_EQ(items.size(), 1);
    // visualItemRect() is in viewport coordinates, so the viewport gets the click and not the
    // list.
    doubleClick(list->viewport(), list->visualItemRect(items.first()).center());
    ASSERT_NE(gCurrentProjectID, 0);
    // The offscreen platform does not hand the activation back after the
    // project manager's wait window; the user's click on the main window does.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
}

}  // namespace kalto::test
