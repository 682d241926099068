#include "exchange/projects/UncarriedColumns.h"

#include "platform/db/FieldTypes.h"

#include <optional>

namespace kalto::exchange {

using db::Database;

namespace {

// The number a column takes when a row is made without it, if any.
std::optional<double> comesBack(const db::FieldInfo& f, const QVariantMap& givenBack)
{
    for (auto it = givenBack.begin(); it != givenBack.end(); ++it)
        if (it.key().compare(f.name, Qt::CaseInsensitive) == 0) return it.value().toDouble();
    bool ok = false;
    const double number = f.defaultValue.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Whether the column of a row holds a value that would be lost.
QString lostTest(const db::FieldInfo& f, LostValues lost, const QVariantMap& givenBack)
{
    const QString c = QStringLiteral("t.") + Database::quoteName(f.name);
    QString test = QStringLiteral("%1 IS NOT NULL AND %1 <> %2").arg(c, f.type == db::dbBoolean ? QStringLiteral("0") : QStringLiteral("''"));
    if (lost == LostValues::UnlikeWhatComesBack)
        if (const std::optional<double> back = comesBack(f, givenBack))
            test += QStringLiteral(" AND %1 <> %2").arg(c, QString::number(*back, 'g', 17));
    return test;
}

}  // namespace

std::vector<UncarriedColumn> ColumnsLeftOut(Database& db, const QString& table, const QStringList& carried,
                                            const QStringList& keys, const QString& rows, const QVariantList& params,
                                            LostValues lost, const QVariantMap& givenBack)
{
    std::vector<UncarriedColumn> left;
    QStringList counts;
    for (const db::FieldInfo& f : db.fields(table)) {
        if (f.primaryKey || keys.contains(f.name, Qt::CaseInsensitive) || carried.contains(f.name, Qt::CaseInsensitive))
            continue;
        left.push_back({table, f.name});
        counts << QStringLiteral("count(CASE WHEN %1 THEN 1 END)").arg(lostTest(f, lost, givenBack));
    }
    if (left.empty()) return left;
    // One pass over the rows for all the table's columns.
    const auto found = db.query(QStringLiteral("SELECT %1 FROM %2").arg(counts.join(QStringLiteral(", ")), rows), params);
    for (size_t i = 0; i < left.size(); ++i) left[i].rowsWithValues = found.front()[int(i)].toLongLong();
    return left;
}

QString UncarriedList(const std::vector<UncarriedColumn>& columns, int shown)
{
    QStringList lines;
    qint64 more = 0;
    for (const UncarriedColumn& c : columns) {
        if (c.rowsWithValues == 0) continue;
        if (lines.size() >= shown) {
            ++more;
            continue;
        }
        lines << QStringLiteral("%1.%2 (%3 %4%5)")
                     .arg(c.table, c.column)
                     .arg(c.rowsWithValues)
                     .arg(c.rowsWithValues == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
                          c.note.isEmpty() ? QString() : QStringLiteral(", ") + c.note);
    }
    if (more > 0) lines << QStringLiteral("... and %1 more").arg(more);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kalto::exchange
