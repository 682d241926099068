#include "support/EarlierBuildGuards.h"

#include "platform/db/TypeGuards.h"
#include "support/ForeignSchema.h"

#include <QFile>

namespace kalto::test {

using namespace kalto::db;

void installEarlierBuildGuards(Database& database, const QString& table)
{
    const std::vector<FieldInfo> cols = database.fields(table);
    const QString spelled = cols.empty() ? table : cols.front().table;
    Transaction tx(database);
    for (const auto& [name, sql] : guards::earlierBuildTriggers(spelled, cols)) database.execute(sql);
    tx.commit();
}

DatabasePtr makeEarlierBuildUserDatabase(const QString& path)
{
    auto database = Database::open(path, true);
    Transaction tx(*database);
    for (const char* file : {"template.sql", "template-objects.sql"}) {
        QFile f(QStringLiteral(KALTO5_DATA_DIR "/") + QLatin1String(file));
        if (!f.open(QIODevice::ReadOnly)) throw DbError(errFileNotFound, f.fileName());
        database->executeScript(QString::fromUtf8(f.readAll()));
    }
    for (const QString& table : database->tableNames()) installEarlierBuildGuards(*database, table);
    tx.commit();
    return database;
}

void rewriteAsFirstCheckGuards(const QString& path)
{
    const auto quoted = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    QString script = QStringLiteral("PRAGMA writable_schema = ON; ");
    {
        const DatabasePtr database = Database::open(path);
        for (const QString& table : database->tableNames()) {
            QString sql = database
                              ->scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?"),
                                       {table})
                              .toString();
            for (const FieldInfo& f : database->fields(table))
                if (const QString now = guards::columnConstraints(f); !now.isEmpty())
                    sql.replace(now, guards::earlierBuildConstraints(f));
            script += QStringLiteral("UPDATE sqlite_master SET sql = %1 WHERE type = 'table' AND name = %2; ")
                          .arg(quoted(sql), quoted(table));
        }
        database->close();
    }
    plantInto(path, script + QStringLiteral("PRAGMA writable_schema = RESET;"));
}

}  // namespace kalto::test
