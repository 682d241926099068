#pragma once
#include <QString>
#include <stdexcept>

namespace kalto::db {

// A failure of the database layer, with a number and a description as the
// windows show them ("description (number)"). Numbers follow the old engine's
// where callers test them; others are SQLite's extended result codes.
class DbError : public std::runtime_error {
public:
    DbError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    int number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Numbers the program relies on.
enum ErrorNumber : int {
    errNotADatabase = 3343,       // "Unrecognized database format"
    errFileNotFound = 3024,
    errTypeConversion = 3421,     // value of the wrong type for its column
    errFieldTooSmall = 3163,      // text longer than its column
    errNumericOverflow = 3349,    // number out of its column's range
    errNoCurrentRecord = 3021,
    errRecordDeleted = 3167,
    errNotUpdatable = 3027,
    errUnknownField = 3265,       // "Item not found in this collection."
    errNullNotAllowed = 3314,
    errConstraint = 3022,         // duplicate or refused by a rule
    errUpdateWithoutEdit = 3020,
    errGeneric = 3000,
};

}  // namespace kalto::db
