#pragma once
// Plot numbers and project names are the keys a crew reads on every screen,
// report and workbook, where blanks around them, characters that show
// nothing anywhere in them (zero-width space, joiners, variation selectors,
// fillers, control characters, ...), which blank stands between their
// characters and letter case cannot be seen: "P1 ", "p1", "P", zero-width
// space, "1" and "P", U+0001, "1" are all the plot P1, "P", no-break space,
// "1" and "P", braille pattern blank, "1" are "P 1", and "\u00C41" is
// "\u00E41". A key made only of such characters is no key: the plot has no
// number.
//
// The classes, for every character:
//  - shows nothing, and goes wherever it stands: Unicode's default-ignorable
//    characters (the Hangul fillers U+115F, U+1160, U+3164 and U+FFA0 among
//    them), every other format character, the Khitan small script filler
//    U+16FE4, and every control character (U+0000 to U+001F, U+007F to
//    U+009F) but the blanks below;
//  - a blank, kept as one plain space between characters and gone at the
//    ends: every Unicode space (tab, line ends, U+0085, the space
//    separators, the line and paragraph separators), and the characters
//    that draw as an empty space without being spaces to Unicode: U+2800
//    BRAILLE PATTERN BLANK and U+1D159 MUSICAL SYMBOL NULL NOTEHEAD;
//  - any other character shows, and stays.
// Every key is stored as TypedKey gives it, so that a key is looked up
// through the index on its column: the column's NOCASE folds A to Z, and a
// key with a letter beyond them is searched among the few stored keys that
// share its first letters of A to Z (the fold never turns a letter beyond
// ASCII into one of ASCII, so those are the only ones it can match).
//
// Files of earlier builds hold keys stored otherwise: opening them stores
// those keys as typed now (TrimStoredKeys), except where two plots of one
// project and kind, or two projects, would become one key; such twins stay
// as they were. The keys left stored otherwise, always few, are kept with
// the connection, so that a lookup finds them beside those the index finds
// by the key: every lookup finds every twin the lists show. A file that
// cannot be written keeps its keys as they are, and its connection keeps
// every key stored otherwise. The clean mark (CleanMark.h) lists the rows
// whose keys are left stored otherwise, so that the next opening reads
// those rows alone; what another program stores, while the file is open or
// after, is read in full at the next opening, the mark no longer holding.
//
// The database computes keys with the program's own code, through SQL
// functions each connection is told of (never in a file's layout: no
// index, view or trigger of a file uses them).
//
// The rule's version, kKeyRuleVersion below, goes into the clean mark
// (CleanMark.h): a change to what TypedKey or FoldedKey give (a character
// class widened, say) raises it, so that a file marked under the earlier
// rule has its keys read and stored by the rule of now at its next opening.

#include "platform/db/Database.h"
#include "platform/text/CharactersShown.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace kalto {

// The version of the key rule that TypedKey and FoldedKey apply; raised
// with every change to what it stores. 2: control characters go and
// characters drawn blank are blanks. 3: plot numbers that clean to nothing
// are twins kept apart, one stored empty, no longer all stored empty.
inline constexpr int kKeyRuleVersion = 3;

// A plot number or project name as typed, as it is stored: without any
// character that shows nothing (Unicode's default-ignorable characters,
// every format character and every control character but the blanks),
// without the blanks at its ends, each blank between its characters a plain
// space (a no-break space, ideographic space, tab, braille pattern blank,
// ... reads as one), its characters composed (NFC).
QString TypedKey(const QString& typed);

// The key as it is spelled: TypedKey but for the composing, so that a
// letter written as its parts (A and U+0308) stays so. What shows nothing
// is set aside before anything is composed, so this tells apart twins the
// rule reads alike by the spelling each was stored with.
QString SpelledKey(const QString& typed);

// The key as two keys compare: TypedKey with every letter in one case. A
// character beyond ASCII whose case fold is of ASCII keeps its own.
QString FoldedKey(const QString& key);

