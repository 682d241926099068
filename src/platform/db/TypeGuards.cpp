/*
 * Writes, as SQL text, the checks and triggers that keep a column to its declared type, and turns
 * a failed check back into the error callers know; nothing here runs SQL. columnConstraints()
 * names each clause with a suffix from kKinds. By those suffixes guardedCreateSql() finds the
 * clauses a table's definition already holds and puts the present ones in their place, and
 * refusal() finds the kind and the column in SQLite's message. The trigger functions give pairs of
 * a trigger's name and its SQL, and the two earlierBuild functions write the older forms of both.
 */
#include "platform/db/TypeGuards.h"

#include "platform/db/SqlText.h"

#include <algorithm>
#include <sqlite3.h>

namespace kalto::db::guards {

namespace {

// The kinds of refusal, as the constraint names end and as the callers know them.
struct Kind {
    // Part of the names stored in table definitions: with another suffix, guards already written
    // would be neither replaced nor recognised when they refuse a value.
    const char* suffix;
    int number;
    const char* message;
};
const Kind kConversion{" !type", errTypeConversion, "Data type conversion error."};
const Kind kOverflow{" !range", errNumericOverflow, "Numeric field overflow."};
const Kind kTooSmall{" !size", errFieldTooSmall, "The field is too small to accept the amount of data you attempted to add."};
// isGeneratedName() and refusal() look through this list, so a kind of refusal missing from it
// would be written but not known again.
const Kind* const kKinds[] = {&kConversion, &kOverflow, &kTooSmall};

QString constraint(const FieldInfo& field, const Kind& kind, const QString& condition)
{
    return QStringLiteral("CONSTRAINT %1 CHECK(%2)")
        .arg(Database::quoteName(field.name + QLatin1String(kind.suffix)), condition);
}

bool isGeneratedName(const QString& name)
{
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&](const Kind* k) { return name.endsWith(QLatin1String(k->suffix)); });
}

// Puts `text` in place of [begin, end) of the definition as it was given. Equal ends make an
// insertion, an empty text a removal.
struct Edit {
    int begin;
    int end;
    QString text;
};

}  // namespace

std::optional<std::pair<qint64, qint64>> wholeNumberRange(int type)
{
    switch (type) {
    case dbByte: return std::pair<qint64, qint64>{0, 255};
    case dbInteger: return std::pair<qint64, qint64>{-32768, 32767};
    case dbLong: return std::pair<qint64, qint64>{-2147483648LL, 2147483647LL};
    default: return std::nullopt;
    }
}

QString columnConstraints(const FieldInfo& field)
{
    if (field.autoIncrement) return {};
    const QString q = Database::quoteName(field.name);
    QStringList parts;
    if (isNumericType(field.type)) {
        // A number sorts before any text and any blob, so "< ''" tells a
        // number without calling a function for every value written.
        const bool whole = field.type == dbByte || field.type == dbInteger || field.type == dbLong;
        // AND binds closer than OR, so NULL passes, and for the whole-number types all else must
        // be a number equal to its whole part: 3.0 passes, 2.5 is compared with 2 and refused.
        parts << constraint(field, kConversion,
                            whole ? QStringLiteral("%1 IS NULL OR %1 < '' AND %1 = CAST(%1 AS INTEGER)").arg(q)
                                  : QStringLiteral("%1 IS NULL OR %1 < ''").arg(q));
        // NULL needs no test of its own: the comparison then gives NULL, and a CHECK fails only on
        // a false condition.
        if (const auto range = wholeNumberRange(field.type))
            parts << constraint(field, kOverflow,
                                QStringLiteral("%1 BETWEEN %2 AND %3").arg(q).arg(range->first).arg(range->second));
    } else if (field.type == dbDate) {
        // The pattern fixes the shape and lets a time follow; the way through julianday() and back
        // finds days that do not exist. '2023-02-30' comes back as '2023-03-02', which differs.
        // '2023-13-01' comes back as NULL, and IS makes that false, where = would give NULL and
        // let the value pass.
        parts << constraint(field, kConversion,
                            QStringLiteral("%1 IS NULL OR typeof(%1) = 'text' AND %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
                                           " AND date(julianday(%1)) IS substr(%1, 1, 10)").arg(q));
    } else if (field.type == dbText) {
        // length() counts a text's characters, not its bytes: with a size of 4, 'Köln' fits though
        // it takes 5 bytes in UTF-8.
        parts << constraint(field, kTooSmall, QStringLiteral("%1 IS NULL OR length(%1) <= %2").arg(q).arg(field.size));
    }
    return parts.join(QLatin1Char(' '));
}

