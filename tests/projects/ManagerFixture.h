#pragma once
// The program started on a database of the test's own with its project
// manager in front, and the modal window that a button of the manager opens,
// pressed by its access key and driven by the test.
#include "platform/db/Database.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/ShellFixture.h"
#include "support/KeysTyped.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace kalto::test {

class ProgramOnDatabase : public ShellTest {
protected:
    void TearDown() override
    {
        main.reset();
        projectManagerTargets() = {};
        ShellTest::TearDown();
    }

    // The program started, `path` opened from its File menu.
    frmProjectManager* startOnDatabase()
    {
        MdiForm& w = start();
        letTimerRun();
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        frmProjectManager* manager = ProjectManagerWindow();
        EXPECT_TRUE(manager && manager->isVisible());
        if (manager) {
            QApplication::setActiveWindow(main.get());
            EXPECT_TRUE(kalto::test::activateWindow(main.get()));
        }
        return manager;
    }

    static QListWidget* projectList(frmProjectManager* manager) { return manager->findChild<QListWidget*>("List1"); }

    static QStringList listed(frmProjectManager* manager)
    {
        QStringList entries;
        for (int r = 0; r < projectList(manager)->count(); ++r)
            entries << projectList(manager)->item(r)->text();
        return entries;
    }

    // Presses the manager's button with the access key and runs `drive` on
    // the modal window it opens, which must be closed by the end.
    template <typename Window>
    void inModalWindow(frmProjectManager* manager, Qt::Key accessKey, std::function<void(Window&)> drive)
    {
        auto done = std::make_shared<bool>(false);
        whenModal<Window>([drive, done](Window* window) {
            QApplication::setActiveWindow(window);
            (void)kalto::test::activateWindow(window);
            drive(*window);
            *done = true;
            if (window->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                window->reject();
            }
        });
        projectList(manager)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(projectList(manager), accessKey, Qt::AltModifier);
        // The access key presses the button a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, kalto::test::kStateBoundMs)) << "the window did not come up";
    }

    QString path;
};

// The same, on a user database of the test's own that the test fills
// through `user` before it starts the program.
class ProgramOnUserDatabase : public ProgramOnDatabase {
protected:
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase("user.mdb");
        user = db::Database::open(path);
    }
    void TearDown() override
    {
        if (user) user->close();
        ProgramOnDatabase::TearDown();
    }

    // The test's connection closed, the program started on the file.
    frmProjectManager* startProgram()
    {
        user->close();
        user.reset();
        return startOnDatabase();
    }

    db::DatabasePtr user;
};

inline void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    TypeKeys(box, text);
}

// An access key of the window with the focus.
inline void pressAccessKey(QWidget* window, Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key, Qt::AltModifier);
}

// "&Return", which closes the window a moment after its access key.
inline void pressReturn(QWidget* window)
{
    pressAccessKey(window, Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); }, kalto::test::kStateBoundMs)) << "\"&Return\" closes the window";
}

}  // namespace kalto::test
