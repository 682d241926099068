#pragma once
// The type guards of our tables: what refuses a value its column's declared
// type cannot hold (wrong type, out of range, too long, not a date) and makes
// any non-zero Yes/No value -1.
//
// The refusals are CHECK constraints in the column definitions, one per kind
// of refusal, named "<column> !type", "<column> !range" or "<column> !size"
// so that a refusal can be told to the callers with the old engine's error
// number. SQLite evaluates them inline, and on an UPDATE only those of the
// columns set, so they cost little to prepare and to run. The Yes/No rule
// needs a write of its own: two small AFTER triggers per table that holds
// Yes/No columns, the update one only for updates of those columns.
//
// Earlier builds guarded every table with BEFORE triggers naming every
// column ("<table>__guard_ins", "<table>__guard_upd"), which made each
// statement on a wide table slow to prepare; Database::upgradeTypeGuards
// replaces them.

#include "platform/db/Database.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kalto::db::guards {

// The whole numbers a column of a whole-number type (Byte, Integer, Long)
// holds; nullopt for any other type.
std::optional<std::pair<qint64, qint64>> wholeNumberRange(int type);

// The constraint clauses that guard one column; empty for a column without
// refusals (the autonumber key, long text, binary).
QString columnConstraints(const FieldInfo& field);
// The same as the builds before wrote them (the numbers told by typeof());
// files of those builds hold them until their tables are guarded anew.
QString earlierBuildConstraints(const FieldInfo& field);

// A table's CREATE TABLE text with the guards of its columns in place of any
// it held; nullopt when the text cannot be read as the given columns (the
// table is then left alone).
std::optional<QString> guardedCreateSql(const QString& createSql, const std::vector<FieldInfo>& fields);

// The Yes/No triggers of a table as they are stored (without a schema name):
// insert first, then update; empty when the table has no Yes/No column.
std::vector<std::pair<QString, QString>> yesNoTriggers(const QString& table, const std::vector<FieldInfo>& fields);

// The triggers earlier builds put on a table, as they were stored: the
// guards ("<table>__guard_ins/_upd") and Yes/No triggers that fire on any
// update. Files of those builds hold them until the table is brought to the
// current guards.
std::vector<std::pair<QString, QString>> earlierBuildTriggers(const QString& table, const std::vector<FieldInfo>& fields);

// Names of the triggers earlier builds made, and of the Yes/No triggers.
QString legacyGuardTrigger(const QString& table, bool insert);
QString yesNoTrigger(const QString& table, bool insert);

// The refusal a failed guard stands for, as the callers know it; nullopt for
// any other message.
std::optional<DbError> refusal(int resultCode, const QString& message);

}  // namespace kalto::db::guards
