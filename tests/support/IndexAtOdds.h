#pragma once
// A fault of the kind a disk or another program leaves in a database file:
// one entry of an index at odds with its table's row.

#include <QList>
#include <QString>

namespace kalto::test {

// Gives the row `rowid` of the table of the index `index` of `file` the
// value `value` in `column`, while the index keeps the entry of its old
// value: the engine's whole check then finds "row <n> missing from index
// <index>" (n the row's place in the table), and nothing else. The schema is as it was. False, with the
// test failed, when the file was not left so.
[[nodiscard]] bool LeaveIndexEntryAtOdds(const QString& file, const QString& index, qint64 rowid, const QString& column,
                                         const QString& value);
// The same for each of the rows `rowids`: the whole check then finds each
// of them missing from the index, and nothing else.
[[nodiscard]] bool LeaveIndexEntriesAtOdds(const QString& file, const QString& index, QList<qint64> rowids,
                                           const QString& column, const QString& value);

}  // namespace kalto::test
