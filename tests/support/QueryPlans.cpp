/*
 * Listens to a connection through SQLite's trace hook and reads query plans to judge how
 * statements reach their rows. StatementLog gathers the texts run; KeyLookupsNotIndexed can take
 * them, keeps those LooksAKeyUp accepts and checks the plan of each from PlanLines. WholeReads
 * judges one statement by the same plan lines. A connection has a single trace hook, so a
 * StatementLog and a StatementSteps on the same one displace each other, and whichever ends first
 * switches tracing off.
 */
#include "support/QueryPlans.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include <gtest/gtest.h>

namespace kalto::test {

StatementLog::StatementLog(db::Database& db) : m_db(db)
{
    // Called when a statement starts to run, so one run twice is logged twice. sqlite3_sql gives
    // the text with its parameter marks, not the values bound to them.
    const auto trace = [](unsigned, void* context, void* statement, void*) -> int {
        if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
            static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
        return 0;
    };
    // SQLite keeps the address of m_statements until the destructor clears the hook, which is why
    // the object cannot be copied and must not outlive the database.
    sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, trace, &m_statements);
}

StatementLog::~StatementLog() { sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr); }

StatementSteps::StatementSteps(db::Database& db) : m_db(db)
{
    // Steps counted before are no part of what follows.
    for (sqlite3_stmt* s = sqlite3_next_stmt(m_db.handle(), nullptr); s; s = sqlite3_next_stmt(m_db.handle(), s))
        sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
    const auto trace = [](unsigned, void* context, void* statement, void*) -> int {
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        const char* sql = sqlite3_sql(stmt);
        // The last argument sets the counter back to zero as it is read, so a prepared statement
        // that is used again reports each run's own steps.
        static_cast<std::vector<Run>*>(context)->push_back(
            {QString::fromUtf8(sql ? sql : ""), sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1)});
        return 0;
    };
    // The profile event comes when a statement finishes; one still being stepped is not yet in
    // m_runs.
    sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_PROFILE, trace, &m_runs);
}

StatementSteps::~StatementSteps() { sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr); }

qint64 StatementSteps::total() const
{
    qint64 sum = 0;
    for (const Run& run : m_runs)
        sum += run.steps;
    return sum;
}

QStringList PlanLines(db::Database& db, const QString& sql)
{
    QStringList lines;
    // Through the connection itself: the statement's parameters stay unbound.
    sqlite3_stmt* plan = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    // On failure SQLite leaves the statement null, so there is nothing to finalise before
    // returning.
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &plan, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "no plan for " << sql.toStdString() << ": " << sqlite3_errmsg(db.handle());
        return {};
    }
    while (sqlite3_step(plan) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    if (lines.isEmpty())
        ADD_FAILURE() << "an empty plan for " << sql.toStdString();
    return lines;
}

QStringList WholeReads(db::Database& db, const QString& sql)
{
    QStringList found;
    QStringList madeRows;
    for (const QString& detail : PlanLines(db, sql)) {
        // The second word is the name of the rows being made: after "MATERIALIZE recent", a later
        // "SCAN recent" is not counted. This relies on the plan giving the making line before the
        // scan.
        if (detail.startsWith(QLatin1String("CO-ROUTINE ")) || detail.startsWith(QLatin1String("MATERIALIZE ")))
            madeRows << detail.section(QLatin1Char(' '), 1, 1);
        if (!detail.startsWith(QLatin1String("SCAN ")) || detail == u"SCAN CONSTANT ROW")
            continue;
        if (detail.contains(QLatin1String("_TMP")) || detail.contains(QLatin1String("TmpSplit"), Qt::CaseInsensitive) ||
            madeRows.contains(detail.section(QLatin1Char(' '), 1, 1)))
            continue;
        found << detail;
    }
    return found;
}

bool LooksAKeyUp(const QString& sql)
{
    static const QRegularExpression assignments(QStringLiteral("\\bSET\\b.*?\\bWHERE\\b"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    // The key, then within the same term (whatever expression it stands
    // in), a comparison with a value given: "PlotNumber = ?", "trim(PlotNumber,
    // ...) = trim(?, ...)", "ProjectName IN (?1, ?2)".
    static const QRegularExpression lookup(
        QStringLiteral("\\b(PlotNumber|ProjectName)\\b(?:(?!\\b(?:AND|OR|WHERE|FROM|SELECT|ON)\\b)[^?;])*?"
                       "(?:=|\\bIS\\b|\\bIN\\b)\\s*\\(?\\s*(?:trim\\(\\s*)?\\?"),
        QRegularExpression::CaseInsensitiveOption);
    // Takes the assignments out, so that "UPDATE t SET PlotNumber = ? WHERE ID = ?" is judged as
    // "UPDATE t WHERE ID = ?" and is no key lookup.
    QString conditions = sql;
    conditions.replace(assignments, QStringLiteral("WHERE"));
    return lookup.match(conditions).hasMatch();
}

QStringList KeyLookupsNotIndexed(db::Database& db, const QStringList& statements)
{
    QStringList faults;
    QStringList seen;
    for (const QString& sql : statements) {
        if (seen.contains(sql) || !LooksAKeyUp(sql))
            continue;
        seen << sql;
        const QStringList lines = PlanLines(db, sql);
        // Stricter than WholeReads: only the constant row is excused, so a scan of a work table or
        // of a subquery's rows makes the statement a fault too.
        const bool scans = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QLatin1String("SCAN ")) && line != u"SCAN CONSTANT ROW";
        });
        // Searched by the key itself, or within the few keys that share its
        // first letters of ASCII.
        static const QRegularExpression searched(QStringLiteral("\\b(PlotNumber|ProjectName)[=>]\\?"));
        // One line searched by the key is enough. "(ProjectID=? AND PlotNumber=?)" passes, while
        // "(ProjectID=?)" alone does not, as every plot of the project would be read.
        const bool byKey = std::any_of(lines.begin(), lines.end(),
                                       [](const QString& line) { return line.contains(searched); });
        if (scans || !byKey)
            faults << sql + QStringLiteral("\n    ") + lines.join(QStringLiteral("\n    "));
    }
    return faults;
}

}  // namespace kalto::test
