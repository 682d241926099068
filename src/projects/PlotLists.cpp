#include "projects/PlotLists.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "projects/PlotChoices.h"
#include "shell/PlotKeys.h"

#include <QFont>
#include <QFontMetrics>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>

namespace kalto {

namespace {

// Rows read at a time: a screen of a list and more.
constexpr int kStretch = 64;

// The list's order: by number (the column compares without regard to
// letter case), kind and PlotID, as the index on project, number and kind
// holds them. A row after a known one is found through that index: the
// rows of a later number or kind, and those of its number and kind after
// its PlotID.
const char* const kColumns = "SELECT PlotNumber, PlotID, Orlanti FROM tblPlotData WHERE ProjectID = ?1 ";
const char* const kOrder = " ORDER BY PlotNumber, Orlanti, PlotID";
const char* const kAfterKey =
    " AND (PlotNumber, Orlanti) >= (?4, ?5) AND NOT (PlotNumber = ?4 AND Orlanti = ?5 AND PlotID <= ?6)";

// A row's place in the order.
struct Key {
    std::optional<QByteArray> number;  // as stored
    std::optional<qint64> kind;        // Orlanti
    qint64 id = 0;
    // Whether the rows after it can be found through the index (a Null
    // number or kind compares with nothing).
    bool ordered() const { return number && kind; }
};

void bindText(sqlite3_stmt* stmt, int at, const QByteArray& text)
{
    sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void bindKey(sqlite3_stmt* stmt, const Key& key)
{
    bindText(stmt, 4, *key.number);
    sqlite3_bind_int64(stmt, 5, *key.kind);
    sqlite3_bind_int64(stmt, 6, key.id);
}

Key keyOf(sqlite3_stmt* stmt)
{
    Key key;
    if (sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        key.number = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    if (sqlite3_column_type(stmt, 2) != SQLITE_NULL)
        key.kind = sqlite3_column_int64(stmt, 2);
    key.id = sqlite3_column_int64(stmt, 1);
    return key;
}

// "a%" for a start typed, its own % _ and \ escaped.
QByteArray startPattern(QStringView typed)
{
    QByteArray pattern;
    for (const QChar c : typed) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += '\\';
        pattern += char(c.unicode());
    }
    return pattern + '%';
}

// Whether the text holds a character of ASCII that shows.
bool shownAscii(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

bool plainAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The widest of a column's entries as a list holding them all measures it
// (ui::ListData::widestEntry): each entry summed by its characters' widths,
// the few largest sums kept to be measured whole.
class Widest {
public:
    static constexpr size_t kMeasuredWhole = 32;
    // Whether an entry of that sum would be kept (or be the widest).
    bool takes(int sum) const { return sum > most || largest.size() < kMeasuredWhole || sum > largest.front().first; }
    void add(int sum, QByteArrayView entry)
    {
        most = std::max(most, sum);
        if (largest.size() < kMeasuredWhole || sum > largest.front().first) {
            if (largest.size() == kMeasuredWhole) {
                std::pop_heap(largest.begin(), largest.end(), std::greater<>());
                largest.pop_back();
            }
            largest.emplace_back(sum, entry.toByteArray());
            std::push_heap(largest.begin(), largest.end(), std::greater<>());
        }
    }
    int width(const ui::CharacterWidths& widths) const
    {
        int width = most;
        for (const auto& [sum, entry] : largest)
            width = std::max(width, widths.whole(QString::fromUtf8(entry)));
        return width;
    }

private:
    std::vector<std::pair<int, QByteArray>> largest;  // (sum, entry), smallest first
    int most = 0;
};

// The widths of the numbers, gathered by one pass of the engine over the
// plots, and the least and greatest PlotID. A PlotID is as wide as its
// digits: the column takes as many of the widest digit as the longest has.
struct ColumnWidths {
    explicit ColumnWidths(const QFontMetrics& metrics) : widths(metrics) {}
    void add(QByteArrayView number, qint64 id)
    {
        if (skipped && std::binary_search(skipped->begin(), skipped->end(), id))
            return;
        const int sum = widths.summedUtf8(number);
        if (numbers.takes(sum))
            numbers.add(sum, number);
        leastId = std::min(leastId, id);
        mostId = std::max(mostId, id);
    }
    int idWidth()
    {
        if (leastId > mostId)
            return 0;
        char widestDigit = '0';
        for (char d = '1'; d <= '9'; ++d)
            if (widths.summedUtf8(QByteArrayView(&d, 1)) > widths.summedUtf8(QByteArrayView(&widestDigit, 1)))
                widestDigit = d;
        int width = 0;
        for (const qint64 id : {leastId, mostId}) {
            const QByteArray shown = QByteArray::number(id);
            const qsizetype digits = shown.size() - (id < 0 ? 1 : 0);
            const QByteArray widest = (id < 0 ? QByteArray("-") : QByteArray()) + QByteArray(digits, widestDigit);
            width = std::max({width, widths.summedUtf8(widest), widths.whole(QString::fromLatin1(widest))});
        }
        return width;
    }

    ui::CharacterWidths widths;
    Widest numbers;
    qint64 leastId = std::numeric_limits<qint64>::max();
    qint64 mostId = std::numeric_limits<qint64>::min();
    const std::vector<qint64>* skipped = nullptr;  // PlotIDs, in order
};

// The pass of the engine that gathers them: a function of the connection
// that adds each row it is called for to the widths being gathered on this
// thread.
thread_local ColumnWidths* tGathering = nullptr;

void addToWidths(sqlite3_context* context, int, sqlite3_value** values)
{
    if (tGathering) {
        // A Null number shows as nothing.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        tGathering->add(QByteArrayView(text, text ? sqlite3_value_bytes(values[0]) : 0), sqlite3_value_int64(values[1]));
    }
    sqlite3_result_int(context, 1);
}

const QString kGatheringNote = QStringLiteral("plotLists.widthsFunction");

// What both lists share: the rows read a stretch at a time and kept, the
// count read once, a failure said once, the walk through the rows for a
// start typed where the index cannot find it, and the widths by font.
class StretchReader : public ui::ListReader {
public:
    StretchReader(const db::DatabasePtr& database, qint64 projectId) : m_database(database), m_projectId(projectId) {}

    int count() const override
    {
        if (!m_count) {
            m_count = 0;
            attempt([&](db::Database& db) { m_count = countRows(db); });
            m_stretches.resize(size_t((*m_count + kStretch - 1) / kStretch));
        }
        return *m_count;
    }

    QStringView cell(int row, int column) const override
    {
        const Stretch* s = stretchOf(row);
        return s ? s->cells.cellView(row % kStretch, column) : QStringView();
    }

    int widestEntry(int column, const QFont& font) const override
    {
        const QString fontKey = font.key();
        auto known = std::find_if(m_widths.begin(), m_widths.end(), [&](const auto& w) { return w.first == fontKey; });
        if (known == m_widths.end()) {
            count();  // what the rows are measured among
            m_widths.emplace_back(fontKey, measured(QFontMetrics(font)));
            known = m_widths.end() - 1;
        }
        return column >= 0 && column < int(known->second.size()) ? known->second[size_t(column)] : 0;
    }

protected:
    struct Stretch {
        ui::ListData cells;
        std::vector<Key> keys;
    };

    virtual int countRows(db::Database& db) const = 0;
    // The rows of stretch `index` (rows index * kStretch on).
    virtual void read(db::Database& db, int index, Stretch& into) const = 0;
    virtual std::array<int, 3> measured(const QFontMetrics& metrics) const = 0;

    // Runs `work` on the database, the list's failure said once, after the
    // view that asked has done.
    void attempt(const std::function<void(db::Database&)>& work) const
    {
        const db::DatabasePtr db = m_database.lock();
        if (!db || !db->isOpen())
            return;
        try {
            work(*db);
        } catch (const db::DbError& e) {
            if (m_failed)
                return;
            m_failed = true;
            QTimer::singleShot(0, [e] { ui::ShowDbError(e, QStringLiteral("The plot list could not be read.")); });
        }
    }

    const Stretch* stretchOf(int row) const
    {
        if (row < 0 || row >= count())
            return nullptr;
        const size_t index = size_t(row / kStretch);
        if (!m_stretches[index]) {
            m_stretches[index] = std::make_unique<Stretch>();
            m_stretches[index]->cells.setColumnCount(3);
            attempt([&](db::Database& db) { read(db, int(index), *m_stretches[index]); });
        }
        return m_stretches[index].get();
    }

    // The nearest stretch read before `index` whose last row `usable`
    // accepts, and its number; nullptr when none is.
    const Stretch* readBefore(int index, const std::function<bool(const Key&)>& usable, int* at) const
    {
        for (int before = index - 1; before >= 0; --before) {
            const Stretch* s = m_stretches[size_t(before)].get();
            if (s && s->keys.size() == size_t(kStretch) && usable(s->keys.back())) {
                *at = before;
                return s;
            }
        }
        return nullptr;
    }

    // The one number a count over the project's plots (?1) gives; `bind`
    // binds what else the statement asks.
    qint64 countOf(db::Database& db, const QString& sql, const std::function<void(sqlite3_stmt*)>& bind = {}) const
    {
        const auto stmt = db.cached(sql);
        sqlite3_bind_int64(stmt.get(), 1, m_projectId);
        if (bind)
            bind(stmt.get());
        const int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW)
            db.fail(rc, sql);
        return sqlite3_column_int64(stmt.get(), 0);
    }

    // Of the project's plots (?1) of the number `text` (?2), those alike
    // without regard to letter case: the one that is the text exactly, else
    // the first. `rowOf` gives a row and whether its number is the text
    // exactly, or nothing for a row the list leaves out.
    template <typename Row>
    std::optional<Row> exactOrFirst(db::Database& db, const QString& sql, const QString& text,
                                    const std::function<std::optional<std::pair<Row, bool>>(sqlite3_stmt*)>& rowOf) const
    {
        const auto stmt = db.cached(sql);
        sqlite3_bind_int64(stmt.get(), 1, m_projectId);
        bindText(stmt.get(), 2, text.toUtf8());
        std::optional<Row> first;
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            std::optional<std::pair<Row, bool>> row = rowOf(stmt.get());
            if (!row)
                continue;
            if (row->second)
                return std::move(row->first);
            if (!first)
                first = std::move(row->first);
        }
        if (rc != SQLITE_DONE)
            db.fail(rc, sql);
        return first;
    }

    // The first row from `from` on, round to those before, whose cell
    // begins with `typed` without regard to case: through the rows in
    // their order.
    int walkStartingWith(int column, QStringView typed, int from) const
    {
        const int rows = count();
        for (int i = 0; i < rows; ++i) {
            const int row = (from + i) % rows;
            if (cell(row, column).startsWith(typed, Qt::CaseInsensitive))
                return row;
        }
        return -1;
    }

    std::weak_ptr<db::Database> m_database;
    qint64 m_projectId;

private:
    mutable std::optional<int> m_count;
    mutable std::vector<std::unique_ptr<Stretch>> m_stretches;
    mutable std::vector<std::pair<QString, std::array<int, 3>>> m_widths;
    mutable bool m_failed = false;
};

// Gathers the widths of the numbers and PlotIDs of the project's plots
// that `where` selects by one pass of the engine.
void gatherWidths(db::Database& db, ColumnWidths& gathered, qint64 projectId, const char* where)
{
    if (!db.note(kGatheringNote).toBool()) {
        const int rc = sqlite3_create_function_v2(db.handle(), "kalto_gather_list_widths", 2, SQLITE_UTF8, nullptr,
                                                  &addToWidths, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            db.fail(rc);
        db.setNote(kGatheringNote, true);
    }
    const QString sql =
        QStringLiteral("SELECT count(kalto_gather_list_widths(PlotNumber, PlotID)) FROM tblPlotData WHERE ProjectID = ?1 ") +
        QLatin1String(where);
    const auto stmt = db.prepare(sql);
    sqlite3_bind_int64(stmt.get(), 1, projectId);
    tGathering = &gathered;
    const int rc = sqlite3_step(stmt.get());
    tGathering = nullptr;
    if (rc != SQLITE_ROW)
        db.fail(rc, sql);
}

// The widest of names that are each an entry of a column, as a list holding
// them measures it.
int widestName(ui::CharacterWidths& widths, std::initializer_list<QByteArrayView> names)
{
    int widest = 0;
    for (const QByteArrayView name : names)
        widest = std::max({widest, widths.summedUtf8(name), widths.whole(QString::fromUtf8(name))});
    return widest;
}

class PlotsByNumberReader final : public StretchReader {
public:
    PlotsByNumberReader(const db::DatabasePtr& database, qint64 projectId)
        : StretchReader(database, projectId), m_longForm(PlotKindName(false).toUtf8()),
          m_groundInspection(PlotKindName(true).toUtf8())
    {
    }

    int find(const QString& text) const override
    {
        int found = -1;
        attempt([&](db::Database& db) {
            // Those of the number without regard to letter case stand
            // together: the first that is the text exactly, else the first.
            const QString sql = QLatin1String(kColumns) + QStringLiteral("AND PlotNumber = ?2") + QLatin1String(kOrder);
            const std::optional<Key> key =
                exactOrFirst<Key>(db, sql, text, [&](sqlite3_stmt* stmt) -> std::optional<std::pair<Key, bool>> {
                    Key key = keyOf(stmt);
                    const bool exact = key.number && QString::fromUtf8(*key.number) == text;
                    return std::pair{std::move(key), exact};
                });
            if (key)
                found = placeOf(db, *key);
        });
        return found;
    }

    int findStartingWith(int column, QStringView typed, int from) const override
    {
        if (count() == 0)
            return -1;
        if (typed.isEmpty())
            return from;
        if (column != 0 || !plainAscii(typed))
            return walkStartingWith(column, typed, from);
        // Numbers that begin so, without regard to the letters' case, stand
        // together in the list's order: the first of them, and how many.
        int found = -1;
        attempt([&](db::Database& db) {
            const QByteArray pattern = startPattern(typed);
            const QString firstSql =
                QLatin1String(kColumns) + QStringLiteral("AND PlotNumber LIKE ?2 ESCAPE '\\'") + QLatin1String(kOrder) + " LIMIT 1";
            std::optional<Key> first;
            {
                const auto stmt = db.cached(firstSql);
                sqlite3_bind_int64(stmt.get(), 1, m_projectId);
                bindText(stmt.get(), 2, pattern);
                const int rc = sqlite3_step(stmt.get());
                if (rc == SQLITE_ROW)
                    first = keyOf(stmt.get());
                else if (rc != SQLITE_DONE)
                    db.fail(rc, firstSql);
            }
            if (!first)
                return;
            const int matching =
                int(countOf(db, QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber LIKE ?2 ESCAPE '\\'"),
                            [&](sqlite3_stmt* stmt) { bindText(stmt, 2, pattern); }));
            const int start = placeOf(db, *first);
            // From the row on where it is one of them, else round to the first.
            found = from >= start && from < start + matching ? from : start;
        });
        return found;
    }

private:
    int countRows(db::Database& db) const override
    {
        return int(countOf(db, QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1")));
    }

    // After the last row of the nearest stretch read before that ends on a
    // row of a number and kind, the rows between passed over in the index;
    // else from the list's first row.
    void read(db::Database& db, int index, Stretch& into) const override
    {
        int before = -1;
        const Stretch* earlier = readBefore(index, [](const Key& key) { return key.ordered(); }, &before);
        const std::optional<Key> after = earlier ? std::optional<Key>(earlier->keys.back()) : std::nullopt;
        const int passed = earlier ? (index - before - 1) * kStretch : index * kStretch;
        const QString sql = QLatin1String(kColumns) + (after ? QLatin1String(kAfterKey) : QLatin1String()) +
                            QLatin1String(kOrder) + QStringLiteral(" LIMIT ?2 OFFSET ?3");
        const auto stmt = db.cached(sql);
        sqlite3_bind_int64(stmt.get(), 1, m_projectId);
        sqlite3_bind_int(stmt.get(), 2, kStretch);
        sqlite3_bind_int(stmt.get(), 3, passed);
        if (after)
            bindKey(stmt.get(), *after);
        into.cells.reserveRows(kStretch, 16);
        char id[24];
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            Key key = keyOf(stmt.get());
            const auto written = std::to_chars(id, id + sizeof id, key.id).ptr;
            const QByteArrayView form = !key.kind ? QByteArrayView() : *key.kind != 0 ? QByteArrayView(m_groundInspection)
                                                                                       : QByteArrayView(m_longForm);
            into.cells.addUtf8Row({key.number ? QByteArrayView(*key.number) : QByteArrayView(),
                                   QByteArrayView(id, written - id), form});
            into.keys.push_back(std::move(key));
        }
        if (rc != SQLITE_DONE)
            db.fail(rc, sql);
    }

    // The row's place in the list: how many rows come before it.
    int placeOf(db::Database& db, const Key& key) const
    {
        // Those of a lesser number (a Null number comes first), then those
        // of its number before it by kind and PlotID (a Null kind first).
        const QString sameNumber = key.number ? QStringLiteral("PlotNumber = ?2") : QStringLiteral("PlotNumber IS NULL");
        const QString sql =
            QStringLiteral("SELECT (SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1 AND ?2 IS NOT NULL AND "
                           "PlotNumber IS NULL) + (SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber < ?2) + "
                           "(SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1 AND %1 AND (Orlanti IS NULL AND ?3 IS NOT "
                           "NULL OR Orlanti < ?3 OR Orlanti IS ?3 AND PlotID < ?4))")
                .arg(sameNumber);
        return int(countOf(db, sql, [&](sqlite3_stmt* stmt) {
            if (key.number)
                bindText(stmt, 2, *key.number);
            if (key.kind)
                sqlite3_bind_int64(stmt, 3, *key.kind);
            sqlite3_bind_int64(stmt, 4, key.id);
        }));
    }

    // The numbers and PlotIDs gathered by one pass over the project's
    // plots; the forms' two names.
    std::array<int, 3> measured(const QFontMetrics& metrics) const override
    {
        ColumnWidths gathered(metrics);
        attempt([&](db::Database& db) { gatherWidths(db, gathered, m_projectId, ""); });
        return {gathered.numbers.width(gathered.widths), gathered.idWidth(),
                widestName(gathered.widths, {m_longForm, m_groundInspection})};
    }

    QByteArray m_longForm, m_groundInspection;
};

class KindPlotsByPlaceReader final : public StretchReader {
public:
    KindPlotsByPlaceReader(const db::DatabasePtr& database, qint64 projectId, bool groundInspection)
        : StretchReader(database, projectId), m_ground(groundInspection),
          m_kind(groundInspection ? QLatin1String(" AND Orlanti <> 0") : QLatin1String(" AND Orlanti = 0"))
    {
    }

    int find(const QString& text) const override
    {
        int found = -1;
        if (count() == 0)
            return found;
        attempt([&](db::Database& db) {
            // Those of the number without regard to letter case: the first
            // that is the text exactly, else the first.
            const QString sql = select() + QStringLiteral(" AND PlotNumber = ?2 ORDER BY PlotID");
            const std::optional<qint64> id =
                exactOrFirst<qint64>(db, sql, text, [&](sqlite3_stmt* stmt) -> std::optional<std::pair<qint64, bool>> {
                    const qint64 id = sqlite3_column_int64(stmt, 0);
                    if (leftOut(id))
                        return std::nullopt;
                    const bool exact = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                                         sqlite3_column_bytes(stmt, 1)) == text;
                    return std::pair{id, exact};
                });
            if (id)
                found = rowOfPlace(placeOf(db, *id));
        });
        return found;
    }

    int findStartingWith(int column, QStringView typed, int from) const override
    {
        if (count() == 0)
            return -1;
        if (typed.isEmpty())
            return from;
        const Stretch* s = stretchOf(from);
        if (column != 0 || !plainAscii(typed) || !s || size_t(from % kStretch) >= s->keys.size())
            return walkStartingWith(column, typed, from);
        // The first plot of the kind from the row's on whose number begins
        // so, round to those before it.
        const qint64 fromId = s->keys[size_t(from % kStretch)].id;
        int found = -1;
        attempt([&](db::Database& db) {
            const QByteArray pattern = startPattern(typed);
            for (const char* range : {" AND PlotID >= ?3", " AND PlotID < ?3"}) {
                qint64 after = std::numeric_limits<qint64>::min();
                for (;;) {
                    const QString sql = select() + QLatin1String(range) +
                                        QStringLiteral(" AND PlotID > ?4 AND PlotNumber LIKE ?2 ESCAPE '\\' ORDER BY PlotID LIMIT 1");
                    const auto stmt = db.cached(sql);
                    sqlite3_bind_int64(stmt.get(), 1, m_projectId);
                    bindText(stmt.get(), 2, pattern);
                    sqlite3_bind_int64(stmt.get(), 3, fromId);
                    sqlite3_bind_int64(stmt.get(), 4, after);
                    const int rc = sqlite3_step(stmt.get());
                    if (rc == SQLITE_DONE)
                        break;
                    if (rc != SQLITE_ROW)
                        db.fail(rc, sql);
                    after = sqlite3_column_int64(stmt.get(), 0);
                    if (!leftOut(after)) {
                        found = rowOfPlace(placeOf(db, after));
                        return;
                    }
                }
            }
        });
        return found;
    }

private:
    QString select() const
    {
        return QStringLiteral("SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = ?1") + m_kind;
    }

    int countRows(db::Database& db) const override
    {
        m_ofKind = int(countOf(db, QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1") + m_kind));
        // A number that begins with a character of ASCII that shows holds
        // something that can be typed: only the others (found through the
        // index on project and number, whatever their kind) are looked at.
        const QString leftSql = QStringLiteral(
            "SELECT PlotID, PlotNumber, Orlanti FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber < '!' UNION ALL "
            "SELECT PlotID, PlotNumber, Orlanti FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber >= char(127) UNION ALL "
            "SELECT PlotID, PlotNumber, Orlanti FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber IS NULL");
        const auto stmt = db.cached(leftSql);
        sqlite3_bind_int64(stmt.get(), 1, m_projectId);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            if (sqlite3_column_type(stmt.get(), 2) == SQLITE_NULL || (sqlite3_column_int64(stmt.get(), 2) != 0) != m_ground)
                continue;
            const auto* number = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
            if (!shownAscii(QByteArrayView(number, number ? sqlite3_column_bytes(stmt.get(), 1) : 0)) &&
                TypedKey(QString::fromUtf8(number, number ? sqlite3_column_bytes(stmt.get(), 1) : 0)).isEmpty())
                m_leftIds.push_back(sqlite3_column_int64(stmt.get(), 0));
        }
        if (rc != SQLITE_DONE)
            db.fail(rc, leftSql);
        std::sort(m_leftIds.begin(), m_leftIds.end());
        for (const qint64 id : m_leftIds)
            m_leftPlaces.push_back(placeOf(db, id));
        return m_ofKind - int(m_leftIds.size());
    }

    // From the row's place on, after the last row of the nearest stretch read
    // before, the places between passed over in the index.
    void read(db::Database& db, int index, Stretch& into) const override
    {
        int before = -1;
        const Stretch* earlier = readBefore(index, [](const Key&) { return true; }, &before);
        const int place = placeOfRow(index * kStretch);
        const int afterPlace = earlier ? placeOfRow(before * kStretch + kStretch - 1) : 0;
        const QString sql = select() + (earlier ? QStringLiteral(" AND PlotID > ?4") : QString()) +
                            QStringLiteral(" ORDER BY PlotID LIMIT ?2 OFFSET ?3");
        const auto stmt = db.cached(sql);
        sqlite3_bind_int64(stmt.get(), 1, m_projectId);
        sqlite3_bind_int(stmt.get(), 2, kStretch + int(m_leftIds.size()));
        sqlite3_bind_int(stmt.get(), 3, place - afterPlace - 1);
        if (earlier)
            sqlite3_bind_int64(stmt.get(), 4, earlier->keys.back().id);
        into.cells.reserveRows(kStretch, 24);
        const QByteArray ofKind = " of " + QByteArray::number(m_ofKind);
        QByteArray shownPlace;
        char id[24];
        int rc;
        for (int at = place; into.keys.size() < size_t(kStretch) && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW; ++at) {
            Key key;
            key.id = sqlite3_column_int64(stmt.get(), 0);
            if (leftOut(key.id))
                continue;
            key.number = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)),
                                    sqlite3_column_bytes(stmt.get(), 1));
            shownPlace = "Plot " + QByteArray::number(at) + ofKind;
            into.cells.addUtf8Row({QByteArrayView(*key.number), QByteArrayView(shownPlace),
                                   QByteArrayView(id, std::to_chars(id, id + sizeof id, key.id).ptr - id)});
            into.keys.push_back(std::move(key));
        }
        if (into.keys.size() < size_t(kStretch) && rc != SQLITE_DONE)
            db.fail(rc, sql);
    }

