#pragma once
// What the engine does with the statements the program runs: the statements
// themselves, as prepared, and the lines of their query plans.
#include "platform/db/Database.h"

#include <QStringList>

#include <vector>

namespace kalto::test {

// Every statement prepared on `db`'s connection from its making to its end.
class StatementLog {
public:
    explicit StatementLog(db::Database& db);
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return m_statements; }

private:
    db::Database& m_db;
    QStringList m_statements;
};

// The steps of the engine's virtual machine for each statement run on `db`'s
// connection from its making to its end: what the engine did for it,
// whichever plan it chose.
class StatementSteps {
public:
    explicit StatementSteps(db::Database& db);
    ~StatementSteps();
    StatementSteps(const StatementSteps&) = delete;
    StatementSteps& operator=(const StatementSteps&) = delete;

    struct Run {
        QString sql;
        qint64 steps = 0;
    };
    const std::vector<Run>& runs() const { return m_runs; }
    qint64 total() const;

private:
    db::Database& m_db;
    std::vector<Run> m_runs;
};

// The detail lines of the statement's query plan, its parameters unbound
// ("SEARCH t USING INDEX i (ProjectID=? AND PlotNumber=?)", ...); a failure
// of the test when it has none.
QStringList PlanLines(db::Database& db, const QString& sql);

// The lines of a statement's plan that read a table (or an index) whole:
// "SCAN s", "SCAN p USING INDEX ...". A scan of a partial TMP index reads
// only the rows being re-keyed; the split's work tables hold only the plots
// copied; rows a subquery made first are read through indexes of their own.
QStringList WholeReads(db::Database& db, const QString& sql);

// Whether the statement looks a plot number or project name up by a value
// it is given (its assignments aside), however it compares them:
// "PlotNumber = ?", "ProjectName IN (?1, ?2)", "trim(PlotNumber, ...) =
// trim(?, ...)".
bool LooksAKeyUp(const QString& sql);

// The statements of `statements` that look a key up (LooksAKeyUp) other
// than through an index on it, each with its plan: one that reads any table
// whole, or searches no index by the key (the key itself, or a range of
// keys).
QStringList KeyLookupsNotIndexed(db::Database& db, const QStringList& statements);

}  // namespace kalto::test
