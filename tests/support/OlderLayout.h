#pragma once
// A database of the older 5.001 layout, made from one of the current
// layout: the 5.003 columns gone, the partial-cover flag under its old
// misspelt name (holding what the flag held), version 5.001.
#include "platform/db/Database.h"

#include <QStringList>

namespace kalto::test {

// The terrain columns the current layout added, in their order.
extern const QStringList kCurrentTerrainColumns;

// Every column the current layout has and the 5.001 layout lacks, by table.
extern const std::vector<std::pair<QString, QString>> kCurrentLayoutOnlyColumns;

void MakeOlderLayout(db::Database& db);

}  // namespace kalto::test
