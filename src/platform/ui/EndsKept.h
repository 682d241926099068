#pragma once
// An end asked while a file the user chose is being written or saved to the
// disk (db::longWorkEndMustWait) neither cuts the file off half way nor is
// dropped: it is kept, and carried out once the file is on the disk. Where
// it ends the program (the main window's close, a signal, the session's
// end) the wait window says meanwhile that the program closes once the file
// is on the disk (db::longWorkEndAsked).
//
//   void Main::closeEvent(QCloseEvent* event)
//   {
//       if (ui::CloseAfterTheWait(this)) return event->ignore();  // close() again later
//       ...
//   }

#include <functional>

class QObject;
class QWidget;

namespace kalto::ui {

// When a kept end comes.
enum class KeptEnd {
    // An end nobody is there for (a signal, the session's end): as soon as
    // the file is on the disk.
    Unattended,
    // A close of a window: once the file is on the disk and the action that
    // wrote it has ended, its message answered (the event loop back where
    // the close was asked).
    Close,
};

// An end of `context` asked now: where a file is being written or saved to
// the disk, kept, `carryOut` called on the event loop when its time comes
// (above) if `context` still lives, and true; an end of the same context
// and kind asked meanwhile is the one kept. Where it `endsTheProgram`, the
// wait window says so meanwhile. False where no file is being written: the
// end is the caller's to carry out now.
bool EndAfterTheWait(QObject* context, KeptEnd kind, bool endsTheProgram, std::function<void()> carryOut);

// The close of `window` asked so: kept (KeptEnd::Close) and carried out as
// its close then. The close of a main window ends the program. Alt+F4 on the
// wait window where it offers no Cancel is such a close of the window the
// user was in.
bool CloseAfterTheWait(QWidget* window);

}  // namespace kalto::ui
