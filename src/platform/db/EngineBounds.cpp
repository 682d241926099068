#include "platform/db/EngineBounds.h"

#include <mutex>
#include <sqlite3.h>

namespace kalto::db {

void BoundEngine(sqlite3* db)
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_hard_heap_limit64(kEngineMemoryLimit); });
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kValueLengthLimit);
}

bool IsEngineBound(int engineCode)
{
    const int primary = engineCode & 0xff;
    return primary == SQLITE_NOMEM || primary == SQLITE_TOOBIG;
}

DbError EngineBoundError(int engineCode, const QString& shownPath)
{
    const QString reason =
        (engineCode & 0xff) == SQLITE_TOOBIG
            ? QStringLiteral("it holds or makes a value larger than the %1 MB Kalto 5 allows for one value")
                  .arg(kValueLengthLimit >> 20)
            : QStringLiteral("it needs more memory than the %1 MB Kalto 5 gives the database")
                  .arg(kEngineMemoryLimit >> 20);
    const QString text = shownPath.isEmpty() ? QStringLiteral("The action was stopped: %1.").arg(reason)
                                             : QStringLiteral("The database %1 was not read: %2.").arg(shownPath, reason);
    return DbError(errResourceExceeded, text, engineCode);
}

}  // namespace kalto::db
