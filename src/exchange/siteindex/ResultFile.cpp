/*
 * Reads a fixed-column result file into staging tables and later writes the staged site indices
 * into tblMensuration. ReadResultLine classifies a line; ReadResultFile puts tree lines in the
 * caller's shown table, message and unreadable lines in its messages table, and then copies the
 * chosen values to TmpBramtor. UpdateTreeSiteIndices takes its values from TmpBramtor, so a
 * completed reading has to come first. Reading and updating each run in a transaction of their
 * own, which is committed at the end, so a reading that stops halfway leaves the earlier staging
 * in place.
 */
#include "exchange/siteindex/ResultFile.h"

#include "exchange/siteindex/FixedColumns.h"
#include "platform/files/UserFiles.h"
#include "shell/PlotKeys.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace kalto::exchange {

namespace {

// Texts of up to 64 ASCII characters are copied to the stack buffer; longer ones, or ones with
// another character, go through UTF-8. SQLITE_TRANSIENT makes SQLite take its own copy, which is
// needed because both buffers end with this call. An empty text is bound as an empty string, not
// as NULL.
void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    // A tree line's fields are short and mostly plain ASCII: bound without
    // a converted copy of their own.
    char ascii[64];
    if (text.size() <= qsizetype(sizeof ascii)) {
        qsizetype i = 0;
        for (; i < text.size() && text[i].unicode() < 0x80; ++i)
            ascii[i] = char(text[i].unicode());
        if (i == text.size()) {
            sqlite3_bind_text(stmt, index, ascii, int(i), SQLITE_TRANSIENT);
            return;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Binds the number as the text SingleText writes, since the columns it goes into are TEXT. The
// return value of SingleText serves as the length.
void bindSingle(sqlite3_stmt* stmt, int index, float value)
{
    char text[32];
    sqlite3_bind_text(stmt, index, text, SingleText(value, text), SQLITE_TRANSIENT);
}

// Meant for statements that return no rows: one step must end in SQLITE_DONE, and another code
// goes to database.fail. The statement is not reset here, so callers reset it before binding
// again.
void run(db::Database& database, sqlite3_stmt* stmt, const char* what)
{
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        database.fail(rc, QString::fromLatin1(what));
}


}  // namespace

// With age 40 and indices 18.2 and 19.5 this gives 19.5; with age 60, or with a second index of 0,
// it gives 18.2.
float ResultLine::chosen() const
{
    return SecondSiteIndexChosen(age, siteIndex2) ? siteIndex2 : siteIndex1;
}

// The one rule for which index counts, shared by the staging and by the grid's colouring, so that
// what is marked is what is written. Age 50 still belongs to the second index. A missing second
// index is read as 0 and so falls back to the first.
bool SecondSiteIndexChosen(double age, double siteIndex2)
{
    return age <= 50 && siteIndex2 > 0;
}

// Converts to the file's bytes first, because the columns are counted in bytes. The temporary
// array lives until the return expression is done, which covers the view's use of it.
ResultLine ReadResultLine(const QString& line)
{
    return ReadResultLine(QByteArrayView(ToFileBytes(line)));
}

// The order of the tests matters: an asterisk in the second byte makes a message whatever else the
// line holds, and then a line without a positive first site index is passed over before its other
// fields are looked at. What remains claims to be a tree, so a key or age that does not convert
// makes it Unreadable and it is reported instead of dropped.
ResultLine ReadResultLine(QByteArrayView line)
{
    const auto field = [&line](int first, int last) { return TrimBlanks(Columns(line, first, last)); };
    const auto text = [&field](int first, int last) { return FromFileBytes(field(first, last).toByteArray()); };
    ResultLine result;
    if (line.size() >= 2 && line[1] == '*') {
        result.kind = ResultLine::Kind::Message;
        return result;
    }
    // Written as a negated comparison, the test below also turns away a value that is not a
    // number.
    result.siteIndex1 = SingleOrZero(field(64, 71));
    if (!(result.siteIndex1 > 0))
        return result;  // blank and foreign lines carry no site index
    result.siteIndex2 = SingleOrZero(field(72, 79));
    result.project = text(1, 20);
    result.plotNumber = text(21, 35);
    result.species = text(46, 49);
    // The height stays optional: a tree line without a readable height is still a tree, and its
    // cell is left empty.
    result.height = ToSingle(field(56, 63));
    const std::optional<qint32> key = ToInteger32(field(36, 45));
    const std::optional<qint16> age = ToInteger16(field(50, 55));
    if (!key || !age) {
        result.kind = ResultLine::Kind::Unreadable;
        return result;
    }
    result.treeKey = *key;
    result.age = *age;
    result.kind = ResultLine::Kind::Tree;
    return result;
}

// An existing table is emptied and kept, not dropped. It is an ordinary table, not a temp one, and
// carries the staged values from the reading to UpdateTreeSiteIndices.
void CreateTmpBramtorTable(db::Database& database)
{
    if (database.tableExists(QStringLiteral("TmpBramtor"))) {
        database.execute(QStringLiteral("DELETE FROM TmpBramtor"));
        return;
    }
    database.createTable(QStringLiteral("TmpBramtor"), {{QStringLiteral("PlotNumber"), QStringLiteral("VARCHAR(255)")},
                                                        {QStringLiteral("TreeSiteIndex"), QStringLiteral("SINGLE")},
                                                        {QStringLiteral("MensurationID"), QStringLiteral("LONG")}});
}

// IF NOT EXISTS lets this be called again at no cost to existing rows, which cmdBramtorClick
// relies on after a reading. Height and site indices are TEXT so that the grid shows them just as
// they were formatted.
void CreateResultTables(db::Database& database, const ResultTables& tables)
{
    // Chosen holds the site index the tree receives, which the staging
    // takes from here; the grid does not show it.
    database.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (RowKey INTEGER PRIMARY KEY, "
                                    "Project TEXT, PlotNumber TEXT, MensurationID INTEGER, Species TEXT, "
                                    "BHAge INTEGER, TotalHeight TEXT, SiteIndex1 TEXT, SiteIndex2 TEXT, Chosen REAL)")
                         .arg(db::Database::quoteName(tables.shown)));
    database.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (RowKey INTEGER PRIMARY KEY, Errors TEXT, "
                                    "Row INTEGER)")
                         .arg(db::Database::quoteName(tables.messages)));
}

