#pragma once
// The one rule for "a number" in the release-2.2 import: what the upgrade
// wizard lets through as numeric is exactly what the load turns into a
// number, so a value the wizard passes always loads. A value stored as a
// number is one; a text is one when the program reads it as a typed number
// (ui::readTypedNumber). Null, empty text and anything else are not.
//
// On a connection, after InstallRelease22Numbers:
//   IsNumeric(v)      1 when v is a number by the rule, else 0 (Null too);
//   kalto_number(v)   v as a number when it is one, else v unchanged, so
//                     that the load's conversion counts what is left.

#include "platform/db/Database.h"

#include <QVariant>

namespace kalto::exchange {

bool IsRelease22Number(const QVariant& value);

// Installs the two functions on the connection; calling it again is harmless.
void InstallRelease22Numbers(db::Database& db);

}  // namespace kalto::exchange
