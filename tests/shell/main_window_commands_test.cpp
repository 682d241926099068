// The main window's own commands: "&Table Entry Tool" before the first plot
// and after "&GIF", and the two site-index export items, reached with their
// access keys in a project created through the real windows.
#include "ShellFixture.h"

#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "support/ModalDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

using namespace kalto;
using kalto::test::ShellTest;

namespace {

class MainWindowCommands : public ShellTest {
protected:
    void TearDown() override
    {
        mainWindowTargets() = {};
        ShellTest::TearDown();
    }

    // A new database with one project of no plot, opened.
    MdiForm& startInNewProject()
    {
        MdiForm& w = start();
        {
            ui::TestScript script;
            script.answerFile(dir.filePath(QStringLiteral("crew.mdb")));
            w.mnuCreateNewDatabase()->trigger();
        }
        frmProjectManager* pm = ProjectManagerWindow();
        EXPECT_NE(pm, nullptr);
        test::whenModal<QDialog>([](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("Crew A"));
            d->findChild<QRadioButton*>(ui::controlName(QStringLiteral("Option1"), 0))->click();
            d->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        });
        if (pm) pm->createProject();
        EXPECT_NE(gCurrentProjectID, 0);
        EXPECT_TRUE(gNoPlotsYet);
        w.activateWindow();
        EXPECT_TRUE(kalto::test::activateWindow(&w));
        return w;
    }

    // Keys as the user presses them: Alt with the menu's access key, then
    // the access keys of the items down to the one chosen.
    static void chooseFromMenu(Qt::Key menu, std::initializer_list<Qt::Key> items)
    {
        QTest::keyClick(QApplication::focusWidget(), menu, Qt::AltModifier);
        QWidget* popup = nullptr;
        for (Qt::Key item : items) {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return QApplication::activePopupWidget() && QApplication::activePopupWidget() != popup;
            }, kalto::test::kStateBoundMs)) << "the menu did not open";
            popup = QApplication::activePopupWidget();
            QTest::keyClick(popup, item);
        }
    }
};

}  // namespace

TEST_F(MainWindowCommands, TableEntryToolWaitsForTheFirstPlotAndEndsWithTheGroundInspectionForm)
{
    MdiForm& w = startInNewProject();
    int tablesShown = 0;
    mainWindowTargets().showTableEntryTool = [&] { ++tablesShown; };
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        chooseFromMenu(Qt::Key_U, {Qt::Key_T});  // "&Utilities", "&Table Entry Tool"
        ASSERT_TRUE(QTest::qWaitFor([&] { return !script.shown().empty(); }, kalto::test::kStateBoundMs));
        const ui::ShownBox& box = script.shown().front();
        EXPECT_EQ(box.text, QStringLiteral("Please enter the first plot number of the new project using the Site form.  "
                                           "The Table View will then be enabled."));
        EXPECT_EQ(box.title, QStringLiteral("Kalto"));
        EXPECT_EQ(box.buttons, ui::vbOKOnly);
        EXPECT_EQ(box.icon, 0) << "no icon";
    }
    EXPECT_EQ(tablesShown, 0);
    EXPECT_FALSE(w.mnuExportToExcel()->isEnabled());

    // With a plot the tool comes up and the grid commands act on it.
    gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, 'P1')", {gCurrentProjectID});
    gNoPlotsYet = false;
    w.mnuTableEntryTool()->trigger();
    EXPECT_EQ(tablesShown, 1);
    EXPECT_EQ(gCurrentFormName, QStringLiteral("frmTable"));
    EXPECT_EQ(gFullPlots->recordCount(), 1) << "the plots are read again first";
    for (QAction* gridCommand : {w.mnuExportToExcel(), w.mnuExportGridToFile(), w.mnuPrint()})
        EXPECT_TRUE(gridCommand->isEnabled()) << gridCommand->objectName().toStdString();
    EXPECT_TRUE(w.Picture(1)->isHidden());

    // "&GIF" once, and the tool stays off, also in another project.
    w.Picture(1)->show();
    w.ShowMainButtons();
    int groundInspections = 0;
    mainWindowTargets().showGroundInspection = [&] { ++groundInspections; };
    w.activateWindow();
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return groundInspections == 1; }, kalto::test::kStateBoundMs));
    EXPECT_FALSE(w.mnuTableEntryTool()->isEnabled());
    ProjectManagerWindow()->openProject(0);
    EXPECT_FALSE(w.mnuTableEntryTool()->isEnabled()) << "for the rest of the run";
}

TEST_F(MainWindowCommands, ExportAllProjectsSetsItsMarkAndExportToBramtorClearsIt)
{
    MdiForm& w = startInNewProject();
    std::vector<std::pair<QString, QString>> exportsShown;
    mainWindowTargets().showSiteIndexExport = [&](const QString& caption, const QString& tag) {
        exportsShown.emplace_back(caption, tag);
    };
    struct Case {
        Qt::Key item;
        bool checkedAfter;
        bool bandsHidden;  // Picture2 and Picture3 too
    };
    // "Export &All Projects" twice: it is set, not toggled.
    const Case cases[] = {{Qt::Key_A, true, true}, {Qt::Key_A, true, true}, {Qt::Key_X, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item == Qt::Key_A ? "Export All Projects" : "Export to Bramtor");
        for (int picture : {1, 2, 3})
            w.Picture(picture)->show();
        gExportTarget.clear();
        exportsShown.clear();
        chooseFromMenu(Qt::Key_U, {Qt::Key_B, c.item});  // "&Utilities", "&Bramtor", the item
        ASSERT_TRUE(QTest::qWaitFor([&] { return !exportsShown.empty(); }, kalto::test::kStateBoundMs));
        EXPECT_EQ(w.mnuExportAllProjects()->isChecked(), c.checkedAfter);
        EXPECT_EQ(gExportTarget, QStringLiteral("Bramtor"));
        EXPECT_EQ(gStatusText, QStringLiteral("Export to Bramtor"));
        EXPECT_EQ(exportsShown.front(), std::make_pair(QStringLiteral("Export to Bramtor"), QStringLiteral("Bramtor")));
        EXPECT_TRUE(w.Picture(1)->isHidden());
        EXPECT_EQ(w.Picture(2)->isHidden(), c.bandsHidden);
        EXPECT_EQ(w.Picture(3)->isHidden(), c.bandsHidden);
    }
}
