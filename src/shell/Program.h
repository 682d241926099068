#pragma once
// The program as a whole: start-up, the end of the run, and the hooks
// through which the windows built on top of the shell take part in the main
// window's database commands.

#include <QString>
#include <functional>
#include <memory>

namespace kalto {

class MdiForm;

// What the main window's database commands ask of the project manager. The
// project manager window installs gProjectManagerHook; while it is empty the
// requests do nothing.
enum class ProjectManagerRequest {
    ClearList,     // "Create a New Database" empties the project list first
    ShowReloaded,  // a database was opened: reload the list and show the window
    ShowEmpty,     // a database was created: show the window with its empty list
    Hide,          // a database was refused
};
inline std::function<void(ProjectManagerRequest)> gProjectManagerHook;

// Writes the open project's validation switches back into its database.
// Installed by the validation switch storage; the main window calls it on
// exit only while a project is open.
inline std::function<void()> gSaveValidationSettingsHook;

// Ends the program at once: the event loop is left and no window's closing
// work runs. Outside an event loop (start-up, tests) it only records the
// request, which StartProgram and RunProgram then honour.
void EndProgram(int exitCode = 0);
bool ProgramEnding();
int ProgramExitCode();
// Forgets an earlier request, for a new start within the same process.
void ClearProgramEnding();

struct StartupOptions {
    QString lockPath;  // empty: DefaultLockPath()
};

}  // namespace kalto
