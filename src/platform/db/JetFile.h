#pragma once
// Files of the older releases' database engine (the ".mdb" files that begin
// with "Standard Jet DB"), read through mdbtools' library, which reads the
// engine's 3.x and 4.0 formats and never writes. The program works on
// SQLite files only, so such a file is read for two things: its table names
// and version record (to tell its kind), and a copy of its tables into a new
// SQLite file, which the imports then link like any database of ours.
//
// The library hands every value over as text, formatted by the C library:
// numbers under the numeric locale (held at "C" while the file is read),
// dates in the format we give it, Yes/No as "1"/"0". An empty text stands
// for Null and for an empty text alike; both become Null. A date the library
// cannot place (it gives day 0 for dates before 30 December 1899 and after
// the year 4637), a memo longer than the bind size and a memo whose pages
// cannot be followed (a damaged file) are not stored wrong: they become
// Null and are counted, so that the import can tell the user.

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kalto::db {

// The column types of the engine's files, as the file stores them.
enum JetType : int {
    jetYesNo = 1,
    jetByte = 2,
    jetInteger = 3,
    jetLong = 4,
    jetCurrency = 5,
    jetSingle = 6,
    jetDouble = 7,
    jetDateTime = 8,
    jetBinary = 9,
    jetText = 10,
    jetOle = 11,
    jetMemo = 12,
    jetReplicationId = 15,
    jetDecimal = 16,
};

// The format the library is asked to write dates in.
inline constexpr const char* kJetDateFormat = "%Y-%m-%dT%H:%M:%S";

// Whether the file begins as the engine's database files do: the bytes
// 00 01 00 00 followed by "Standard Jet DB".
bool IsJetFile(const QString& path);

// The declared type (FieldTypes.h) a column of the engine's type is copied
// as; empty for the columns the copy leaves out (binary, OLE and types the
// program has no use for).
QString JetColumnDeclaration(int jetType);

// One value as the library wrote it, turned into what the copy stores:
// Yes/No as -1/0, whole numbers, numbers read with `decimalPoint` (the
// numeric locale's, under which the library formatted them), dates as
// ISO-8601 text (the date alone at 00:00:00), texts as they are; an empty
// text is Null. nullopt when the text is no value of that type (refused).
std::optional<QVariant> ReadJetValue(int jetType, const QByteArray& text, char decimalPoint = '.');

struct JetColumn {
    QString name;
    int type = jetText;
};

// A table as the copy reads it, row by row, each value as the library's
// text. `cut` marks a value that was not read whole: one that filled the
// whole bind buffer and may have been cut short, or a long text whose
// pages could not be followed.
class JetRows {
public:
    virtual ~JetRows() = default;
    virtual const std::vector<JetColumn>& columns() const = 0;
    // The next row's texts, one per column; false after the last row.
    virtual bool next(std::vector<QByteArray>& texts, std::vector<bool>& cut) = 0;
};

// What a copy could not take over: per table, how many values it stored as
// Null because the file held nothing it could read as the column's type.
using JetValuesEmptied = std::map<QString, int>;

// Copies one table into `target` (inside the caller's transaction): a new
// table of the same name with every column the copy keeps, under its own
// name and of the declared type JetColumnDeclaration gives, text columns
// comparing without regard to case, then every row. No type guards: the
// copy is only read.
void CopyJetRows(Database& target, const QString& table, JetRows& rows, char decimalPoint, JetValuesEmptied& emptied);

// A file of the engine, open for reading.
class JetFile {
public:
    // Opens the file. Throws DbError: errFileNotFound, errCannotRead (no
    // permission), errDamaged (a format the library does not read, or a
    // damaged file: the file cut short, its catalogue read only in part, a
    // table it lists whose definition cannot be read, a name that is empty,
    // twice in one list or holds a character no name holds), each naming the file.
    explicit JetFile(const QString& path);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    // The tables that hold data, in the catalogue's order: every table but
    // the engine's own (named "MSys..." or "~...", or flagged as the
    // engine's in the catalogue, hidden ones among them). Tables the file links from other files are not
    // among them.
    const QStringList& tableNames() const;

    // The first row of a table (its name compared without regard to case),
    // each value as the copy reads it (refused values as Null); nullopt when
    // there is no such table or no row.
    std::optional<Row> firstRow(const QString& table);

    // Copies every table of tableNames() into a new SQLite file at
    // `targetPath`, all in one transaction, and closes it. Returns the values
    // it stored as Null. Throws DbError when a table cannot be read or the
    // copy cannot be written; the target is then removed.
    JetValuesEmptied copyTo(const QString& targetPath);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kalto::db