// Whether two keys are one for the crew.
bool SameKey(const QString& a, const QString& b);

// SQL: the key that `expression` holds, as TypedKey gives it (Null stays
// Null, a number stays a number), computed by TypedKey's own code through an
// SQL function this makes known to `db`.
QString RowKeySql(db::Database& db, const QString& expression);

// SQL: the key that `expression` holds, as FoldedKey gives it (Null stays
// Null): two rows hold one key when these are equal.
QString FoldedKeySql(db::Database& db, const QString& expression);

// SQL: the key that `expression` holds as SpelledKey gives it (Null stays
// Null, a number stays a number).
QString SpelledKeySql(db::Database& db, const QString& expression);

// An SQL condition with the values its positional parameters take, in order.
struct KeyCondition {
    QString sql;
    QVariantList params;
};

// The stored key column `column` (a plot number or project name) holds the
// key `key`, as SameKey compares them: the stored keys the index on the
// column finds by the key, and those the connection knows stored otherwise
// whose key it is. An index seek for a key of ASCII; a key with a letter
// beyond it also searches the keys that share its first letters of ASCII.
KeyCondition SameKeyCondition(db::Database& db, const QString& column, const QString& key);

// SQL condition for a statement over many rows: the key column `column`
// (a plot number or project name) holds the key that the SQL expression
// `key` gives (another row's key). Its keys stored clean are found through
// the index on the column; where the connection knows keys of the column
// stored otherwise, the rows the rest of the statement reaches are also
// compared one by one, which is slow over large tables: steps over many
// plots pair them with PlotPairsOfOneNumberSql or PlotsOfKeysSql instead.
QString SameKeyJoinSql(db::Database& db, const QString& column, const QString& key);

// The same for a column whose keys are all stored as TypedKey gives them
// (a staging table the program filled, a project whose plots the running
// step stored): found through the index on the column alone.
QString CleanKeyJoinSql(db::Database& db, const QString& column, const QString& key);

// SQL for the pairs of plots whose numbers are one key, one plot of the
// project that the SQL expression `projectA` gives and one of `projectB`'s
// (either kind, the same project too): rows (A, B, Number), their PlotIDs
// and A's number as stored, each pair once. Plots without a number pair with none. Each plot of B finds A's
// through the index on project and number; numbers either project keeps
// stored otherwise are read once from that index.
QString PlotPairsOfOneNumberSql(db::Database& db, const QString& projectA, const QString& projectB);

// SQL for a step over many rows that reaches every plot of a key: for each
// distinct key that the column `column` of the table `table` holds, the
// plots of the project ?1 of one kind (`groundInspection`) whose numbers
// are that key, as rows (Number, PlotID), Number as the table holds it.
// Twins that an older file keeps stored otherwise are among them: the index
// on project and number finds the clean ones, and the project's numbers
// stored otherwise, read once from that index, are looked up in the table's
// own index. The table's keys are to be stored as TypedKey gives them, its
// column first in an index of its NOCASE.
QString PlotsOfKeysSql(db::Database& db, const QString& table, const QString& column, bool groundInspection);

// SQL condition: the plot `alias` is a ground-inspection plot (Orlanti set;
// a plot whose kind is not set counts as a full plot).
QString GroundInspectionSql(const QString& alias);

// The words that say what tells two plot numbers apart, for messages.
QString PlotNumberRuleWords();

// How the lists show a project whose name is empty once its blanks and the
// characters that show nothing are gone: "(no name)".
QString NoNameWords();
// A project name as the lists show it: NoNameWords() for a name that cleans
// to nothing, else the name.
QString ProjectNameShown(const QString& name);
// Whether `name` is the lists' words for a project without a name as the
// eye reads them: the key rule applied, each character in its compatibility
// form, blanks inside as one, letter case aside ("(NO NAME)", " (no name) ",
// "(no  name)", full-width "\uFF08no name\uFF09" too): such a name could not
// be told from no name, so no window or import takes it.
bool IsNoNameWords(const QString& name);
// Whether the lists show `name` as the words for a project without a name,
// or the eye reads it so: it cleans to nothing, or IsNoNameWords. No window
// or import takes such a name for a project.
bool ShowsAsNoName(const QString& name);
// The key the lists show a project name as: two names are listed alike when
// these are equal (every name ShowsAsNoName as "(no name)").
QString ShownNameKey(const QString& name);

