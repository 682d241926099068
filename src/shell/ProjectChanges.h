#pragma once
// Windows bound to the open project follow it. Whatever opens or creates a
// project, or leaves the open one (another database, the project deleted),
// says so here; each window bound to the project has asked to hear it and
// closes, or reads the new project, so that nothing it does reaches a
// project the user no longer sees.

#include <QObject>

#include <functional>

namespace kalto {

// Calls `changed` each time the open project changes, for as long as
// `owner` lives.
void WhenOpenProjectChanges(QObject* owner, std::function<void()> changed);

// The open project has changed: another is open now, or none.
void OpenProjectChanged();

}  // namespace kalto
