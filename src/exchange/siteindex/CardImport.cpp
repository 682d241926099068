/*
 * Takes an environment or vegetation card file from the user's choice to the closing message, and
 * holds helpers for staged rows. An import function sizes a gauge from the file's bytes, sets up a
 * RejectLog and hands both to its Run function; a db::DbError discards the log and becomes one
 * message. StagedColumns turns staging rows into comma-separated lines, which RejectStagedRows
 * logs before it deletes the rows. CardPlots maps staged plot numbers to plots in temp.CardPlots,
 * a fixed name, so a connection can serve one CardPlots at a time. A reject log takes its final
 * name only on commit().
 */
#include "exchange/siteindex/CardImport.h"

#include "exchange/siteindex/EnvCardImport.h"
#include "exchange/siteindex/FixedColumns.h"
#include "exchange/siteindex/ImportWindow.h"
#include "exchange/siteindex/VegCardImport.h"
#include "platform/files/UserFiles.h"
#include "platform/ui/ProgressSteps.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"
#include "shell/InstallationFiles.h"
#include "shell/PlotKeys.h"
#include "shell/ValidationSwitches.h"
#include "shell/WaitWindows.h"
#include "shell/FileFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRadioButton>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace kalto::exchange {

namespace {

qint64 roundedHalfEven(double value)
{
    // The default rounding mode takes a half to the even neighbour.
    return qint64(std::nearbyint(value));
}

// The progress window of one import; closed, and the pointer restored, when
// the import ends whichever way.
class GaugeProgress : public CardProgress {
public:
    GaugeProgress(const QString& caption, int maximum)
    {
        gStatusText = caption;
        m_gauge = frmGauge();
        m_gauge->setWindowTitle(caption);
        m_gauge->Label1()->clear();
        m_gauge->Gauge1()->setRange(0, maximum);
        // The import yields to repaint while its transaction is open: no
        // other window may act on the database meanwhile (close it, open
        // another project).
        m_gauge->setWindowModality(Qt::ApplicationModal);
        m_gauge->show();
        m_clock.start();
        // Paints the window at once; yield() would do nothing until 40 ms had passed.
        QApplication::processEvents();
    }
    ~GaugeProgress() override
    {
        // The window can go away while events are processed, so its presence is asked for first.
        // The methods below test m_gauge for the same reason: a QPointer turns null when its form
        // is destroyed.
        if (frmGaugeLoaded())
            frmGauge()->close();
    }
    void caption(const QString& text) override
    {
        if (m_gauge)
            m_gauge->setWindowTitle(text);
    }
    void text(const QString& text) override
    {
        if (m_gauge)
            m_gauge->Label1()->setText(text);
    }
    void range(int maximum) override
    {
        if (m_gauge)
            m_gauge->Gauge1()->setRange(0, maximum);
    }
    void value(int v) override
    {
        // The maxima are estimates from the file's size or are capped, so a count may run past
        // them. Such a value is dropped and the bar stays where it was.
        if (m_gauge && v <= m_gauge->Gauge1()->maximum()) ui::moveBar(m_gauge->Gauge1(), v);
    }
    void yield() override
    {
        // Often enough to repaint, seldom enough to cost nothing per line.
        if (m_clock.elapsed() >= 40) {
            QApplication::processEvents();
            // Restarted after the events are handled, so a slow repaint does not use up the next
            // 40 ms.
            m_clock.restart();
        }
    }

private:
    QPointer<GaugeForm> m_gauge;
    QElapsedTimer m_clock;
    ui::BusyCursor m_busy;
};

// Gives a path only when there is a file to import: a cancelled dialog, an empty path and a
// refused file all come back as nullopt, so callers need a single test.
std::optional<QString> chooseCardFile(const QString& title, const QString& filter)
{
    ui::FileDialogOptions options;
    options.title = title;
    options.filter = filter;
    options.fileMustExist = true;
    std::optional<QString> chosen = ChooseFileToOpen(options, file_kind::kImport);
    if (chosen && chosen->isEmpty())
        chosen.reset();
    // Refused before the gauge and the log are set up for it.
    if (chosen) {
        if (const auto refusal = files::NotOrdinaryFile(*chosen)) {
            ui::MsgBox(*refusal, ui::vbOKOnly, QStringLiteral("Error"));
            chosen.reset();
        }
    }
    return chosen;
}

// After the transaction: the open project's switches, which the shell writes
// back on leaving, stand OFF like its rows.
void switchValidationOff()
{
    // Reads the switches back from the database instead of setting them here, so the globals match
    // what the import committed. Call it only after a successful run.
    if (gUserDatabase && gUserDatabase->isOpen())
        LoadValidationSettings(*gUserDatabase, gCurrentProjectID);
}

}  // namespace

