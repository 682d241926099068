#include "support/UserLeaving.h"

#include "shell/MdiForm.h"
#include "shell/Program.h"
#include "support/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace kalto::test {

namespace {

QWidget* keyTarget(MdiForm& main)
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : &main;
}

// The File menu once it is open, else nullptr and the test failed.
QMenu* openFileMenu(const char* how)
{
    QMenu* menu = nullptr;
    const bool open = waitFor([&menu] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->objectName() == u"mnuFile";
    }, QStringLiteral("the File menu opened by ") + QString::fromLatin1(how), kStateBoundMs);
    return open ? menu : nullptr;
}

// Alt pressed and let go alone: the menu bar takes the keyboard.
bool menuBarTakesAlt(MdiForm& main)
{
    QTest::keyClick(keyTarget(main), Qt::Key_Alt);
    return waitFor([&main] { return main.menuBar()->hasFocus(); }, QStringLiteral("the menu bar taking Alt"), kStateBoundMs);
}

}  // namespace

bool focusIn(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

std::string nameOf(UserWay way)
{
    switch (way) {
    case UserWay::FileExit: return "FileExit";
    case UserWay::FileExitByAltF: return "FileExitByAltF";
    case UserWay::FileExitByKeys: return "FileExitByKeys";
    case UserWay::FileExitByArrows: return "FileExitByArrows";
    case UserWay::CloseBox: return "CloseBox";
    case UserWay::WindowManager: return "WindowManager";
    }
    return {};
}

bool leaveBy(MdiForm& main, UserWay way)
{
    switch (way) {
    case UserWay::FileExit:
        main.mnuExit()->trigger();
        return ProgramEnding();
    case UserWay::FileExitByAltF:
        QTest::keyClick(keyTarget(main), Qt::Key_F, Qt::AltModifier);
        if (QMenu* file = openFileMenu("Alt+F"))
            QTest::keyClick(file, Qt::Key_X);  // "E&xit"
        return ProgramEnding();
    case UserWay::FileExitByKeys:
        if (menuBarTakesAlt(main)) {
            QTest::keyClick(main.menuBar(), Qt::Key_F);
            if (QMenu* file = openFileMenu("Alt, then F"))
                QTest::keyClick(file, Qt::Key_X);
        }
        return ProgramEnding();
    case UserWay::FileExitByArrows: {
        if (!menuBarTakesAlt(main))
            return ProgramEnding();
        QTest::keyClick(main.menuBar(), Qt::Key_Down);
        if (QMenu* file = openFileMenu("Alt, then Down")) {
            QTest::keyClick(file, Qt::Key_Up);
            EXPECT_EQ(file->activeAction(), main.mnuExit()) << "Up goes round to Exit";
            QTest::keyClick(file, Qt::Key_Return);
        }
        return ProgramEnding();
    }
    case UserWay::CloseBox:
        return main.close();
    case UserWay::WindowManager:
        if (!main.windowHandle()) {
            ADD_FAILURE() << "the main window is gone";
            return true;
        }
        return main.windowHandle()->close();
    }
    return false;
}

std::string nameOf(ProjectWay way)
{
    switch (way) {
    case ProjectWay::OpenDatabase: return "OpenDatabase";
    case ProjectWay::CreateNewDatabase: return "CreateNewDatabase";
    case ProjectWay::ProjectManager: return "ProjectManager";
    }
    return {};
}

void leaveProjectBy(MdiForm& main, ProjectWay way)
{
    switch (way) {
    case ProjectWay::OpenDatabase:
        main.mnuOpenDatabase()->trigger();
        break;
    case ProjectWay::CreateNewDatabase:
        main.mnuCreateNewDatabase()->trigger();
        break;
    case ProjectWay::ProjectManager:
        if (main.cmdProjectManager()->isVisible())
            QTest::mouseClick(main.cmdProjectManager(), Qt::LeftButton);
        else
            ADD_FAILURE() << "the main menu's \"&Project Manager\" is not shown";
        break;
    }
}

}  // namespace kalto::test
