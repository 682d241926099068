#include "support/UserLeaving.h"

#include "shell/MdiForm.h"
#include "shell/Program.h"

#include <QAction>
#include <QWindow>

#include <gtest/gtest.h>

namespace kalto::test {

std::string nameOf(UserWay way)
{
    switch (way) {
    case UserWay::FileExit: return "FileExit";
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

}  // namespace kalto::test