// Gauge maximum for two-card records: 13000 bytes give 13000 / 65 / 2 = 100, plus 100, so 200. The
// cap is applied in 64 bits, before the cast, so a huge file cannot overflow int.
int TwoCardMaximum(qint64 bytes)
{
    return int(std::min<qint64>(roundedHalfEven(double(bytes) / 65.0 / 2.0) + 100, INT_MAX));
}

// As for two cards but divided by four, so 13000 bytes give 50 + 100 = 150. The cap of 32000 is
// reached at 8,294,000 bytes.
int FourCardMaximum(qint64 bytes)
{
    return int(std::min<qint64>(roundedHalfEven(double(bytes) / 65.0 / 4.0) + 100, 32000));
}

// No 100 is added here, so a file of 20 bytes or fewer gives 0 (20 / 40 = 0.5 goes to the even 0).
// The cap is reached at 1,280,000 bytes.
int VegetationMaximum(qint64 bytes)
{
    return int(std::min<qint64>(roundedHalfEven(double(bytes) / 40.0), 32000));
}

// Asks the converter itself, so the test cannot disagree with what ToSingle accepts.
bool ReadsAsNumber(QByteArrayView text)
{
    return ToSingle(text).has_value();
}

// Only keeps the names; no file is touched until the first line is written. After that the owner
// ends the log with commit(), or with discard() when the run fails.
RejectLog::RejectLog(QString path, QString cardPath, QStringList columns)
    : m_path(std::move(path)), m_cardPath(std::move(cardPath)), m_columns(std::move(columns))
{
}

RejectLog::~RejectLog() = default;

namespace {

// A log is written beside its name and renamed when the run commits: a run
// that was killed leaves that file (files::RemoveWriteLeftovers).
void removeLogLeftovers(const QString& logPath)
{
    files::RemoveWriteLeftovers(logPath);
}

}  // namespace

void RemoveLog(const QString& path)
{
    // The result of the removal is not looked at: a log that stays behind does not stop the
    // caller.
    if (files::WritableFolder(QFileInfo(path).absolutePath())) QFile::remove(path);
}

void RemoveRejectLogLeftovers()
{
    // These are the log names the two imports below use. A log under a new name must be added
    // here, or what a killed run leaves of it stays until that log is next opened.
    for (const char* name : {"TabInEnv.err", "TabInVeg.err", "InSpp.err"})
        removeLogLeftovers(InstallationFile(QLatin1String(name)));
}

void RejectLog::open()
{
    removeLogLeftovers(m_path);
    // Written beside the log and put in its place whole when the run commits.
    auto file = std::make_unique<files::WholeFile>(m_path);
    // Two head lines come before the rejected rows: the card file's path, then the column names
    // joined by commas.
    const QByteArray head = ToFileBytes(m_cardPath) + kLineEnd + ToFileBytes(m_columns.join(u',')) + kLineEnd;
    // A short write counts as a failure too, so a log with half a head is never kept.
    if (!file->open() || file->write(head) != head.size())
        throw db::DbError(75, file->failure());
    // The members are set only once the head is written: after a throw above, the log still counts
    // as not written.
    m_file = std::move(file);
    m_written = true;
}

void RejectLog::write(const QStringList& values)
{
    // Values are joined as they stand, with no quotes or escapes added.
    writeLine(values.join(u','));
}

