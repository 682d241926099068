#pragma once
// What the environment and vegetation card imports share: the progress they
// report, the logs of the rows they reject, and the window commands that
// run them on the open project.
//
// Each import stages its card file, checks the staged rows and loads them in
// one transaction of the user database's connection: a failure anywhere
// leaves the project as it was. The file is read one record at a time and
// checked as it is read: what is held is one record, the staged rows the
// load needs (one per plot, or per plot, layer, species and cover) and the
// database's own bounded caches, whatever the file's size; a rejected row
// is written to its log when it is found.

#include "platform/db/Database.h"
#include "platform/files/WholeFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace kalto::exchange {

class frmImport;

// Where an import shows how far it is; the window's progress window, or
// nothing at all (the defaults).
class CardProgress {
public:
    virtual ~CardProgress() = default;
    virtual void caption(const QString&) {}
    virtual void text(const QString&) {}
    virtual void range(int) {}
    // Never past the range's maximum.
    virtual void value(int) {}
    // Lets the windows repaint; cheap to call often.
    virtual void yield() {}
};

// The progress maxima, from the card file's length in bytes: an estimate of
// the records, rounded half to even, plus 100; the four-card and vegetation
// ones capped at 32000.
int TwoCardMaximum(qint64 bytes);
int FourCardMaximum(qint64 bytes);
int VegetationMaximum(qint64 bytes);

// The number, when the whole text reads as a decimal number.
bool ReadsAsNumber(QByteArrayView text);

// Removes what killed card imports left of their reject logs in the
// system folder.
void RemoveRejectLogLeftovers();
// Removes an earlier run's log at `path`, but never from a folder its owner
// marked read-only, which no run writes in, whoever runs the program.
void RemoveLog(const QString& path);

// A log of rejected rows in the system folder: comma-separated values, no
// quoting, lines ending in CR LF. Made with its head lines by the first
// rejection of a run, each row written as it is rejected. The run's log
// takes the place of an earlier one only when the run commits: a refused or
// rolled-back run leaves the earlier log as it was.
class RejectLog {
public:
    RejectLog(QString path, QString cardPath, QStringList columns);
    ~RejectLog();
    const QString& path() const { return m_path; }
    // Whether this run rejected a row.
    bool written() const { return m_written; }
    // Writes one row; throws db::DbError when the file cannot be written,
    // since the log is the only record of a rejected row.
    void write(const QStringList& values);
    // One row whose values are already joined by ",".
    void writeLine(const QString& line);
    // The run is kept: its log, when it rejected anything, stands at the
    // log's path. Throws db::DbError when it cannot be put there.
    void commit();
    // The run was rolled back: its log goes, since none of what it would
    // explain was loaded (and it would only mislead).
    void discard();

private:
    void open();
    QString m_path;
    QString m_cardPath;
    QStringList m_columns;
    std::unique_ptr<files::WholeFile> m_file;
    bool m_written = false;
    bool m_committed = false;
};

// A stored value as the logs write it: Null empty, Yes/No "True"/"False",
// numbers in plain decimals.
QString LogText(const QVariant& value, bool yesNo);

// The columns of a staging table that its log writes, in their order, and
// the rows a check rejects read one at a time, never held together.
class StagedColumns {
public:
    // Every column of the table in the table's order when `names` is empty.
    StagedColumns(db::Database& database, QString table, QStringList names = {});
    const QString& table() const { return m_table; }
    const QStringList& names() const { return m_names; }
    // The statement reading the rows that `where` (the table named t)
    // selects, in `order`.
    QString select(const QString& where, const QString& order) const;
    // Each row of such a statement as its log line.
    void forEachLine(db::Database& database, const QString& select, const QVariantList& params,
                     const std::function<void(const QString&)>& each) const;

private:
    QString m_table;
    QStringList m_names;
    QString m_select;
    std::vector<bool> m_yesNo;
};

// The start of a check: its caption, "Processing..." and the bar at 0.
void StartCardCheck(CardProgress& progress, const QString& caption);

// Binds bytes of a card file as the database's text; nullopt as Null.
void BindFileText(sqlite3_stmt* stmt, int index, const std::optional<QByteArray>& value);

// A card's plot number as a typed one is stored (TypedKey), as bytes of a
// card file; nullopt when nothing of it is left.
std::optional<QByteArray> CardPlotNumber(const std::optional<QByteArray>& value);

// A staged card's plot number as the rows staged before it spell its key,
// or as the card gives it when none does: then every staged row of one key
// holds one spelling, and the staged rows compare their numbers with the
// staging table's NOCASE alone. Only a number beyond ASCII can differ from
// another of its key by more than NOCASE folds; it is looked up through the
// table's index on its `column`.
std::optional<QByteArray> StagedSpelling(db::Database& database, const QString& table, const QString& column,
                                         const std::optional<QByteArray>& number);

// The caption of the check of the plot numbers that fit more than one plot.
inline const QString kTwinCheckCaption = QStringLiteral("Testing for plot numbers that fit more than one plot.");

// The plot numbers that fit more than one plot: the first few, as the
// cards give them, and how many.
struct CardTwins {
    QStringList first;
    int count = 0;
};

// The plots that the staged rows of a card import reach: each staged plot
// number with the project's full plots whose numbers are its key (a card
// import writes full plots; a ground inspection plot of that number is
// another plot). Held in the connection's temporary table CardPlots
// (Number, PlotID) while the import runs; the load statements join it.
class CardPlots {
public:
    // Maps the staged numbers of the table's column `Plotnumber`, in the
    // import's transaction.
    CardPlots(db::Database& database, QString table, qint64 projectId);
    ~CardPlots();
    CardPlots(const CardPlots&) = delete;
    CardPlots& operator=(const CardPlots&) = delete;

    // Logs and deletes, by their `key`, the staged rows whose number fits
    // more than one plot: none of their values is written anywhere.
    CardTwins rejectTwins(const StagedColumns& columns, const QString& key, const QString& order, RejectLog& log,
                          CardProgress& progress, int& rejected);

private:
    db::Database& m_database;
    QString m_table;
};

// The mapping's table, and the statement that maps the staged numbers not
// mapped yet with the full plots of the project ?1 numbered so under
// NOCASE: exact for the plots a load has just made for the numbers no plot
// had (no other plot's number is NOCASE-equal to such a number), and what a
// connection that knows no key rule (the benchmark's plain one) maps with.
QString CardPlotsCreateStatement();
QString CardPlotsByNumberStatement(const QString& table);

// The closing words of a run that did not take every row.
QString CardRowsRejectedMessage(const QString& logPath, int rows, const CardTwins& twins);

// Logs the staged rows that a check rejects, as they are read, and deletes
// them by their `key`. Returns how many.
int RejectStagedRows(db::Database& database, const StagedColumns& columns, const QString& key, const QString& where,
                     const QString& order, const QVariantList& params, RejectLog& log, CardProgress& progress);

// The failure message of both imports.
QString CardImportFailure(const db::DbError& error);

// The window commands behind "Import &Env ZORP" and "Import &Veg ZORP".
void ImportEnvZORP(frmImport& window);
void ImportVegZORP(frmImport& window);

}  // namespace kalto::exchange