std::optional<QString> guardedCreateSql(const QString& sql, const std::vector<FieldInfo>& fields)
{
    using sql::Token;
    const std::optional<sql::Tokens> head = sql::tokenize(sql);
    if (!head) return std::nullopt;
    const auto body = std::find_if(head->begin(), head->end(), [](const Token& t) { return t.type == Token::Group; });
    if (body == head->end() ||
        std::any_of(head->begin(), body, [&](const Token& t) { return sql::isWord(sql, t, "AS"); }))
        return std::nullopt;  // CREATE TABLE ... AS SELECT

    // The definitions between the parentheses, split at their commas.
    const std::optional<std::vector<sql::Tokens>> parts = sql::groupItems(sql, *body);
    if (!parts) return std::nullopt;

    std::vector<Edit> edits;
    size_t column = 0;
    for (const sql::Tokens& part : *parts) {
        if (part.empty()) return std::nullopt;
        const Token& first = part.front();
        // These words open a table constraint only when bare; a quoted "Check" is a column name.
        // Such parts do not move `column` on, so the next definition still meets its own field.
        if (sql::isWord(sql, first, "CONSTRAINT") || sql::isWord(sql, first, "PRIMARY") ||
            sql::isWord(sql, first, "UNIQUE") || sql::isWord(sql, first, "CHECK") || sql::isWord(sql, first, "FOREIGN"))
            continue;  // a table constraint
        if (column >= fields.size() || !sql::isNameLike(first) ||
            sql::unquoted(sql, first).compare(fields[column].name, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        // Guards written before go; whatever else the definition says stays.
        int lastKept = first.end;
        // `lastKept` follows the last token that stays. New guards go right behind it, before any
        // comment that ends the definition, since after a "--" comment on the same line they would
        // become part of it.
        for (size_t i = 1; i < part.size(); ++i) {
            if (i + 3 < part.size() && sql::isWord(sql, part[i], "CONSTRAINT") && sql::isNameLike(part[i + 1]) &&
                isGeneratedName(sql::unquoted(sql, part[i + 1])) && sql::isWord(sql, part[i + 2], "CHECK") &&
                part[i + 3].type == Token::Group) {
                // Starts at the end of the token before, so the white space ahead of the old guard
                // goes with it and none piles up when a table is guarded again.
                edits.push_back({part[i - 1].end, part[i + 3].end, {}});
                i += 3;
                continue;
            }
            lastKept = part[i].end;
        }
        const QString guards = columnConstraints(fields[column]);
        // When old guards end the definition, their removal begins at this same place. It was
        // added to the list first, and must be applied first, or it would cut into the new text.
        if (!guards.isEmpty()) edits.push_back({lastKept, lastKept, QLatin1Char(' ') + guards});
        ++column;
    }
    if (column != fields.size()) return std::nullopt;

    // Applied from the end so that the earlier places stay where they were;
    // at one place the removal comes before the insertion.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    QString result = sql;
    for (const Edit& e : edits) result.replace(e.begin, e.end - e.begin, e.text);
    return result;
}

QString legacyGuardTrigger(const QString& table, bool insert)
{
    return table + (insert ? QStringLiteral("__guard_ins") : QStringLiteral("__guard_upd"));
}

QString yesNoTrigger(const QString& table, bool insert)
{
    return table + (insert ? QStringLiteral("__yesno_ins") : QStringLiteral("__yesno_upd"));
}

std::vector<std::pair<QString, QString>> yesNoTriggers(const QString& table, const std::vector<FieldInfo>& fields)
{
    QStringList columns, tests, sets;
    for (const FieldInfo& f : fields) {
        if (f.type != dbBoolean || f.autoIncrement) continue;
        const QString q = Database::quoteName(f.name);
        columns << q;
        // NULL NOT IN (0, -1) is NULL, so a NULL does not fire the trigger by itself. After the
        // update no test holds any more, so the trigger's own write does not call for another.
        tests << QStringLiteral("NEW.%1 NOT IN (0, -1)").arg(q);
        // The update sets all the Yes/No columns of the row whichever one fired it, so those
        // already right must keep their value: 5 becomes -1, while NULL, 0 and -1 stay.
        sets << QStringLiteral("%1 = CASE WHEN %1 IS NULL OR %1 IN (0, -1) THEN %1 ELSE -1 END").arg(q);
    }
    if (columns.isEmpty()) return {};
    // The old engine stored any non-zero Yes/No value as True (-1).
    const QString target = Database::quoteName(table);
    const QString action = QStringLiteral("ON %1 WHEN %2 BEGIN UPDATE %1 SET %3 WHERE rowid = NEW.rowid; END")
                               .arg(target, tests.join(QStringLiteral(" OR ")), sets.join(QStringLiteral(", ")));
    return {
        {yesNoTrigger(table, true),
         QStringLiteral("CREATE TRIGGER %1 AFTER INSERT %2").arg(Database::quoteName(yesNoTrigger(table, true)), action)},
        {yesNoTrigger(table, false),
         QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 %3")
             .arg(Database::quoteName(yesNoTrigger(table, false)), columns.join(QStringLiteral(", ")), action)},
    };
}

std::vector<std::pair<QString, QString>> earlierBuildTriggers(const QString& table, const std::vector<FieldInfo>& fields)
{
    const auto sqlString = [](QString text) {
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    };
    QStringList checks, yesNoTests, yesNoSets;
    for (const FieldInfo& f : fields) {
        if (f.autoIncrement) continue;
        const QString q = QStringLiteral("NEW.") + Database::quoteName(f.name);
        // The condition describes the bad value, the reverse of a CHECK; where it is NULL, the
        // WHERE yields no row and nothing is raised.
        auto raise = [&](const char* message, const QString& condition) {
            const QString text = QStringLiteral("%1 (field '%2')").arg(QLatin1String(message), f.name);
            checks << QStringLiteral("SELECT RAISE(ABORT, %1) WHERE %2;").arg(sqlString(text), condition);
        };
        if (isNumericType(f.type)) {
            raise(kConversion.message, QStringLiteral("%1 IS NOT NULL AND typeof(%1) NOT IN ('integer','real')").arg(q));
            auto range = [&](const char* lo, const char* hi) {
                raise(kConversion.message, QStringLiteral("typeof(%1) = 'real' AND %1 <> CAST(%1 AS INTEGER)").arg(q));
                raise(kOverflow.message, QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(q, QLatin1String(lo), QLatin1String(hi)));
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
            // The date CHECK turned round: OR for AND, IS NOT for IS, so a NULL from julianday()
            // raises the error here too.
            raise(kConversion.message, QStringLiteral(
                "%1 IS NOT NULL AND (typeof(%1) <> 'text' OR %1 NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
                " OR date(julianday(%1)) IS NOT substr(%1, 1, 10))").arg(q));
        } else if (f.type == dbText) {
            raise(kTooSmall.message, QStringLiteral("length(%1) > %2").arg(q).arg(f.size));
        }
    }
    const QString target = Database::quoteName(table);
    // These endings must equal those in legacyGuardTrigger() and yesNoTrigger(), which give the
    // first half of each pair.
    const auto name = [&](const char* suffix) { return Database::quoteName(table + QLatin1String(suffix)); };
    std::vector<std::pair<QString, QString>> triggers;
    if (!checks.isEmpty()) {
        const QString body = checks.join(QLatin1Char(' '));
        triggers.push_back({legacyGuardTrigger(table, true),
                            QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END").arg(name("__guard_ins"), target, body)});
        triggers.push_back({legacyGuardTrigger(table, false),
                            QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 BEGIN %3 END").arg(name("__guard_upd"), target, body)});
    }
    if (!yesNoTests.isEmpty()) {
        const QString when = yesNoTests.join(QStringLiteral(" OR "));
        const QString set = yesNoSets.join(QStringLiteral(", "));
        for (bool insert : {true, false})
            triggers.push_back(
                {yesNoTrigger(table, insert),
                 QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN UPDATE %3 SET %5 WHERE rowid = NEW.rowid; END")
                     .arg(name(insert ? "__yesno_ins" : "__yesno_upd"), insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"),
                          target, when, set)});
    }
    return triggers;
}

QString earlierBuildConstraints(const FieldInfo& field)
{
    // Those builds told a number by its type rather than by its sort order.
    QString clauses = columnConstraints(field);
    if (!isNumericType(field.type) || field.autoIncrement) return clauses;
    const bool whole = field.type == dbByte || field.type == dbInteger || field.type == dbLong;
    const QString q = Database::quoteName(field.name);
    // The search text must match what columnConstraints() writes to the character; otherwise
    // replace() finds nothing and the present clauses come back unchanged.
    return whole ? clauses.replace(QStringLiteral("%1 IS NULL OR %1 < '' AND %1 = CAST(%1 AS INTEGER)").arg(q),
                                   QStringLiteral("%1 IS NULL OR typeof(%1) = 'integer' OR typeof(%1) = 'real' AND "
                                                  "%1 = CAST(%1 AS INTEGER)").arg(q))
                 : clauses.replace(QStringLiteral("%1 IS NULL OR %1 < ''").arg(q),
                                   QStringLiteral("%1 IS NULL OR typeof(%1) IN ('integer', 'real')").arg(q));
}

std::optional<DbError> refusal(int resultCode, const QString& message)
{
    static const QString prefix = QStringLiteral("CHECK constraint failed: ");
    // The code must be SQLite's extended one; the plain SQLITE_CONSTRAINT does not match.
    if (resultCode != SQLITE_CONSTRAINT_CHECK || !message.startsWith(prefix)) return std::nullopt;
    const QString name = message.mid(prefix.size());
    for (const Kind* k : kKinds) {
        if (!name.endsWith(QLatin1String(k->suffix))) continue;
        // For "Age !range" the seven characters of the suffix come off, leaving "Age" for the
        // message.
        const QString field = name.chopped(int(qstrlen(k->suffix)));
        return DbError(k->number, QStringLiteral("%1 (field '%2')").arg(QLatin1String(k->message), field));
    }
    return std::nullopt;
}

}  // namespace kalto::db::guards
