/*
 * Drives the running program through its widgets and checks the results directly in its database.
 * SetUp() writes a project with seven plots into a new database file, starts the program, and
 * opens the file and the project through the menu and the project manager. The helpers then work
 * in layers: activate() and click() carry the button presses, a ui::TestScript holds the answers
 * to modal boxes before the click that raises them, and snapshot(), listed() and ticks() turn
 * state into values a test can compare. Forms, paste window and copy state are reached through
 * globals, so TearDown() clears them between tests.
 */
#include "copy_paste_fixture.h"
#include "support/ModalDialog.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "platform/ui/DataGrid.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace kalto::test {

void CopyPasteTest::SetUp()
{
    ShellTest::SetUp();
    // A fatal failure in the base class leaves only that function, so it has to be asked for here
    // before its results are used.
    if (HasFatalFailure())
        return;
    copypaste::gCopyPaste = {};
    databasePath = install.newUserDatabase(QStringLiteral("crew.mdb"));
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Copy', 0)");
        // Read before the plots are inserted, as each insert moves the last id on.
        const qint64 project = db->lastInsertId();
        for (const char* number : {"S1", "T1", "U1", "E1"})
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)",
                        {project, QString::fromLatin1(number)});
        // The value -1 in Orlanti sets the ground inspection plots apart from the ordinary ones
        // above, which have 0.
        for (const char* number : {"GA", "GB", "GC"})
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, -1)",
                        {project, QString::fromLatin1(number)});
    }
    w = &start();
    letTimerRun();
    QApplication::setActiveWindow(w);
    {
        ui::TestScript script;
        // Queued before the menu action, because the file dialog is answered while trigger() is
        // still running.
        script.answerFile(databasePath);
        w->mnuOpenDatabase()->trigger();
    }
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
    // Matches the start of the item's text, so whatever follows the project name does not matter;
    // the check below insists on a single match.
    const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("Copy"), Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1);
    manager->openProject(list->row(items.first()));
    ASSERT_NE(gCurrentProjectID, 0);
    QApplication::setActiveWindow(w);
}

void CopyPasteTest::TearDown()
{
    copypaste::UnloadPasteWindow();
    // Objects given to deleteLater() are destroyed here, while the main window still exists, and
    // not at some point in the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    copypaste::gCopyPaste = {};
    main.reset();
    // The forms are registered by name outside the fixture, so a name left behind would still be
    // found by the next test. A test that opens another form needs its name in this list.
    for (const char* form : {"frmSite1", "frmSoil", "frmVeg1", "frmMensuration", "frmTreeAttributes", "frmWild1998",
                             "frmCoarseWoody", "frmORLANTI", "frmOrlanti2"})
        UnregisterPlotForm(QString::fromLatin1(form));
    validationToolTargets() = {};
    projectManagerTargets() = {};
    plotNumberTargets() = {};
    ShellTest::TearDown();
}

qint64 CopyPasteTest::plot(const QString& number) const
{
    return gUserDatabase->scalar("SELECT PlotID FROM tblPlotData WHERE PlotNumber = ?", {number}).toLongLong();
}

void CopyPasteTest::setPlot(const QString& number, const QString& column, const QVariant& value)
{
    // A column name cannot be a bound parameter, so it is quoted into the statement, while the
    // value and the plot number are bound.
    gUserDatabase->execute(
        QStringLiteral("UPDATE tblPlotData SET %1 = ? WHERE PlotNumber = ?").arg(db::Database::quoteName(column)),
        {value, number});
}

QVariant CopyPasteTest::stored(const QString& number, const QString& column) const
{
    return gUserDatabase->scalar(
        QStringLiteral("SELECT %1 FROM tblPlotData WHERE PlotNumber = ?").arg(db::Database::quoteName(column)), {number});
}

std::vector<db::Row> CopyPasteTest::rows(const QString& sql, const QVariantList& params) const
{
    return gUserDatabase->query(sql, params);
}

qint64 CopyPasteTest::addSpecies(const QString& plotNumber, const QString& layer, const QString& species, double cover)
{
    QVariant layerId = gUserDatabase->scalar("SELECT VegLayerID FROM tblVegLayer WHERE PlotID = ? AND Layer = ?",
                                             {plot(plotNumber), layer});
    // The layer is reused when it exists: adding FD and then HW to layer 1 of S1 makes one
    // tblVegLayer row and two tblVegSpecies rows.
    if (layerId.isNull()) {
        gUserDatabase->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)", {plot(plotNumber), layer});
        layerId = gUserDatabase->lastInsertId();
    }
    if (species.isEmpty())
        return 0;
    gUserDatabase->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)",
                           {layerId, species, cover});
    return gUserDatabase->lastInsertId();
}

