#pragma once
// The composition root: the one place that knows every window. It makes the
// main window, connects the windows of the layers above the shell to it, and
// runs the program.

#include "shell/Program.h"

#include <memory>

class QApplication;

namespace kalto {

class MdiForm;

// Connects every window to the main window: the project windows, the data
// forms and the tools, each through the hooks its layer offers.
void ConnectWindows(MdiForm& main);

// Makes the main window, connects the windows and runs the start-up
// sequence. Returns the window, shown, or nullptr when the program must end
// (a second copy, no installation, a broken installation).
std::unique_ptr<MdiForm> StartProgram(const StartupOptions& options = {});

// The program: start-up, then the event loop.
int RunProgram(QApplication& app);

// The event loop of a started program until it ends; then its windows go.
// Returns the program's exit code.
int RunMainWindow(std::unique_ptr<MdiForm> window);

}  // namespace kalto
