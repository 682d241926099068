// The project manager from the keyboard alone, as a screen reader's user
// opens a project: the arrows choose an entry of the list and Enter opens
// it, as a double click does; the hint over the list says so.
#include "ManagerFixture.h"
#include "ProjectTreeFixture.h"
#include "shell/Globals.h"
#include "projects/ProjectWindows.h"
#include "support/AccessibleEvents.h"
#include "support/LayoutCheck.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

class OpenByKeyboard : public ProgramOnUserDatabase {};

}  // namespace

TEST_F(OpenByKeyboard, EnterOpensTheProjectChosenInTheList)
{
    const qint64 alpha = addProject(*user, "Alpha");
    addPlot(*user, alpha, "A1", false, 1);
    addPlot(*user, alpha, "A2", false, 2);
    const qint64 beta = addProject(*user, "Beta");
    frmProjectManager* manager = startProgram();
    ASSERT_NE(manager, nullptr);
    MdiForm& w = *main;

    // The hint names both ways, and the list is read by it.
    const QString hint = QStringLiteral("Double-click a project, or press Enter, to open it.");
    EXPECT_EQ(manager->findChild<QLabel*>("Label1")->text(), hint);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(projectList(manager));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), hint);
    EXPECT_TRUE(LayoutFits(manager));

    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        qint64 opened;  // 0: none
        int plots;
    };
    const Case cases[] = {
        {"Space chooses and opens nothing", {Qt::Key_Down, Qt::Key_Space}, 0, 0},
        {"Down to Alpha, Return", {Qt::Key_Down, Qt::Key_Return}, alpha, 2},
        {"Down to Beta, Enter on the keypad", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, beta, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCurrentProjectID = 0;
        if (!manager->isVisible())
            QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
        ASSERT_TRUE(manager->isVisible());
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(kalto::test::activateWindow(&w));
        projectList(manager)->setCurrentRow(-1);
        projectList(manager)->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(gCurrentProjectID, c.opened);
        EXPECT_EQ(manager->isVisible(), c.opened == 0) << "the project manager gives way to the project";
        EXPECT_EQ(w.cmdSite()->isVisible(), c.opened != 0) << "the main window's form buttons";
        if (c.opened != 0) {
            EXPECT_EQ(gFullPlotCount, c.plots) << "the project's plots counted from the file";
            EXPECT_EQ(w.cmdSoil()->isEnabled(), c.plots > 0);
        }
    }
}

// The only project of the list, come to by Tab: the keys are on it and a
// screen reader hears it after the list, though nothing is selected (the
// arrows have nowhere to go); Return opens it.
TEST_F(OpenByKeyboard, EnterOpensTheOnlyProjectTheKeysAreOn)
{
    const qint64 solo = addProject(*user, "Solo");
    frmProjectManager* manager = startProgram();
    ASSERT_NE(manager, nullptr);
    QListWidget* list = projectList(manager);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(kalto::test::activateWindow(main.get()));
    list->setFocus(Qt::TabFocusReason);
    auto* create = manager->findChild<QPushButton*>(QStringLiteral("cmdCreateProject"));
    ASSERT_NE(create, nullptr);
    create->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(-1);  // as a refill leaves it
    list->clearSelection();
    QApplication::processEvents();  // what the activation says is said
    AccessibleEvents heard;
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([list] { return list->currentRow() == 0; }, QStringLiteral("the keys on the first entry")));
    EXPECT_TRUE(waitFor([&heard] { return heard.lastFocus().name == QLatin1String("Solo"); },
                        QStringLiteral("\"Solo\" said after the list")))
        << heard.heard().join(u'|').toStdString();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(list->selectedItems().isEmpty()) << "the arrows choose nothing in a list of one";
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(gCurrentProjectID, solo);
    EXPECT_FALSE(manager->isVisible()) << "the project manager gives way to the project";
}

