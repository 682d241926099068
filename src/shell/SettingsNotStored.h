#pragma once
// What the user is told when the settings file cannot take a setting: the
// file, the cause, and what that means for the next run. The setting itself
// is kept while the program runs (Registry.h); this is said once a run.

#include "platform/registry/Registry.h"

#include <QString>

namespace kalto {

QString SettingsNotStoredMessage(const registry::StoreFailure& failure);

// From now on a failure of the settings file is told in a message box (or
// with the next box, where an action gathers what it found: ui::Tell).
void TellWhenSettingsAreNotStored();

}  // namespace kalto
