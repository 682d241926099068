/*
 * Sets up a small project database and drives the Table Entry Tool through menus, clicks and keys.
 * The usual path is toolOn(), which opens the database and project, then the tool, then picks the
 * table; the cell helpers work on the grids after that. They rely on the main window being active,
 * since keys go to the control with the focus. The tests look at the stored result through
 * scalar(), which asks the database instead of the grid.
 */
#include "TableEntryFixture.h"

#include "forms/PlotForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListData.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/ValidationSwitches.h"
#include "support/KeysTyped.h"
#include "support/ModalDialog.h"
#include "tools/TableEntryTool.h"

#include <QApplication>
#include <QListWidget>
#include <QTableView>

namespace kalto::test {

void TableEntryTest::SetUp()
{
    ShellTest::SetUp();
    // A fatal failure in the base only returns from the base's SetUp, so it has to be asked for
    // here before going on.
    if (HasFatalFailure())
        return;
    databasePath = install.newUserDatabase(QStringLiteral("crew.mdb"));
    const db::DatabasePtr db = open();
    db->execute("INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (7, 'Alpha', 0)");
    db->execute("INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES "
                "(1, 7, 'P1', 0), (2, 7, 'G1', -1), (3, 7, 'P3', 0)");
    // A Status of 0 for the form keys starts the project with its switches off.
    for (const QString& key : ValidationFormKeys(0))
        db->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (7, ?, 0)", {key});
}

void TableEntryTest::TearDown()
{
    // The tool goes first, while the main window still exists. Objects waiting for deleteLater()
    // are then deleted here, since no event loop runs to do it before the window goes.
    tools::UnloadTableEntryTool();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();  // the data forms a test opened go with the main window
    for (const char* form : {"frmSite1", "frmSoil", "frmVeg1", "frmMensuration", "frmTreeAttributes", "frmWild1998"})
        UnregisterPlotForm(QString::fromLatin1(form));
    ShellTest::TearDown();
}

void TableEntryTest::startWithProject(const QString& name)
{
    MdiForm& w = start();
    letTimerRun();
    QApplication::setActiveWindow(&w);
    ui::TestScript script;
    // The answer must be in place before the menu item is triggered, because the file dialog comes
    // up inside that call.
    script.answerFile(databasePath);
    w.mnuOpenDatabase()->trigger();
    openProject(name);
}

void TableEntryTest::openProject(const QString& name)
{
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
    // The match is on the start of the entry, and exactly one must fit: a name that begins another
    // project's name fails here.
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1);
    manager->openProject(list->row(items.first()));
    ASSERT_EQ(gCurrentProjectName, name);
}

void TableEntryTest::setSwitch(const QString& formKey, bool on)
{
    registry::RegistryWrite(registry::kValidationKey, formKey, on ? QStringLiteral("1") : QStringLiteral("0"),
                            registry::kRegSz);
}

tools::frmTable* TableEntryTest::openTool()
{
    QApplication::setActiveWindow(main.get());
    main->mnuTableEntryTool()->trigger();
    // May be null when the tool did not load; callers check before using it.
    tools::frmTable* tool = tools::LoadedTableEntryTool();
    if (tool) {
        EXPECT_TRUE(waitFor([tool] { return tool->isVisible(); }, QStringLiteral("the tool shown"), 2000));
    }
    return tool;
}

tools::frmTable* TableEntryTest::toolOn(const QString& choice)
{
    startWithProject();
    tools::frmTable* tool = openTool();
    if (tool)
        pick(tool, choice);
    return tool;
}

void TableEntryTest::pick(tools::frmTable* tool, const QString& entry)
{
    ui::DataCombo* chooser = tool->SSDBCombo1();
    // A negative row means that the chooser does not offer the entry.
    const int row = chooser->list().find(entry);
    ASSERT_GE(row, 0) << entry.toStdString();
    chooser->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(chooser->lineEdit(), Qt::Key_F4);
    ASSERT_TRUE(chooser->isDroppedDown());
    QTableView* view = chooser->popup()->view();
    // This only moves the list's current row; the Enter below takes it and closes the list.
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(chooser->isDroppedDown());
    // Makes the main window active again after the popup, ready for the keys that follow.
    QApplication::setActiveWindow(main.get());
}

void TableEntryTest::clickCell(ui::DataGrid* grid, int row, int col)
{
    // After a box or a wait window the window system makes the main window
    // active again.
    QApplication::setActiveWindow(main.get());
    QTableView* view = grid->view();
    // Scrolled into view first, and the cell's rectangle taken afterwards, so that the click lands
    // on the cell where it now stands.
    view->scrollTo(view->model()->index(row, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
}

void TableEntryTest::pickInCell(ui::DataGrid* grid, int row, const QString& column, int listRow)
{
    ui::GridColumn* c = grid->column(column);
    ASSERT_NE(c, nullptr) << column.toStdString();
    clickCell(grid, row, c->index());
    // F2 starts editing, and Alt+Down then goes to the cell's editor, which drops the list. The
    // list is found as the application's active popup.
    keyIn(Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing()) << column.toStdString();
    keyIn(Qt::Key_Down, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the list of " << column.toStdString() << " did not drop down";
    auto* view = popup->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    view->setCurrentIndex(view->model()->index(listRow, 0));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    keyIn(Qt::Key_Tab);
}

void TableEntryTest::keyIn(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Asked anew for each key, as the focus moves between the grid and a cell's editor while a
    // test types.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control has the focus for the key";
    QTest::keyClick(focus, key, modifiers);
}

void TableEntryTest::typeCell(ui::DataGrid* grid, int row, const QString& column, const QString& text)
{
    ui::GridColumn* c = grid->column(column);
    ASSERT_NE(c, nullptr) << column.toStdString();
    clickCell(grid, row, c->index());
    // If the grid did not move to the clicked cell, for instance because it kept the one before,
    // the text would go into the wrong cell; the test stops here instead.
    ASSERT_EQ(grid->row(), row) << column.toStdString();
    ASSERT_EQ(grid->col(), c->index()) << column.toStdString();
    keyIn(Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing()) << column.toStdString();
    // The old text is selected and deleted first, so the new text replaces it and an empty `text`
    // leaves the cell cleared.
    keyIn(Qt::Key_A, Qt::ControlModifier);
    keyIn(Qt::Key_Delete);
    if (!text.isEmpty())
        TypeKeys(QApplication::focusWidget(), text);
    keyIn(Qt::Key_Tab);
}

std::vector<ui::ShownBox> TableEntryTest::typeCellAnsweringOk(ui::DataGrid* grid, int row, const QString& column,
                                                              const QString& text)
{
    // The script lives through the typing, Tab included, so a box shown on leaving the cell is
    // answered too. The boxes are returned by value and outlast it.
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    typeCell(grid, row, column, text);
    return script.shown();
}

QStringList TableEntryTest::shownCaptions(const ui::DataGrid* grid)
{
    QStringList out;
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i)->visible())
            out << grid->column(i)->caption();
    return out;
}

QStringList TableEntryTest::columnTexts(const ui::DataGrid* grid, const QString& column)
{
    QStringList out;
    const ui::GridColumn* c = grid->column(column);
    // A column the grid does not have gives an empty list, because the null pointer ends the loop
    // before its first round.
    for (int r = 0; c && r < grid->rows(); ++r)
        out << c->cellText(r);
    return out;
}

QVariant TableEntryTest::scalar(const QString& sql, const QVariantList& params) const
{
    return open()->scalar(sql, params);
}

}  // namespace kalto::test
