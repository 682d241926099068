#include "support/EarlierBuildGuards.h"

#include <QFile>

namespace kalto::test {

using namespace kalto::db;

namespace {

QString sqlString(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

}  // namespace

// The trigger text earlier builds wrote, kept as it was.
void installEarlierBuildGuards(Database& database, const QString& table)
{
    const std::vector<FieldInfo> cols = database.fields(table);
    const QString spelled = cols.empty() ? table : cols.front().table;
    QStringList checks, yesNoTests, yesNoSets;
    for (const FieldInfo& f : cols) {
        if (f.autoIncrement) continue;
        const QString q = QStringLiteral("NEW.") + Database::quoteName(f.name);
        auto raise = [&](const QString& message, const QString& condition) {
            const QString text = QStringLiteral("%1 (field '%2')").arg(message, f.name);
            checks << QStringLiteral("SELECT RAISE(ABORT, %1) WHERE %2;").arg(sqlString(text), condition);
        };
        const QString conversion = QStringLiteral("Data type conversion error.");
        const QString overflow = QStringLiteral("Numeric field overflow.");
        if (isNumericType(f.type)) {
            raise(conversion, QStringLiteral("%1 IS NOT NULL AND typeof(%1) NOT IN ('integer','real')").arg(q));
            auto range = [&](const char* lo, const char* hi) {
                raise(conversion, QStringLiteral("typeof(%1) = 'real' AND %1 <> CAST(%1 AS INTEGER)").arg(q));
                raise(overflow, QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(q, QLatin1String(lo), QLatin1String(hi)));
            };
            if (f.type == dbByte) range("0", "255");
            else if (f.type == dbInteger) range("-32768", "32767");
            else if (f.type == dbLong) range("-2147483648", "2147483647");
            else if (f.type == dbBoolean) {
                yesNoTests << QStringLiteral("%1 NOT IN (0, -1)").arg(q);
                const QString col = Database::quoteName(f.name);
                yesNoSets << QStringLiteral("%1 = CASE WHEN %1 IS NULL OR %1 IN (0, -1) THEN %1 ELSE -1 END").arg(col);
            }
        } else if (f.type == dbDate) {
            raise(conversion, QStringLiteral(
                "%1 IS NOT NULL AND (typeof(%1) <> 'text' OR %1 NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
                " OR date(julianday(%1)) IS NOT substr(%1, 1, 10))").arg(q));
        } else if (f.type == dbText) {
            raise(QStringLiteral("The field is too small to accept the amount of data you attempted to add."),
                  QStringLiteral("length(%1) > %2").arg(q).arg(f.size));
        }
    }
    const QString target = Database::quoteName(spelled);
    auto name = [&](const char* suffix) { return QStringLiteral("main.") + Database::quoteName(spelled + QLatin1String(suffix)); };
    Transaction tx(database);
    if (!checks.isEmpty()) {
        const QString body = checks.join(QLatin1Char(' '));
        database.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END").arg(name("__guard_ins"), target, body));
        database.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 BEGIN %3 END").arg(name("__guard_upd"), target, body));
    }
    if (!yesNoTests.isEmpty()) {
        const QString when = yesNoTests.join(QStringLiteral(" OR "));
        const QString set = yesNoSets.join(QStringLiteral(", "));
        for (const char* kind : {"INSERT", "UPDATE"}) {
            database.execute(
                QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN UPDATE %3 SET %5 WHERE rowid = NEW.rowid; END")
                    .arg(name(kind[0] == 'I' ? "__yesno_ins" : "__yesno_upd"), QLatin1String(kind), target, when, set));
        }
    }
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