// With a space as separator, the rows (FD, 5) and (Null, 2) become "FD 5" and "- 2".
QStringList CopyPasteTest::texts(const QString& sql, const QVariantList& params, QChar separator) const
{
    QStringList all;
    for (const db::Row& row : rows(sql, params)) {
        QStringList cells;
        for (const QVariant& v : row.values())
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        all << cells.join(separator);
    }
    return all;
}

QString CopyPasteTest::snapshot(const QString& number) const
{
    const qint64 id = plot(number);
    // Each child SELECT is ordered by its key, since SQL promises no order otherwise and equal
    // data could give unequal text. Species and their attributes carry no PlotID here and are
    // reached by joins through the layer. A child table without a SELECT in this list could change
    // without a test noticing.
    const char* selects[] = {
        "SELECT * FROM tblPlotData WHERE PlotID = ?",
        "SELECT * FROM tblOrganicHorizons WHERE PlotID = ? ORDER BY OrgHrzID",
        "SELECT * FROM tblMineralHorizons WHERE PlotID = ? ORDER BY MinHrzID",
        "SELECT * FROM tblMensuration WHERE PlotID = ? ORDER BY MensurationID",
        "SELECT * FROM tblVegLayer WHERE PlotID = ? ORDER BY VegLayerID",
        "SELECT s.* FROM tblVegSpecies s JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID WHERE l.PlotID = ? "
        "ORDER BY s.VegSpeciesID",
        "SELECT e.* FROM tblVegExtraInfo e JOIN tblVegSpecies s ON s.VegSpeciesID = e.VegSpeciesID "
        "JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID WHERE l.PlotID = ? ORDER BY e.VegExtraInfoID",
        "SELECT * FROM tblCWDList WHERE PlotID = ? ORDER BY CwdListID",
        "SELECT * FROM tblCWDPile WHERE PlotID = ? ORDER BY PileID",
        "SELECT * FROM tblTreeAttributesWildlife WHERE PlotID = ? ORDER BY TreeAttID",
        "SELECT * FROM tblWildlifeHabitatList WHERE PlotID = ? ORDER BY WildHabListID",
    };
    QStringList lines;
    for (const char* select : selects) {
        for (const db::Row& row : gUserDatabase->query(QString::fromLatin1(select), {id})) {
            QStringList cells;
            for (const QVariant& v : row.values())
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << cells.join(u'|');
        }
        // Written for empty tables too, which keeps a row from being taken for one of a
        // neighbouring table. A plot without child rows gives its own row and eleven of these
        // marks.
        lines << QStringLiteral("--");
    }
    return lines.join(u'\n');
}

PlotForm* CopyPasteTest::open(QPushButton* mainButton, const QString& formName)
{
    click(mainButton);
    PlotForm* form = LoadedPlotForm(formName);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded and
    // null is handed on for the caller to check.
    EXPECT_NE(form, nullptr) << formName.toStdString();
    if (!form)
        return nullptr;
    EXPECT_TRUE(form->isVisible());
    // The form can be visible before its lists are filled, so this waits for the loading label to
    // go. Running out of time records a failure but still returns the form.
    EXPECT_TRUE(QTest::qWaitFor([form] { return !form->lblLoading()->isVisible(); }, kalto::test::kStateBoundMs))
        << "the lists of " << formName.toStdString() << " are filled";
    return form;
}

PlotForm* CopyPasteTest::openGroundInspection()
{
    return open(w->cmdOrlanti(), QStringLiteral("frmORLANTI"));
}

PlotForm* CopyPasteTest::openPage2(PlotForm* page1)
{
    auto* page = qobject_cast<gif::GroundInspectionForm*>(page1);
    EXPECT_NE(page, nullptr);
    if (!page)
        return nullptr;
    // Holds no answers; it is there to record a box that comes up during the click.
    ui::TestScript script;
    click(page->Command2());
    EXPECT_TRUE(script.shown().empty()) << "page 2 opens without a word";
    PlotForm* page2 = LoadedPlotForm(QStringLiteral("frmOrlanti2"));
    EXPECT_TRUE(page2 && page2->isVisible()) << "page 2 is shown";
    if (!page2 || !page2->isVisible())
        return nullptr;
    EXPECT_TRUE(QTest::qWaitFor([page2] { return !page2->lblLoading()->isVisible(); }, kalto::test::kStateBoundMs)) << "page 2's lists are filled";
    return page2;
}

void CopyPasteTest::find(PlotForm* form, const QString& plotNumber)
{
    ui::TestScript script;
    // The number is queued first, because the input box is answered inside the click.
    script.answerInput(plotNumber);
    click(form->cmdFind());
    // Compares the plot's key and not its number, so the form must have moved to the very row the
    // database has for it.
    EXPECT_EQ(form->txtPlotID()->text().toLongLong(), plot(plotNumber)) << "the form shows " << plotNumber.toStdString();
}

void CopyPasteTest::activate(QWidget* control)
{
    QWidget* window = control->window();
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
        (void)kalto::test::activateWindow(window);
    }
}

