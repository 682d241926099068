#pragma once
// Reading every row of a large result as SQLite steps to it: the rows of
// 100,000 plots are never held whole. The rows read must not change under
// the statement, so the caller writes what it works out to another table
// (a TEMP table, then one statement from there).

#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace kalto::exchange {

// Calls `each` for every row of `sql`, one row held at a time.
void ForEachRow(db::Database& db, const QString& sql, const QVariantList& params,
                const std::function<void(const db::Row&)>& each);

}  // namespace kalto::exchange