// The words that refuse a key longer than `most` characters, `typed` as
// given: "Plot numbers can be at most 15 characters." where the text typed
// is too long as it stands, and words saying it is longer once its
// characters are composed (as it is stored) where that is what makes it
// too long. Empty when it fits. `kind` is "Plot numbers", "Project names".
QString KeyTooLongWords(const QString& typed, int most, const QString& kind);
// The words that say the key is longer than `most` once its characters are
// composed, where that is what makes it too long, with a blank before them
// to follow the words of a refusal; empty otherwise.
QString ComposedLongerWords(const QString& typed, int most);

// Whether no key of `db`'s file is stored otherwise than TypedKey gives it:
// every key is found through its index alone. True once an opening found
// the file clean (or marked so), false while the connection knows keys
// stored otherwise; a connection no opening looked at reads its keys first.
bool StoredKeysClean(db::Database& db);

// What an opening learned of the file's keys, kept with the connection:
// `clean`, none stored otherwise; not clean, the keys are read again when a
// lookup next needs them.
void NoteStoredKeys(db::Database& db, bool clean);

// Before a step over many rows writes: keys an opening could not store
// clean (the file was held by another program then) are stored clean now,
// but for twins. Throws db::DbError when they cannot be. A file that cannot
// be written is left as it is.
void CleanStoredKeysFirst(db::Database& db);

// Stores the plot numbers of the project (every project when none is given)
// clean, group by group: the plots of one project and kind whose numbers
// are one key. A group none of whose numbers is stored clean has its first
// plot's number stored clean; the others stay as they are, so that no two
// stored numbers become alike. A number that cleans to nothing is stored
// empty: the plot has no number. Writes nothing when nothing needs it. The
// connection then knows the numbers left stored otherwise. Returns how many
// numbers were stored anew. Whatever writes numbers stored otherwise (a copy
// from another file or project that keeps twins) calls it for the projects
// written, so that every lookup finds them.
int TrimStoredPlotNumbers(db::Database& db, std::optional<qint64> project = std::nullopt);

// The same for the project names of the database.
int TrimStoredProjectNames(db::Database& db);

// Both, for the whole file, in one transaction.
int TrimStoredKeys(db::Database& db);

// Reads every key of the file stored otherwise than TypedKey gives it and
// keeps them with the connection (what an opening does that cannot store
// them clean).
void ReadKeysStoredOtherwise(db::Database& db);

// The rows whose keys the connection knows stored otherwise (the twins a
// file keeps as stored), by rowid of their table, for the clean mark to
// list (CleanMark.h); they may include rows whose keys this connection has
// since stored clean or removed. nullopt where it keeps too many to list,
// knows nothing of them (a transaction that read them was rolled back), or
// keeps keys an opening could not store clean (the file was held then).
struct RowsOfKeysStoredOtherwise {
    QList<qint64> plots;     // of tblPlotData
    QList<qint64> projects;  // of tblProjectManager
};
std::optional<RowsOfKeysStoredOtherwise> KeptRowsStoredOtherwise(db::Database& db);

// What an opening does in place of ReadKeysStoredOtherwise where the clean
// mark lists the keys the file keeps stored otherwise, each with its row:
// the connection keeps those, in place of what it knew, and reads no key.
struct KeyKeptAsStored {
    qint64 row = 0;
    QString stored;
};
void KeepListedKeys(db::Database& db, const std::vector<KeyKeptAsStored>& plotNumbers,
                    const std::vector<KeyKeptAsStored>& projectNames);

}  // namespace kalto
