#pragma once
// The user's own ways of leaving the program, as the tests of leaving drive
// them: File > Exit, the main window's close box, and the window manager's
// close (Alt+F4), which reaches the window through the window system.

#include <QString>

#include <string>

namespace kalto {
class MdiForm;
}

namespace kalto::test {

enum class UserWay { FileExit, CloseBox, WindowManager };

// The caption of the question that names what leaving would not store.
inline const QString kLeavingTitle = QStringLiteral("Exit Kalto");

// The way's name, for parameterised test names.
std::string nameOf(UserWay way);

// Leaves by `way`; true when the program ends.
bool leaveBy(MdiForm& main, UserWay way);

}  // namespace kalto::test