void CopyPasteTest::click(QWidget* control)
{
    activate(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

void CopyPasteTest::copy(PlotForm* form)
{
    ui::TestScript script;
    click(form->cmdCopy());
    EXPECT_TRUE(script.shown().empty()) << "a copy asks nothing";
}

void CopyPasteTest::copyFromEditMenu(PlotForm* form)
{
    ui::TestScript script;
    const QPoint at(4, form->height() - 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form->mapToGlobal(at));
    // sendEvent() returns after the form has handled the event, so the menu can be checked at
    // once.
    QApplication::sendEvent(form, &event);
    QMenu* edit = w->mnuEdit();
    ASSERT_TRUE(edit->isVisible()) << "a right click on the form pops up the Edit menu";
    EXPECT_FALSE(w->mnuPaste()->isEnabled()) << "its \"Paste Form\" is never enabled";
    // actionGeometry() is in the menu's own coordinates, which puts the click in the middle of the
    // Copy Form item.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(w->mnuCopy()).center());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(script.shown().empty()) << "a copy asks nothing";
}

void CopyPasteTest::expectEditMenuCopiesAsButton(PlotForm* form)
{
    copy(form);
    const QStringList byButton = listed();
    EXPECT_FALSE(byButton.isEmpty());
    // Unloaded between the two copies, so the second list cannot be the first one left standing.
    copypaste::UnloadPasteWindow();
    copyFromEditMenu(form);
    EXPECT_EQ(listed(), byButton);
    copypaste::UnloadPasteWindow();
}

// Gives lines such as "Elevation|Elevation|120". The list is empty both when no paste window is
// loaded and when it has no rows, so a test that cares must check window() as well.
QStringList CopyPasteTest::listed() const
{
    QStringList all;
    if (copypaste::frmCopyPaste* pasteWindow = window())
        for (const copypaste::CopyRow& row : pasteWindow->rows())
            all << row.field + u'|' + row.fieldName + u'|' + row.value;
    return all;
}

// In the same order as listed(), so an index in one fits the other.
std::vector<bool> CopyPasteTest::ticks() const
{
    std::vector<bool> all;
    if (copypaste::frmCopyPaste* pasteWindow = window())
        for (const copypaste::CopyRow& row : pasteWindow->rows())
            all.push_back(row.include);
    return all;
}

void CopyPasteTest::toggle(const QString& field)
{
    copypaste::frmCopyPaste* pasteWindow = window();
    ASSERT_NE(pasteWindow, nullptr);
    ui::DataGrid* grid = pasteWindow->grd();
    for (int r = 0; r < grid->rows(); ++r) {
        // Column 1 holds the Field and column 0 the Include tick. The search stops at the first
        // match, so of several rows with the same Field just the first is toggled.
        if (grid->cellText(r, 1) == field) {
            activate(grid);
            // An item view takes its mouse events on the viewport, so the click goes there and not
            // to the grid.
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(r, 0).center());
            return;
        }
    }
    ADD_FAILURE() << "no row " << field.toStdString() << " in the paste window";
}

std::vector<ui::ShownBox> CopyPasteTest::pressWith(QWidget* button, std::initializer_list<int> answers)
{
    ui::TestScript script;
    // Answers are used in the order given: {vbYes, vbOK} says Yes to the first box and OK to the
    // second. They must all be queued before the click, which does not return until the boxes are
    // closed.
    for (int answer : answers)
        script.answerMsgBox(answer);
    click(button);
    return script.shown();
}

std::vector<ui::ShownBox> CopyPasteTest::pasteInWindow(std::initializer_list<int> answers)
{
    copypaste::frmCopyPaste* pasteWindow = window();
    EXPECT_NE(pasteWindow, nullptr) << "the paste window is open";
    if (!pasteWindow)
        return {};
    return pressWith(pasteWindow->cmdPaste(), answers);
}

std::vector<ui::ShownBox> CopyPasteTest::pasteOnForm(PlotForm* form, std::initializer_list<int> answers)
{
    // A disabled button ignores the click, and the empty result would then look like a paste that
    // asked nothing.
    EXPECT_TRUE(form->cmdPaste()->isEnabled()) << "\"Paste Form\" is enabled";
    return pressWith(form->cmdPaste(), answers);
}

bool isOverwriteQuestion(const ui::ShownBox& box)
{
    // Wording, title, buttons, icon and default must all match. The second button of a Yes/No box
    // is No, so pressing Enter does not overwrite.
    return box.kind == ui::BoxKind::Message && box.text == u"There is existing data. Do you want to overwrite it?" &&
           box.title == u"Warning existing data on form" && box.buttons == ui::vbYesNo && box.icon == ui::vbCritical &&
           box.defaultButton == ui::vbDefaultButton2;
}

}  // namespace kalto::test