    // The plot's place among those of its kind, from 1.
    int placeOf(db::Database& db, qint64 id) const
    {
        return int(countOf(db, QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1") + m_kind + QStringLiteral(" AND PlotID <= ?2"),
                           [&](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 2, id); }));
    }

    bool leftOut(qint64 id) const { return std::binary_search(m_leftIds.begin(), m_leftIds.end(), id); }

    // The place of the list's row, and the row of a place kept.
    int placeOfRow(int row) const
    {
        int place = row + 1;
        for (const int left : m_leftPlaces)
            if (left <= place)
                ++place;
        return place;
    }
    int rowOfPlace(int place) const
    {
        return place - 1 - int(std::count_if(m_leftPlaces.begin(), m_leftPlaces.end(), [&](int left) { return left < place; }));
    }

    // The numbers gathered by one pass over the kind's plots; the places
    // summed by their characters, each place of the kind kept.
    std::array<int, 3> measured(const QFontMetrics& metrics) const override
    {
        ColumnWidths gathered(metrics);
        gathered.skipped = &m_leftIds;
        attempt([&](db::Database& db) { gatherWidths(db, gathered, m_projectId, m_kind.toLatin1().constData()); });
        Widest places;
        const QByteArray ofKind = " of " + QByteArray::number(m_ofKind);
        const int fixed = gathered.widths.summedUtf8("Plot ") + gathered.widths.summedUtf8(ofKind);
        char digits[24];
        for (int place = 1; place <= m_ofKind; ++place) {
            if (std::binary_search(m_leftPlaces.begin(), m_leftPlaces.end(), place))
                continue;
            const QByteArrayView number(digits, std::to_chars(digits, digits + sizeof digits, place).ptr - digits);
            const int sum = fixed + gathered.widths.summedUtf8(number);
            if (places.takes(sum))
                places.add(sum, "Plot " + number.toByteArray() + ofKind);
        }
        return {gathered.numbers.width(gathered.widths), places.width(gathered.widths), gathered.idWidth()};
    }

    bool m_ground;
    QString m_kind;
    mutable int m_ofKind = 0;
    mutable std::vector<qint64> m_leftIds;  // in order
    mutable std::vector<int> m_leftPlaces;  // in order
};

}  // namespace

std::shared_ptr<const ui::ListReader> PlotsByNumber(const db::DatabasePtr& database, qint64 projectId)
{
    return std::make_shared<PlotsByNumberReader>(database, projectId);
}

}  // namespace kalto

namespace kalto {

std::shared_ptr<const ui::ListReader> KindPlotsByPlace(const db::DatabasePtr& database, qint64 projectId,
                                                       bool groundInspection)
{
    return std::make_shared<KindPlotsByPlaceReader>(database, projectId, groundInspection);
}

}  // namespace kalto
