#pragma once
// Where the forms' validation switches live. While a project is open they are
// registry values under "SOFTWARE\Kalto5\Validation", one per form key, "1"
// for ON and "0" for OFF; between runs they are the project's rows of
// tblValidation. From the first project opened they are the run's own
// (registry::RegistryKeepForTheRun): what another program writes into the
// settings file never reaches the forms nor a project's rows.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kalto {

// The form keys of a project type, in the order the validation tool lists them.
QStringList ValidationFormKeys(int projectType);

// Copies a project's stored switches into the registry, where they read
// back at once whether or not the settings file can take them. Keys without
// a row keep what the registry held.
void LoadValidationSettings(db::Database& database, qint64 projectId);

// Switches every key of the project type ON (a new project).
void SeedValidationSettings(int projectType);

// The project's rows could not be read: its forms run with every switch ON,
// and leaving writes none of those over the rows it keeps. Opening the
// project again with its rows read, or another project, ends it.
void ValidationRowsUnread(qint64 projectId);

// Writes the registry's switches of the current project back into
// tblValidation of the open user database, in one transaction: each key's
// rows give way to one row of the registry's switch, and rows of forms the
// project's type has not go. A key without a usable registry value (never
// written, or no number from 0 to 255) leaves its rows as they are. Nothing
// is written when no project or database is open, or when the project's
// rows already hold these switches. Failures are reported to the caller as
// DbError; the old rows then stay as they were.
void SaveValidationSettings();

// The first line of the box that says SaveValidationSettings failed, naming
// the open user database: the engine's words name no file.
QString SwitchesNotSavedMessage();

// The state a form reads: ON unless the registry holds a number that is 0.
// A missing or unreadable value counts as ON, the safer reading.
bool ValidationSwitchOn(const QString& formKey);

}  // namespace kalto
