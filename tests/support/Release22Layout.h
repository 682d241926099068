#pragma once
// Databases of the release-2.2 layout, made by the tests: the twelve tables
// an import reads, each with the columns it reads, typed as that release
// typed them. No type guards: a test stores what the old release let its
// users store ("2a" in a tree's conk count, "25/12/98" as a date text).
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kalto::test {

// The columns of each table, in order.
const QStringList& Release22Columns(const QString& table);
extern const QStringList kRelease22TableNames;

// Makes the file with its empty tables; `without` leaves out one table,
// `withoutColumn` ("EntryDat_Mineral.Depth") one column.
db::DatabasePtr MakeRelease22Database(const QString& path, const QString& without = {},
                                      const QString& withoutColumn = {});

// Adds a row; columns not given stay Null.
void AddRelease22Row(db::Database& db, const QString& table, const QVariantMap& values);

}  // namespace kalto::test
