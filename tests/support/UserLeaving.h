#pragma once
// The user's own ways of leaving the program, as the tests of leaving drive
// them: File > Exit (the menu item, by the menu's keys, by the arrows), the
// main window's close box, and the window manager's close (Alt+F4), which
// reaches the window through the window system. And the ways of leaving the
// open project for another: File > Open Database, Create a New Database,
// and the main menu's "&Project Manager".

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace kalto {
class MdiForm;
}

namespace kalto::test {

enum class UserWay {
    FileExit,
    // Alt+F, then X, from the control with the focus: in a window whose own
    // access keys leave F to the menu bar (a data form's Alt+F is "&Find").
    FileExitByAltF,
    // Alt alone, then F, then X: from any window.
    FileExitByKeys,
    // Alt alone, then the arrows: Down opens File, Up goes round to Exit,
    // and Enter chooses it.
    FileExitByArrows,
    CloseBox,
    WindowManager,
};

// Every way that leaves from any window; with Alt+F too, for the tools,
// which leave F to the menu bar.
inline const std::vector<UserWay> kUserWays = {UserWay::FileExit, UserWay::FileExitByKeys, UserWay::FileExitByArrows,
                                               UserWay::CloseBox, UserWay::WindowManager};
inline const std::vector<UserWay> kUserWaysWithAltF = {UserWay::FileExit,       UserWay::FileExitByAltF,
                                                       UserWay::FileExitByKeys, UserWay::FileExitByArrows,
                                                       UserWay::CloseBox,       UserWay::WindowManager};

// Whether the keyboard focus is in `widget` or a widget inside it.
bool focusIn(const QWidget* widget);

// The caption of the question that names what leaving would not store.
inline const QString kLeavingTitle = QStringLiteral("Exit Kalto");

// The way's name, for parameterised test names.
std::string nameOf(UserWay way);

// Leaves by `way`; true when the program ends.
bool leaveBy(MdiForm& main, UserWay way);

enum class ProjectWay { OpenDatabase, CreateNewDatabase, ProjectManager };

std::string nameOf(ProjectWay way);

// Leaves the open project by `way` (the test's script answers the file
// dialog that the two File commands ask with).
void leaveProjectBy(MdiForm& main, ProjectWay way);

}  // namespace kalto::test