void RejectLog::writeLine(const QString& line)
{
    // The file is made with the first line, so a run that rejects nothing creates no log and
    // m_written stays false. The imports choose their closing message by that.
    if (!m_file)
        open();
    const QByteArray bytes = ToFileBytes(line) + kLineEnd;
    if (m_file->write(bytes) != bytes.size())
        throw db::DbError(75, m_file->failure());
}

void RejectLog::commit()
{
    // No line was written, so there is nothing to put in place, and an earlier log under this name
    // is not replaced.
    if (!m_file)
        return;
    const bool committed = m_file->commit();
    // Fetched before the reset, which destroys the object that holds the text.
    const QString failure = m_file->failure();
    m_file.reset();
    if (!committed)
        throw db::DbError(75, failure);
    // Set only when the file stands under its final name; discard() relies on it to know whether
    // there is a log of this run to delete.
    m_committed = true;
}

void RejectLog::discard()
{
    // A log not yet committed is let go unwritten: an earlier one stays.
    m_file.reset();
    // A run can still fail after its log was committed. That log would list rows of an import that
    // did not happen, so it is deleted.
    if (m_committed)
        RemoveLog(m_path);
    m_written = false;
    m_committed = false;
}

QString LogText(const QVariant& value, bool yesNo)
{
    // Null becomes an empty field, so the commas still line up with the head's columns.
    if (!value.isValid() || value.isNull())
        return QString();
    // Comes before the look at the type, because a yes/no column may arrive as a number: -1 and 1
    // both give True, 0 gives False.
    if (yesNo)
        return value.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest decimals that read back as the stored number.
        char digits[32];
        // 0.1 is written as 0.1, not as 0.1000000000000000055. The longest shortest form of a
        // double has 24 characters, such as -2.2250738585072014e-308, so 32 are enough.
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.toDouble());
        if (error == std::errc())
            return QString::fromLatin1(digits, end - digits);
        return QString::number(value.toDouble(), 'g', 15);
    }
    default:
        return value.toString();
    }
}

StagedColumns::StagedColumns(db::Database& database, QString table, QStringList names)
    : m_table(std::move(table)), m_names(std::move(names))
{
    const std::vector<db::FieldInfo> fields = database.fields(m_table);
    // An empty list of names stands for the whole table, in the table's own column order.
    if (m_names.isEmpty()) {
        for (const db::FieldInfo& field : fields)
            m_names << field.name;
    }
    QStringList quoted;
    for (const QString& name : m_names) {
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const db::FieldInfo& f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // m_yesNo runs parallel to m_names and so to the columns of m_select; forEachLine() looks
        // it up by column position. A name the table does not have counts as not yes/no.
        m_yesNo.push_back(field != fields.end() && field->type == db::dbBoolean);
        quoted << QStringLiteral("t.") + db::Database::quoteName(name);
    }
    m_select = quoted.join(QStringLiteral(", "));
}

QString StagedColumns::select(const QString& where, const QString& order) const
{
    // The table is always called t, so conditions and orders passed in must use that alias. They
    // go in as SQL text; values belong in the parameters. Filling all four places in one arg()
    // call leaves a %1 inside a part as it is.
    return QStringLiteral("SELECT %1 FROM %2 AS t WHERE %3 ORDER BY %4")
        .arg(m_select, db::Database::quoteName(m_table), where, order);
}

// The statement must come from select() of the same object: a different column list would pair
// values with the wrong yes/no flags or read past their end. The callback runs while the statement
// is still being stepped, so changes to the rows it reads should wait until this returns.
void StagedColumns::forEachLine(db::Database& database, const QString& select, const QVariantList& params,
                                const std::function<void(const QString&)>& each) const
{
    // Straight from the statement: of a row only its line is made.
    const db::Database::CachedStatement stmt = database.cached(select);
    database.bindAll(stmt.get(), params);
    const int columns = sqlite3_column_count(stmt.get());
    QString line;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        line.clear();
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line += u',';
            // A row of A1, Null and a yes/no value of 1 becomes A1,,True.
            line += LogText(db::columnValue(stmt.get(), i), m_yesNo[size_t(i)]);
        }
        each(line);
    }
    // The loop also ends when a step fails. Without this test, rows read up to an error would pass
    // for the whole result.
    if (rc != SQLITE_DONE)
        database.fail(rc, select);
}

