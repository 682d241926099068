#include "support/EarlierBuildGuards.h"

#include "platform/db/TypeGuards.h"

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

}  // namespace kalto::test
