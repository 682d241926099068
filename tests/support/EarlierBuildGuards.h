#pragma once
// Databases as earlier builds of the program made them: every table guarded
// by triggers that name every column ("<table>__guard_ins/_upd") and Yes/No
// triggers that fire on any update, instead of the CHECK constraints of today.
#include "platform/db/Database.h"

#include <QString>

namespace kalto::test {

// Puts the guard triggers of earlier builds on a table of the main schema.
void installEarlierBuildGuards(db::Database& database, const QString& table);

// A user database as earlier builds made it from data/template.sql: the
// template's tables with the earlier guards and nothing else.
db::DatabasePtr makeEarlierBuildUserDatabase(const QString& path);

// Rewrites the guards of every table of the file (closed) as the first
// builds that wrote them as CHECK constraints did: numbers told by typeof().
void rewriteAsFirstCheckGuards(const QString& path);

}  // namespace kalto::test