void StartCardCheck(CardProgress& progress, const QString& caption)
{
    progress.caption(caption);
    progress.text(QStringLiteral("Processing..."));
    // Takes the bar back to the start but leaves its range as the previous step set it.
    progress.value(0);
    progress.yield();
}

void BindFileText(sqlite3_stmt* stmt, int index, const std::optional<QByteArray>& value)
{
    // A missing value is bound as Null, while a value that is present but empty is bound as empty
    // text.
    if (!value) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = FileBytesToUtf8(*value);
    // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is destroyed on return, before the
    // statement is stepped.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

std::optional<QByteArray> CardPlotNumber(const std::optional<QByteArray>& value)
{
    if (!value)
        return std::nullopt;
    // The file's code page holds no combining mark: what is left of it is
    // of that code page again.
    const QString key = TypedKey(QString::fromLatin1(*value));
    // A number of which nothing is left after cleaning counts as no number, so it can be staged as
    // Null, which the plot mapping passes over.
    if (key.isEmpty())
        return std::nullopt;
    return ToFileBytes(key);
}

// Gives a number the spelling already staged for the same key. SQLite's NOCASE folds only the
// ASCII letters, so two spellings that differ in an accented letter's case would count as two
// numbers in temp.CardPlots. Numbers of ASCII characters alone need no such help and are returned
// without a query.
std::optional<QByteArray> StagedSpelling(db::Database& database, const QString& table, const QString& column,
                                         const std::optional<QByteArray>& number)
{
    if (!number || std::all_of(number->begin(), number->end(), [](char c) { return (unsigned char)c < 0x80; }))
        return number;
    const QString sql = QStringLiteral("SELECT u.%1 FROM %2 AS u WHERE %3 LIMIT 1")
                            .arg(db::Database::quoteName(column), db::Database::quoteName(table),
                                 CleanKeyJoinSql(database, QStringLiteral("u.") + db::Database::quoteName(column),
                                                QStringLiteral("?1")));
    const QVariant staged = database.scalar(sql, {FromFileBytes(*number)});
    // Nothing staged matches yet, so this number's own spelling stands and becomes the one that
    // later rows find.
    if (staged.isNull())
        return number;
    return ToFileBytes(staged.toString());
}

namespace {

const QString kCardPlots = QStringLiteral("temp.CardPlots");

// The staged rows whose number the mapping gives more than one plot.
QString twinRows() { return QStringLiteral("(SELECT count(*) FROM temp.CardPlots AS m WHERE m.Number = t.Plotnumber) > 1"); }

}  // namespace

QString CardPlotsCreateStatement()
{
    // The key is the pair, so one number may have several plots but no pair appears twice; the OR
    // IGNORE inserts rely on that. NOCASE makes a1 and A1 one number. Being a temp table, it is
    // seen by this connection alone.
    return QStringLiteral("CREATE TEMP TABLE CardPlots (Number TEXT COLLATE NOCASE NOT NULL, PlotID INTEGER NOT NULL, "
                          "PRIMARY KEY (Number, PlotID)) WITHOUT ROWID");
}

QString CardPlotsByNumberStatement(const QString& table)
{
    // Adds plots whose stored number equals a staged one, only for numbers the mapping does not
    // hold yet, and leaves out those GroundInspectionSql picks. ?1 is the project. In SQLite,
    // CROSS JOIN fixes the loop order: the distinct staged numbers come first, and plots are
    // sought for each.
    return QStringLiteral("INSERT OR IGNORE INTO temp.CardPlots (Number, PlotID) SELECT t.Plotnumber, p.PlotID FROM "
                          "(SELECT DISTINCT Plotnumber FROM %1 WHERE Plotnumber IS NOT NULL) AS t CROSS JOIN tblPlotData "
                          "AS p ON p.ProjectID = ?1 AND p.PlotNumber = t.Plotnumber WHERE NOT %2 AND NOT EXISTS "
                          "(SELECT 1 FROM temp.CardPlots AS m WHERE m.Number = t.Plotnumber)")
        .arg(db::Database::quoteName(table), GroundInspectionSql(QStringLiteral("p")));
}

CardPlots::CardPlots(db::Database& database, QString table, qint64 projectId)
    : m_database(database), m_table(std::move(table))
{
    // Numbers an opening could not store clean are stored so first, so that
    // the index finds every plot of a key.
    CleanStoredKeysFirst(m_database);
    // A table left under this fixed name on the connection would make the CREATE fail.
    m_database.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kCardPlots);
    m_database.execute(CardPlotsCreateStatement());
    // The mapping is filled once, here, from the staged table's Plotnumber column, so the rows
    // must be staged before this object is made.
    m_database.execute(QStringLiteral("INSERT OR IGNORE INTO temp.CardPlots (Number, PlotID) ") +
                           PlotsOfKeysSql(m_database, m_table, QStringLiteral("Plotnumber"), false),
                       {projectId});
}