// Return and the keypad's Enter press the command button that has the keys,
// as Space and a click do.
TEST_F(OpenByKeyboard, ReturnPressesTheButtonTheKeysAreOn)
{
    addProject(*user, "Alpha");
    frmProjectManager* manager = startProgram();
    ASSERT_NE(manager, nullptr);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(kalto::test::activateWindow(main.get()));
    auto* split = manager->findChild<QPushButton*>(QStringLiteral("cmdSplit"));
    ASSERT_NE(split, nullptr);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        split->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(split->hasFocus());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(split, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_EQ(script.shown().size(), 1u) << "the button was pressed";
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("Please select a Project before continuing."));
    }
}

// After another database is opened (or the same one again) while the keys
// are on a command of the manager, they are on the refreshed project list,
// as at the first opening, and heard there: Return opens the project
// chosen in the list, not the command the keys were on.
TEST_F(OpenByKeyboard, AfterAnotherDatabaseTheKeysAreOnItsProjectList)
{
    addProject(*user, "Alpha");
    const QString otherPath = install.newUserDatabase("other.mdb");
    {
        const db::DatabasePtr other = db::Database::open(otherPath);
        addProject(*other, "Beta");
    }
    frmProjectManager* manager = startProgram();
    ASSERT_NE(manager, nullptr);
    MdiForm& w = *main;
    auto* create = manager->findChild<QPushButton*>("cmdCreateProject");
    ASSERT_NE(create, nullptr);
    struct Case {
        const char* name;
        QString file;
        const char* project;
    };
    const Case cases[] = {
        {"another database", otherPath, "Beta"},
        {"the first again", path, "Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCurrentProjectID = 0;
        create->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), create);
        AccessibleEvents heard;
        {
            ui::TestScript script;
            script.answerFile(c.file);
            w.mnuOpenDatabase()->trigger();
        }
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(kalto::test::activateWindow(&w));
        ASSERT_TRUE(manager->isVisible());
        EXPECT_EQ(listed(manager), QStringList{QString::fromLatin1(c.project)});
        // (Return elsewhere would open a window no test drives.)
        ASSERT_EQ(QApplication::focusWidget(), projectList(manager)) << "the keys are on the refreshed list";
        EXPECT_TRUE(waitFor([&] { return heard.lastFocus().name == QLatin1String(c.project); },
                            QStringLiteral("the project the keys are on said")))
            << heard.heard().join(u'|').toStdString();
        ui::TestScript none;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(none.shown().empty()) << "no new project is asked for";
        EXPECT_EQ(gCurrentProjectName, QString::fromLatin1(c.project)) << "Return opens the project listed";
        if (!manager->isVisible())
            QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    }
}

// "Choose a different database" takes the project manager away and leaves
// the main window with no control: the keys are on the window, which is
// said; File, Open Database then brings the manager back, said on its list.
TEST_F(OpenByKeyboard, ChoosingAnotherDatabaseSaysTheWindowThenTheManager)
{
    addProject(*user, "Alpha");
    QPointer<frmProjectManager> manager = startProgram();
    ASSERT_NE(manager, nullptr);
    MdiForm& w = *main;
    auto* choose = manager->findChild<QPushButton*>("cmdChooseDb");
    ASSERT_NE(choose, nullptr);
    choose->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), choose);
    {
        AccessibleEvents heard;
        QTest::keyClick(choose, Qt::Key_C, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return !manager || !manager->isVisible(); },
                            QStringLiteral("the project manager gone")));
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == &w; },
                            QStringLiteral("the keys on the main window")))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_TRUE(waitFor([&] { return heard.lastFocus().object == &w; }, QStringLiteral("the main window said")))
            << heard.heard().join(u'|').toStdString();
    }
    AccessibleEvents heard;
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
    }
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    ASSERT_TRUE(waitFor([] { return ProjectManagerWindow() && ProjectManagerWindow()->isVisible(); },
                        QStringLiteral("the project manager back")));
    EXPECT_TRUE(waitFor([&] { return heard.lastFocus().name == QLatin1String("Alpha"); },
                        QStringLiteral("the project the keys are on said")))
        << heard.heard().join(u'|').toStdString();
}
