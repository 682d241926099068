#pragma once

// The signals a desktop sends to end a program (SIGTERM at log-out, SIGHUP
// when its terminal goes, SIGINT for Ctrl+C) taken as an ordinary request
// to end: the handler runs later, on the event loop, where it may do what a
// menu command does. The signal handler itself only writes one byte into a
// pipe that the event loop watches. A file being written or saved to the
// disk is on the disk first (EndsKept.h).
//
//   ui::onEndSignals(&mainWindow, [&] { mainWindow.endUnattended(); });

#include <functional>

class QObject;

namespace kalto::ui {

// Routes the three signals to `handler`, run on the event loop while
// `context` lives. A later call replaces the handler. False when the pipe or
// the signal handlers could not be set up (the signals then end the program
// as they would without this).
bool onEndSignals(QObject* context, std::function<void()> handler);

}  // namespace kalto::ui
