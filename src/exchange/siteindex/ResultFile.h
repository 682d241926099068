#pragma once
// The site-index program's result file ("*.out") read back: each line of the
// tree file with two site indices appended, and the program's own message
// lines (a "*" as second character). The chosen site index of every tree is
// staged in the work table TmpBramtor and then written into the tree of its
// key whose plot holds its plot number, as the key rule reads numbers.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kalto::exchange {

// One line of the result file, taken apart.
struct ResultLine {
    enum class Kind {
        Message,    // the program's message: shown with its line number
        Tree,       // staged and shown
        Passed,     // no site index 1 above 0: neither staged nor shown
        Unreadable  // a site index, but no whole tree key or age: shown as a message
    };
    Kind kind = Kind::Passed;
    QString project;
    QString plotNumber;
    qint32 treeKey = 0;
    QString species;
    qint16 age = 0;
    std::optional<float> height;
    float siteIndex1 = 0;
    float siteIndex2 = 0;
    // The site index the tree receives.
    float chosen() const;
};
ResultLine ReadResultLine(const QString& line);
// The same on the line's bytes as the file holds them.
ResultLine ReadResultLine(QByteArrayView line);

// Whether the second site index is the one a tree of that age receives:
// at an age of 50 or less, when it is above 0.
bool SecondSiteIndexChosen(double age, double siteIndex2);

// The tables of one reading: TmpBramtor (created, or emptied when there), and
// two tables of the reading window's own with what it shows: the trees, in
// file order, and the message lines with their line numbers.
struct ResultTables {
    QString shown;     // RowKey, Project, PlotNumber, MensurationID, Species, BHAge, TotalHeight, SiteIndex1, SiteIndex2
    QString messages;  // RowKey, Errors, Row
};
void CreateTmpBramtorTable(db::Database& database);
// Creates the two tables (temporary, of this connection) when missing.
void CreateResultTables(db::Database& database, const ResultTables& tables);

// The most lines a result file is read for: far more than any project's
// trees, and few enough that the grids' keys of its rows stay small. A
// longer file is refused before anything is staged.
inline constexpr qint64 kMostResultLines = 5000000;

struct ReadOutcome {
    bool read = false;  // false: the file could not be read; nothing changed
    QString error;      // why, in plain words, naming the file
    int staged = 0;
    int messages = 0;
};
// Reads the file into TmpBramtor and the window's tables, all in one
// transaction: a failure leaves the tables as they were. A file of more
// than `mostLines` lines is not read. Throws db::DbError.
ReadOutcome ReadResultFile(db::Database& database, const QString& path, const ResultTables& tables,
                           qint64 mostLines = kMostResultLines);

// How many of the staged rows that match no tree are named.
inline constexpr int kLeftOutNamed = 5;

struct UpdateOutcome {
    int updated = 0;   // trees that received a site index
    int leftOut = 0;   // staged rows that matched no tree
    QStringList firstLeftOut;  // the first of them, each as plot and tree key
};
// Writes the staged site indices into the trees of that key whose plot's
// number the key rule calls the staged one (PlotKeys.h), in whichever
// project they lie. One transaction; TmpBramtor keeps its rows. Throws
// db::DbError.
UpdateOutcome UpdateTreeSiteIndices(db::Database& database);
// The words that end Step 2: "Import Complete" only when every staged site
// index found its tree; otherwise how many did not, the first named.
QString SiteIndicesWrittenMessage(const UpdateOutcome& outcome);

}  // namespace kalto::exchange
