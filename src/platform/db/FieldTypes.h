#pragma once
// The declared-type vocabulary of our databases and what each word means to
// the program: an engine type code (the numbers the field-entry checks test),
// a text size, and how a value must look to be stored.
//
//   declared type            code  affinity  accepts
//   YESNO                      1   NUMERIC   numbers; stored as -1 (any non-zero) or 0
//   BYTE                       2   NUMERIC   whole numbers 0..255
//   SMALLINT                   3   INTEGER   whole numbers -32768..32767
//   LONG, INTEGER              4   NUMERIC/INTEGER  whole numbers of 32 bits
//   CURRENCY                   5   NUMERIC   numbers
//   SINGLE                     6   NUMERIC   numbers
//   DOUBLE                     7   REAL      numbers
//   DATETIME                   8   NUMERIC   ISO-8601 text "yyyy-mm-dd[Thh:mm:ss]"
//   VARCHAR(n), VARCHAR        10  TEXT      text of at most n (default 255) characters
//   BLOB                       11  BLOB      anything
//   LONGTEXT                   12  TEXT      text of any length
//
// SQLite's affinity already turns numeric text such as "12" into a number;
// what it would keep as text ("12a") the type guards refuse.

#include <QString>
#include <QVariant>

namespace kalto::db {

enum FieldType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

struct DeclaredType {
    int type = dbText;
    int size = 0;  // characters for text, bytes for numbers, 0 for memo/binary
};

// Parses a declared column type of our vocabulary. Unknown words fall back to
// SQLite's own affinity rules so that foreign tables still get a sensible code.
DeclaredType parseDeclaredType(const QString& declared);

bool isNumericType(int type);
bool isTextType(int type);  // text and memo

// Turns a value into what a column of the given type stores, the way the old
// engine converted on assignment (numeric text to numbers, whole-number
// rounding, any non-zero to True). Throws DbError when the value cannot be
// stored: wrong type, out of range, too long, not a date.
QVariant coerceForField(const QString& fieldName, const DeclaredType& type, const QVariant& value);

// Dates travel as ISO-8601 text. Accepts ISO text, QDate/QDateTime, and
// "m/d/yyyy" text (month first, whatever the machine's locale).
std::optional<QString> toIsoDate(const QVariant& value);

}  // namespace kalto::db