CardPlots::~CardPlots()
{
    // Gone with a rollback already; after a commit it is let go here.
    try {
        // This may run while an exception is already on its way, when a second one leaving a
        // destructor would end the program. So a closed database is passed over and a failed drop
        // is swallowed.
        if (m_database.isOpen())
            m_database.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kCardPlots);
    } catch (const db::DbError&) {
    }
}

// Takes out staged rows whose number fits several plots, since nothing tells which plot is meant.
// If number 12 maps to plots 7 and 9, its rows are logged and deleted and both pairs leave the
// mapping. Afterwards each number still in the mapping has exactly one plot. The rows are added to
// the caller's count in rejected.
CardTwins CardPlots::rejectTwins(const StagedColumns& columns, const QString& key, const QString& order,
                                 RejectLog& log, CardProgress& progress, int& rejected)
{
    CardTwins twins;
    // Read from the mapping alone, which holds a row per number and plot,
    // before any staged row is.
    if (m_database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.CardPlots GROUP BY Number HAVING count(*) > 1)"))
            .toInt() == 0)
        return twins;
    constexpr int kNamed = 5;
    m_database.forEachRow(QStringLiteral("SELECT t.Plotnumber FROM %1 AS t WHERE %2 GROUP BY t.Plotnumber ORDER BY "
                                         "min(t.%3)")
                              .arg(db::Database::quoteName(m_table), twinRows(), key),
                          {}, [&](const db::Row& row) {
                              // All twins are counted but only five are named, those with the
                              // lowest keys, for the message to the user.
                              if (++twins.count <= kNamed)
                                  twins.first << row[0].toString();
                          });
    // Must come before the mapping is thinned out: twinRows() counts plots in temp.CardPlots, and
    // once the pairs were gone it would match no staged row.
    rejected += RejectStagedRows(m_database, columns, key, twinRows(), order, {}, log, progress);
    m_database.execute(QStringLiteral("DELETE FROM temp.CardPlots WHERE Number IN (SELECT Number FROM temp.CardPlots "
                                      "GROUP BY Number HAVING count(*) > 1)"));
    return twins;
}

QString CardRowsRejectedMessage(const QString& logPath, int rows, const CardTwins& twins)
{
    // The count is grouped in the English way whatever the system's locale, so 1500 shows as
    // 1,500.
    QString message = rows == 1 ? QStringLiteral("1 row could not be imported. It is listed in %1.").arg(logPath)
                                : QStringLiteral("%1 rows could not be imported. They are listed in %2.")
                                      .arg(QLocale(QLocale::English).toString(rows), logPath);
    if (twins.count == 0)
        return message;
    QString numbers;
    for (qsizetype i = 0; i < twins.first.size(); ++i) {
        // The last name is joined with "and" only if no twins are left unnamed. Three give "A, B
        // and C"; seven give "A, B, C, D, E and 2 more".
        if (i > 0)
            numbers += i + 1 == twins.first.size() && twins.count == twins.first.size() ? QStringLiteral(" and ")
                                                                                         : QStringLiteral(", ");
        numbers += twins.first[i];
    }
    if (twins.count > twins.first.size())
        numbers += QStringLiteral(" and %1 more").arg(twins.count - twins.first.size());
    message += twins.count == 1
                   ? QStringLiteral("\r\n\r\nThe plot number %1 fits more than one plot of this project (%2), so "
                                    "its rows were not imported into any of them. Give each of those plots a number of "
                                    "its own (Utilities > Rename Plot) and import its rows again.")
                         .arg(numbers, PlotNumberRuleWords())
                   : QStringLiteral("\r\n\r\nThe plot numbers %1 each fit more than one plot of this project (%2), "
                                    "so their rows were not imported into any of them. Give each of those plots a number "
                                    "of its own (Utilities > Rename Plot) and import their rows again.")
                         .arg(numbers, PlotNumberRuleWords());
    return message;
}

