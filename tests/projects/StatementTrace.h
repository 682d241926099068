#pragma once
// What a piece of work asks of the database: the statements it runs, and
// the plan the engine makes for each.
#include "platform/db/Database.h"

#include <QStringList>

#include <sqlite3.h>

#include <functional>

#include <gtest/gtest.h>

namespace kalto::test {

// Every statement that reaches the database while `work` runs, as prepared.
inline QStringList statementsOf(db::Database& db, const std::function<void()>& work)
{
    QStringList seen;
    const auto trace = [](unsigned, void* context, void* statement, void*) -> int {
        if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
            static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, trace, &seen);
    work();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return seen;
}

// The lines of a statement's plan ("SEARCH t USING INDEX ...", "SCAN t"),
// made through the connection itself: the statement's parameters stay
// unbound.
inline QStringList planOf(db::Database& db, const QString& sql)
{
    QStringList lines;
    sqlite3_stmt* plan = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &plan, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "no plan for " << sql.toStdString() << ": " << sqlite3_errmsg(db.handle());
        return {};
    }
    while (sqlite3_step(plan) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    return lines;
}

}  // namespace kalto::test
