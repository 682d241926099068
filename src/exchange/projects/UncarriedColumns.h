#pragma once
// What a file's layout has no place for, named before anything is written:
// each column whose values would not be in the file, with the number of
// rows that hold one, listed in the question the export asks.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace kalto::exchange {

struct UncarriedColumn {
    QString table;
    QString column;
    qint64 rowsWithValues = 0;
    QString note = {};  // how it goes instead, or which rows; shown after the count
};

// Which values count as lost.
enum class LostValues {
    // Every value but Null, an empty text and No.
    AnyValue,
    // The same, less the value that reading the file back gives a column
    // the file has no place for: the column's default, or `givenBack`.
    UnlikeWhatComesBack,
};

// The columns of `table` that are neither in `carried` nor a key (its
// primary key, or named in `keys`), each with the number of rows holding a
// value. `rows` is a FROM clause naming the rows that count, the table as
// `t`, with `params` its parameters.
std::vector<UncarriedColumn> ColumnsLeftOut(db::Database& db, const QString& table, const QStringList& carried,
                                            const QStringList& keys, const QString& rows, const QVariantList& params,
                                            LostValues lost, const QVariantMap& givenBack = {});

// One line per column that holds values, "table.column (3 rows)" with its
// note after a comma; the first `shown` of them, then "... and N more".
// Empty when no column holds a value.
QString UncarriedList(const std::vector<UncarriedColumn>& columns, int shown = 20);

}  // namespace kalto::exchange