// Logs the staged rows that match, then deletes them, and returns how many were logged. The
// condition is used three times, to count, to read and to delete, with the same parameters, and
// must call the table t.
int RejectStagedRows(db::Database& database, const StagedColumns& columns, const QString& key, const QString& where,
                     const QString& order, const QVariantList& params, RejectLog& log, CardProgress& progress)
{
    const QString table = db::Database::quoteName(columns.table());
    const int total = database.scalar(QStringLiteral("SELECT count(*) FROM %1 AS t WHERE %2").arg(table, where), params)
                          .toInt();
    // Returns before the log is touched, so no empty log appears and the gauge keeps its range and
    // text.
    if (total == 0)
        return 0;
    // With more than 32000 rows the bar fills up and stays full while the rest are logged.
    progress.range(std::min(total, 32000));
    progress.text(QString());
    int done = 0;
    columns.forEachLine(database, columns.select(where, order), params, [&](const QString& line) {
        log.writeLine(line);
        progress.value(++done);
        progress.yield();
    });
    // The rows go only after all of them are in the log. They are deleted by key, so the key
    // column must be unique: another row with the same key would be deleted without being logged.
    // The inner select provides the alias t that the condition needs.
    database.execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT t.%2 FROM %1 AS t WHERE %3)")
                         .arg(table, key, where),
                     params);
    return done;
}

QString CardImportFailure(const db::DbError& error)
{
    // The user stopped it: no error to report, only that nothing was kept.
    if (error.number() == db::errCancelled)
        return error.plainText();
    return QStringLiteral("The error: %1 - %2 has occured.  The import has been rolled back therefore no Plots were "
                          "added to the database. Please check data to be imported.")
        .arg(error.number())
        .arg(error.plainText());
}

void ImportEnvZORP(frmImport& window)
{
    const std::optional<QString> chosen =
        chooseCardFile(QStringLiteral("Choose the ZORP-format Environment File to Import."),
                       QStringLiteral("ZORP files (*.env;*.dat)|*.env;*.dat|All files (*.*)|*.*"));
    // Without a chosen file or an open user database nothing has been set up yet, so leaving
    // quietly is enough.
    if (!chosen || !gUserDatabase)
        return;
    const EnvLayout layout = window.opt4Card()->isChecked() ? EnvLayout::FourCard : EnvLayout::TwoCard;
    const qint64 bytes = QFileInfo(*chosen).size();
    const QString logPath = InstallationFile(QStringLiteral("TabInEnv.err"));
    EnvImportOutcome outcome;
    // Declared outside the try block because the handler and the messages below need it. It stays
    // empty if reading the columns throws, hence the test in the handler.
    std::optional<RejectLog> log;
    try {
        // Lives only inside the try block, so the gauge is closed and the pointer restored before
        // a message box appears, on success and on failure alike.
        GaugeProgress progress(QStringLiteral("Importing Environment ZORP..."),
                               layout == EnvLayout::TwoCard ? TwoCardMaximum(bytes) : FourCardMaximum(bytes));
        // The log's head takes its names from the staging table itself, so it follows a change of
        // that table's columns.
        QStringList columns;
        for (const db::FieldInfo& field : gUserDatabase->fields(QStringLiteral("TmpEnvTable")))
            columns << field.name;
        log.emplace(logPath, *chosen, columns);
        outcome = RunEnvironmentImport(*gUserDatabase, *chosen, layout, gCurrentProjectID, *log, progress);
    } catch (const db::DbError& e) {
        if (log)
            log->discard();
        ui::MsgBox(CardImportFailure(e), ui::vbOKOnly, QStringLiteral("Error"));
        return;
    }
    // A wrong format is reported through the outcome, not by an exception. It ends the import like
    // a failure: the log is discarded, and neither the switches nor mDataImported is touched.
    if (outcome.wrongFormat) {
        log->discard();
        ui::MsgBox(QStringLiteral("Problem with import.  File is not in the valid %1 card Environment ZORP format.")
                       .arg(CardsPerRecord(layout)),
                   ui::vbOKOnly, QStringLiteral("Error Occurred"));
        return;
    }
    switchValidationOff();
    window.mDataImported = true;
    // A written log means that rows were rejected, and its message takes the place of the plain
    // success message.
    if (log->written())
        ui::MsgBox(CardRowsRejectedMessage(log->path(), outcome.rejected, outcome.twins), ui::vbOKOnly,
                   QStringLiteral("Import"));
    else
        ui::MsgBox(QStringLiteral("Environment ZORP data was successfully imported but not validated."), ui::vbOKOnly,
                   QStringLiteral("Import"));
}

