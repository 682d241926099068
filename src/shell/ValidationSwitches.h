#pragma once
// Where the forms' validation switches live. While a project is open they are
// registry values under "SOFTWARE\Kalto5\Validation", one per form key, "1"
// for ON and "0" for OFF; between runs they are the project's rows of
// tblValidation.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kalto {

// The form keys of a project type, in the order the validation tool lists them.
QStringList ValidationFormKeys(int projectType);

// Copies a project's stored switches into the registry. Keys without a row
// keep what the registry held.
void LoadValidationSettings(db::Database& database, qint64 projectId);

// Switches every key of the project type ON (a new project).
void SeedValidationSettings(int projectType);

// Writes the registry's switches of the current project back into
// tblValidation of the open user database, replacing its rows, in one
// transaction. Nothing is written when no project or database is open, or
// when the project's rows already hold exactly these switches, and a
// key without a usable registry value (missing, or no number from 0 to 255)
// gets no row rather than a guessed one. Failures are reported to the caller
// as DbError; the old rows then stay as they were.
void SaveValidationSettings();

// The state a form reads: ON unless the registry holds a number that is 0.
// A missing or unreadable value counts as ON, the safer reading.
bool ValidationSwitchOn(const QString& formKey);

}  // namespace kalto
