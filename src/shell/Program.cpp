#include "shell/Program.h"

#include <QApplication>
#include <QThread>

namespace kalto {

namespace {
bool s_ending = false;
int s_exitCode = 0;
}  // namespace

void EndProgram(int exitCode)
{
    if (!s_ending) s_exitCode = exitCode;
    s_ending = true;
    // Asked outside any event loop, exit() would make every later loop
    // (a modal dialog's too) return at once; start-up simply does not start one.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(s_exitCode);
}

bool ProgramEnding() { return s_ending; }
int ProgramExitCode() { return s_exitCode; }

void ClearProgramEnding()
{
    s_ending = false;
    s_exitCode = 0;
}

}  // namespace kalto