void ImportVegZORP(frmImport& window)
{
    const std::optional<QString> chosen =
        chooseCardFile(QStringLiteral("Choose the ZORP-format Vegetation File to Import."),
                       QStringLiteral("ZORP files (*.veg;*.dat)|*.veg;*.dat|All files (*.*)|*.*"));
    if (!chosen || !gUserDatabase)
        return;
    const QString logPath = InstallationFile(QStringLiteral("TabInVeg.err"));
    const QString speciesLogPath = InstallationFile(QStringLiteral("InSpp.err"));
    // Read once, before the run, so the import and the clean-up after a failure go by the same
    // choice.
    const bool checkSpecies = window.optValidateSppOn()->isChecked();
    VegImportOutcome outcome;
    std::optional<RejectLog> log;
    try {
        GaugeProgress progress(QStringLiteral("Importing Vegetation ZORP..."),
                               VegetationMaximum(QFileInfo(*chosen).size()));
        // Each run's log is its own.
        RemoveLog(logPath);
        // The earlier log had to be removed first, because a run that rejects nothing writes no
        // file and the old one would seem to belong to it.
        log.emplace(logPath, *chosen,
                    QStringList{QStringLiteral("Plotnumber"), QStringLiteral("Layer"), QStringLiteral("Species"),
                                QStringLiteral("Cover"), QStringLiteral("Dist"), QStringLiteral("Vig"),
                                QStringLiteral("Flag"), QStringLiteral("Surveyor")});
        // A null path stands for no species check.
        outcome = RunVegetationImport(*gUserDatabase, *chosen, gCurrentProjectID, *log,
                                      checkSpecies ? &speciesLogPath : nullptr, progress);
    } catch (const db::DbError& e) {
        // Nothing was loaded: neither log would explain anything.
        if (log)
            log->discard();
        // Only a run that checked species may have written this log; otherwise a list from an
        // earlier run is left alone.
        if (checkSpecies)
            RemoveLog(speciesLogPath);
        ui::MsgBox(CardImportFailure(e), ui::vbOKOnly, QStringLiteral("Error"));
        return;
    }
    switchValidationOff();
    window.mDataImported = true;
    if (log->written())
        ui::MsgBox(CardRowsRejectedMessage(log->path(), outcome.rejected, outcome.twins), ui::vbOKOnly,
                   QStringLiteral("Import"));
    // These rows were imported, unlike those in the reject log, so both messages can appear after
    // one run.
    if (outcome.speciesLogWritten)
        ui::MsgBox(QStringLiteral("Species codes that are not in the species list were imported. They are listed in "
                                  "%1.")
                       .arg(speciesLogPath),
                   ui::vbOKOnly, QStringLiteral("Import"));
    // The plain success message appears only when neither log has anything to tell.
    if (!log->written() && !outcome.speciesLogWritten)
        ui::MsgBox(QStringLiteral("Vegetation ZORP data was successfully imported but not validated."), ui::vbOKOnly,
                   QStringLiteral("Import"));
}

}  // namespace kalto::exchange