// The file is opened before the transaction begins, so a refused file touches no table. Later
// failures return without a commit, and the counts in outcome are cleared first so that they do
// not describe rows that were rolled back.
ReadOutcome ReadResultFile(db::Database& database, const QString& path, const ResultTables& tables,
                           qint64 mostLines)
{
    ReadOutcome outcome;
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file;
    QString refusal;  // why it cannot be read
    if (!files::OpenOrdinaryFile(file, path, &refusal)) {
        outcome.error = refusal;
        return outcome;
    }
    const QString showSql = QStringLiteral("INSERT INTO temp.%1 (Project, PlotNumber, MensurationID, Species, BHAge, "
                                           "TotalHeight, SiteIndex1, SiteIndex2, Chosen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(db::Database::quoteName(tables.shown));
    const QString messageSql = QStringLiteral("INSERT INTO temp.%1 (Errors, Row) VALUES (?, ?)")
                                   .arg(db::Database::quoteName(tables.messages));

    db::Transaction transaction(database);
    CreateTmpBramtorTable(database);
    CreateResultTables(database, tables);
    database.execute(QStringLiteral("DELETE FROM temp.%1").arg(db::Database::quoteName(tables.shown)));
    database.execute(QStringLiteral("DELETE FROM temp.%1").arg(db::Database::quoteName(tables.messages)));
    {
        // The inner block ends the life of both statements and the reader before the staging
        // statement and the commit.
        const auto show = database.cached(showSql);
        const auto message = database.cached(messageSql);
        LineReader reader(file);
        QByteArray line;
        int number = 0;
        while (reader.next(line)) {
            // Counts lines of every kind, so the number stored as Row is the line's place in the
            // file, starting at 1. With a limit of 3, a file of exactly three lines is read and
            // the fourth line stops it.
            if (++number > mostLines) {
                outcome = ReadOutcome();
                outcome.error = QStringLiteral("The file %1 holds more than %2 lines, more than any site-index "
                                               "result file: it was not read.")
                                    .arg(shownPath)
                                    .arg(mostLines);
                return outcome;  // the transaction rolls back
            }
            const ResultLine tree = ReadResultLine(QByteArrayView(line));
            switch (tree.kind) {
            case ResultLine::Kind::Passed:
                continue;
            case ResultLine::Kind::Message:
            case ResultLine::Kind::Unreadable:
                // SQLite refuses to bind to a statement that has been stepped and not reset. Old
                // bindings need no clearing, as each parameter is bound anew for each row.
                sqlite3_reset(message.get());
                bindText(message.get(), 1, FromFileBytes(line));
                sqlite3_bind_int(message.get(), 2, number);
                run(database, message.get(), "message");
                ++outcome.messages;
                continue;
            case ResultLine::Kind::Tree:
                break;
            }
            sqlite3_reset(show.get());
            bindText(show.get(), 1, tree.project);
            bindText(show.get(), 2, tree.plotNumber);
            sqlite3_bind_int(show.get(), 3, tree.treeKey);
            bindText(show.get(), 4, tree.species);
            sqlite3_bind_int(show.get(), 5, tree.age);
            // Both branches bind parameter 6; skipping it for a missing height would leave the
            // height of the tree before in place.
            if (tree.height)
                bindSingle(show.get(), 6, *tree.height);
            else
                bindText(show.get(), 6, QString());
            bindSingle(show.get(), 7, tree.siteIndex1);
            bindSingle(show.get(), 8, tree.siteIndex2);
            sqlite3_bind_double(show.get(), 9, double(tree.chosen()));
            run(database, show.get(), "shown row");
            ++outcome.staged;
        }
        // The loop ends in the same way at the end of the file and on a read error, so the two are
        // told apart here, before anything is committed.
        if (reader.failed()) {
            outcome = ReadOutcome();
            outcome.error = QStringLiteral("The file %1 could not be read: %2").arg(shownPath, reader.errorString());
            return outcome;  // the transaction rolls back
        }
    }
    // The trees shown are the trees staged, in file order: one statement
    // stages them all.
    database.execute(QStringLiteral("INSERT INTO TmpBramtor (PlotNumber, TreeSiteIndex, MensurationID) "
                                    "SELECT PlotNumber, Chosen, MensurationID FROM temp.%1 ORDER BY RowKey")
                         .arg(db::Database::quoteName(tables.shown)));
    // The read flag is set after the commit, so a true value means the staged rows are really
    // stored.
    transaction.commit();
    outcome.read = true;
    return outcome;
}

// The update and the search for rows without a tree share the condition sameNumber and one
// transaction, so a staged row counts as left out exactly when the update found no tree for it.
UpdateOutcome UpdateTreeSiteIndices(db::Database& database)
{
    UpdateOutcome outcome;
    db::Transaction transaction(database);
    // The plot number must be the tree's plot's too: a file of another
    // database or an old export cannot reach unrelated trees through a key
    // alone. The numbers are one as the key rule reads them, whichever twin
    // holds the tree; most are alike as stored, which is tried first.
    const QString sameNumber = QStringLiteral("(tblPlotData.PlotNumber = TmpBramtor.PlotNumber OR %1 = %2)")
                                   .arg(FoldedKeySql(database, QStringLiteral("tblPlotData.PlotNumber")),
                                        FoldedKeySql(database, QStringLiteral("TmpBramtor.PlotNumber")));
    // The result is used as the number of trees changed. A tree is reached through its own key and
    // then through its plot, whose number has to agree with the staged one.
    outcome.updated = database.execute(QStringLiteral(
        "UPDATE tblMensuration SET TreeSiteIndex = TmpBramtor.TreeSiteIndex "
        "FROM TmpBramtor, tblPlotData "
        "WHERE tblMensuration.MensurationID = TmpBramtor.MensurationID "
        "AND tblPlotData.PlotID = tblMensuration.PlotID AND %1").arg(sameNumber));
    const QString noTree = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM tblMensuration INNER JOIN tblPlotData ON tblPlotData.PlotID = tblMensuration.PlotID "
        "WHERE tblMensuration.MensurationID = TmpBramtor.MensurationID AND %1)").arg(sameNumber);
    // With three staged rows of which one matches no tree, this gives 1.
    outcome.leftOut = database.scalar(QStringLiteral("SELECT COUNT(*) FROM TmpBramtor WHERE ") + noTree).toInt();
    // The total above covers the rows left out in full, while this query names no more than
    // kLeftOutNamed of them. Rows were staged in file order, so ordering by rowid names the
    // earliest in the file.
    if (outcome.leftOut > 0)
        database.forEachRow(QStringLiteral("SELECT PlotNumber, MensurationID FROM TmpBramtor WHERE %1 ORDER BY rowid "
                                           "LIMIT %2")
                                .arg(noTree)
                                .arg(kLeftOutNamed),
                            {}, [&](const db::Row& row) {
                                outcome.firstLeftOut << QStringLiteral("plot \"%1\", tree key %2")
                                                            .arg(row[0].toString(), row[1].toString());
                            });
    transaction.commit();
    return outcome;
}

// A staging without any rows also ends in the short message, since nothing was left out. Otherwise
// the text gives both counts, with singular or plural wording, and lists the named rows.
QString SiteIndicesWrittenMessage(const UpdateOutcome& outcome)
{
    if (outcome.leftOut <= 0)
        return QStringLiteral("Import Complete");
    QString text = QStringLiteral("Site indices were written into %1 %2, and %3 site %4 left out: no tree has that tree "
                                  "key and plot number (%5):\n")
                       .arg(outcome.updated)
                       .arg(outcome.updated == 1 ? QStringLiteral("tree") : QStringLiteral("trees"))
                       .arg(outcome.leftOut)
                       .arg(outcome.leftOut == 1 ? QStringLiteral("index was") : QStringLiteral("indices were"))
                       .arg(PlotNumberRuleWords());
    for (const QString& line : outcome.firstLeftOut)
        text += QStringLiteral("\n    ") + line;
    // The list may be shorter than the count: with 12 left out and 10 named, the last line reads
    // "... and 2 more".
    if (outcome.leftOut > outcome.firstLeftOut.size())
        text += QStringLiteral("\n    ... and %1 more").arg(outcome.leftOut - outcome.firstLeftOut.size());
    return text;
}

}  // namespace kalto::exchange
