#pragma once
#include <QString>
#include <stdexcept>

namespace kalto::db {

// A failure of the database layer, with a number and a description as the
// windows show them ("description (number)"). Numbers follow the old engine's
// where callers test them; others are SQLite's extended result codes.
class DbError : public std::runtime_error {
public:
    // engineCode: SQLite's extended result code, 0 when the layer itself
    // refused. statement: the SQL that failed, kept apart from the
    // description so that no message for the user ever shows it.
    DbError(int number, const QString& description, int engineCode = 0, const QString& statement = {})
        : std::runtime_error((statement.isEmpty() ? description : description + QStringLiteral(" [") + statement +
                                                                       QLatin1Char(']'))
                                 .toStdString()),
          m_number(number), m_description(description), m_engineCode(engineCode), m_statement(statement) {}
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    int engineCode() const { return m_engineCode; }
    const QString& statement() const { return m_statement; }

    // The reason in plain words, for a message to the user: no SQL, no numbers.
    QString plainText() const;
    // Another program holds the file (the wait for it ran out).
    bool isLocked() const;
    // The file cannot be written: read-only, or opened for reading only.
    bool isReadOnly() const;

private:
    int m_number;
    QString m_description;
    int m_engineCode;
    QString m_statement;
};

// The words for a write refused because the database file was replaced
// while it was open (another copy of Kalto compacted it, renaming its copy
// over the file): it must be opened again. The file is named when `path`
// is given.
QString ReplacedFileMessage(const QString& path = {});

// Numbers the program relies on.
enum ErrorNumber : int {
    errNotADatabase = 3343,       // "Unrecognized database format"
    errFileNotFound = 3024,
    errTypeConversion = 3421,     // value of the wrong type for its column
    errFieldTooSmall = 3163,      // text longer than its column
    errNumericOverflow = 3349,    // number out of its column's range
    errNoCurrentRecord = 3021,
    errRecordDeleted = 3167,
    errNotUpdatable = 3027,       // also a database that cannot be written
    errUnknownField = 3265,       // "Item not found in this collection."
    errNullNotAllowed = 3314,
    errConstraint = 3022,         // duplicate or refused by a rule
    errUpdateWithoutEdit = 3020,
    errLocked = 3218,             // another program holds the file
    errDiskFull = 3026,
    errDamaged = 3049,            // a database file that cannot be read as one
    errCannotRead = 3051,         // no permission to read the file
    errCancelled = 3059,          // the user cancelled an action that took long
    errResourceExceeded = 3035,   // a statement past the engine's bounds of memory or value length
    errGeneric = 3000,
    errForeignSchema = 3901,      // a file holding triggers or views this program did not make
    errUnfinishedChange = 3902,   // a stopped program's change that cannot be undone where the file lies
    errJournalNotPlayed = 3903,   // a journal, log or copy beside a file that is not shown to be its own, set aside; the file as it was
};

}  // namespace kalto::db
