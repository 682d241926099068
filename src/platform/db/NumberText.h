#pragma once
// The texts the database engine gives its stored numbers: a point as the
// decimal separator on every machine, whatever the user's locale, so that a
// file written here reads back the same elsewhere.

#include <QString>

namespace kalto::db {

// A double: up to 15 significant digits, an exponent only for very large or
// very small values.
QString EngineNumberText(double value);

// A single-precision number as its plain decimal text (7 significant digits).
QString SingleText(float value);

}  // namespace kalto::db
