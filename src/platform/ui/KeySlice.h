#pragma once
// The keys of a bound grid's rows read a stretch at a time: a grid over many
// rows reads those of its first screen when it is bound, and the rest when
// they are scrolled to, counted or walked.

#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace kalto::db {
class Database;
}

namespace kalto::ui {

struct KeySlice {
    std::vector<qint64> keys;  // in the rows' order
    qint64 next = 0;           // where the stretch after these begins, as the reader counts
    bool last = true;          // no rows after these
};

// Reads the keys from `from` (none: the first row; otherwise the `next` of
// the stretch read before), at least `wanted` of them while rows are left;
// `wanted` 0 reads all that are left.
using KeyReader = std::function<KeySlice(const db::Database& database, const QVariantList& params,
                                         std::optional<qint64> from, int wanted)>;

}  // namespace kalto::ui
