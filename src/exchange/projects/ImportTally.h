#pragma once
// What an import could not take over, per table, and the two SQL functions
// on the user database's connection that count it while the copies run.
//
// The old engine copied without its fail-on-error option: a value that its
// column could not hold was stored as Null, a row that a key or rule
// refused was left out, and nobody was told. The imports keep that rule
// but count what it costs, so that the user can be asked whether to keep
// the rest:
//
//   kalto_import_value(slot, value)  the value as its target column takes it
//                                    (db::coerceForField), or Null, counted,
//                                    when it does not convert;
//   kalto_import_row(table, value)   the value unchanged, counting one row
//                                    selected for the table.
//
// Rows selected minus rows written are the rows left out.

#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace kalto::exchange {

// "1 row", "2 rows": a count with the words for one or for many.
QString CountOf(qint64 n, const char* one, const char* many);

class ImportTally {
public:
    // Installs the functions on the connection for the tally's lifetime.
    explicit ImportTally(db::Database& db);
    ~ImportTally();
    ImportTally(const ImportTally&) = delete;
    ImportTally& operator=(const ImportTally&) = delete;

    // SQL selecting `value` as `column` of `table` takes it. `plot` and
    // `project`, when given, are SQL giving the row's plot number and project
    // name, and `plotId` the PlotID of the plot the row reaches: the first
    // few places of emptied values are named in the report.
    QString fitted(const QString& table, const db::FieldInfo& column, const QString& value, const QString& plot = {},
                   const QString& project = {}, const QString& plotId = {});
    // SQL selecting `value`, counting each row selected for `table`.
    QString counted(const QString& table, const QString& value);

    // The rows counted for `table` so far.
    qint64 selected(const QString& table) const;
    // A copy into `table` selected `selected` rows and wrote `written`.
    void noteCopied(const QString& table, qint64 selected, qint64 written);
    // The source of `table` lacks the table or a key column: nothing copied.
    void noteMissing(const QString& table);
    // Values of `table` that were emptied before the copy (reading the file).
    void noteEmptied(const QString& table, int values);
    // `values` values of `column` of `table` left empty, one for each row
    // that came in, because the file's table `sourceTable` has no column
    // `sourceColumn` to give them.
    void noteColumnLacked(const QString& table, const QString& column, const QString& sourceTable,
                          const QString& sourceColumn, qint64 values);
    // Rows of `table` left out, with the lines that say where and why,
    // reported under the table's line, and the places not named for want of
    // room (placesRoom).
    void noteLeftOut(const QString& table, qint64 rows, const QStringList& places, qint64 unnamed = 0);
    // How many more lines naming places the report takes: every place is
    // named, so that the whole list can be read and copied, up to a fixed
    // number of lines for the whole report; the rest are counted, table by
    // table ("... and 12000 more in 3 tables: 5000 in EntryDat_Humus (in the
    // file), 7000 in EntryDat_ABCover and EntryDat_Veg (in the file)").
    qsizetype placesRoom() const;
    static constexpr qsizetype kPlacesListed = 10000;
    // A closing line of the report, told once however often noted.
    void noteRemark(const QString& remark);

    // The places of `table`'s emptied values noted so far give, for their
    // plot, a key of the source row (a statement that makes the plots
    // cannot know their PlotIDs): each becomes the PlotID that `plotsOf`
    // gives its row, asked once for all of them (0 where none).
    void placeRowsOnPlots(const QString& table,
                          const std::function<QHash<qint64, qint64>(const QList<qint64>& rows)>& plotsOf);
    // Rows of `table` left out (noteLeftOut) come from `count` tables of the
    // file, which its name names together ("EntryDat_ABCover and
    // EntryDat_Veg").
    void noteTablesNamed(const QString& table, int count);

    // Nothing left out, emptied or missing.
    bool clean() const;
    // The rows left out of every table.
    qint64 rowsLeftOut() const;
    // The values left empty in every table (read from the file as Null, or
    // not held by their column).
    qint64 valuesLeftEmpty() const;
    // One line per table with something to tell, in the order the tables
    // were first counted: "tblMensuration: 2 rows left out, 1 value left empty",
    // each followed by a line per column that lost values, with their count
    // and the first few places: "    DBH: 1 (plot P1)", or by the lines of
    // the rows left out; then how many places were not named, and in how
    // many tables; then the remarks.
    QStringList report() const;

    // Where the import can tell, the words that name the plot `plotId` that
    // received a row, its place where a twin reads alike: "plot \"P3\" (Long
    // Form, Plot 2 of 11) of project \"North\""; empty where it cannot. The
    // report names the places of emptied values with them, else by the
    // row's spelling.
    std::function<QString(qint64 plotId)> plotNamed;

    // Internal, for the SQL functions.
    struct Place {
        bool plot = false;  // a plot's, else the project's
        QString number, project;
        qint64 plotId = 0;  // the plot the row reached, where known
        bool operator==(const Place&) const = default;
    };
    struct Slot {
        int table = 0;
        db::FieldInfo field;
        qint64 emptied = 0;
        std::vector<Place> places;  // the first few, each once
    };
    struct Lacked {
        QString column, sourceTable, sourceColumn;
        qint64 values = 0;
    };
    struct Counts {
        QString table;
        qint64 selected = 0;
        qint64 leftOut = 0;
        qint64 emptied = 0;
        bool missing = false;
        QStringList leftOutPlaces = {};
        qint64 unnamed = 0;  // places left out of leftOutPlaces
        std::vector<Lacked> lacked = {};
    };
    std::vector<Slot> columnSlots;
    std::vector<Counts> tables;
    QStringList remarks;

private:
    int tableIndex(const QString& table);
    void install(void* context);

    db::Database& m_db;
    std::map<QString, int> m_slotOf;  // "table\ncolumn" → slot
    std::map<QString, int> m_tablesNamed;  // table → the file's tables it names, where more than one
};

}  // namespace kalto::exchange
