#include "exchange/projects/RowStream.h"

#include <sqlite3.h>

namespace kalto::exchange {

void ForEachRow(db::Database& db, const QString& sql, const QVariantList& params,
                const std::function<void(const db::Row&)>& each)
{
    const db::Database::CachedStatement stmt = db.cached(sql);
    db.bindAll(stmt.get(), params);
    const int n = sqlite3_column_count(stmt.get());
    auto names = std::make_shared<QStringList>();
    for (int i = 0; i < n; ++i) names->append(QString::fromUtf8(sqlite3_column_name(stmt.get(), i)));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) values.append(db::columnValue(stmt.get(), i));
        each(db::Row(names, std::move(values)));
    }
    if (rc != SQLITE_DONE) db.fail(rc, sql);
}

}  // namespace kalto::exchange
