#include "projects/PlotLists.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "projects/PlotChoices.h"

#include <QFont>
#include <QFontMetrics>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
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

bool plainAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The widest of a column's entries as a list holding them all measures it
// (ui::ListData::widestEntry): each entry summed by its characters' widths,
// the few largest sums kept to be measured whole.
class Widest {
public:
    void add(int sum, QByteArrayView entry)
    {
        constexpr size_t kMeasuredWhole = 32;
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

// The widths of the numbers and PlotIDs, gathered by one pass of the engine
// over the project's plots.
struct ColumnWidths {
    explicit ColumnWidths(const QFontMetrics& metrics) : widths(metrics) {}
    void add(QByteArrayView number, qint64 id)
    {
        numbers.add(widths.summedUtf8(number), number);
        char digits[24];
        const QByteArrayView shown(digits, std::to_chars(digits, digits + sizeof digits, id).ptr - digits);
        ids.add(widths.summedUtf8(shown), shown);
    }

    ui::CharacterWidths widths;
    Widest numbers, ids;
};

// The pass of the engine that gathers them: a function of the connection
// that adds each row it is called for to the widths being gathered on this
// thread.
thread_local ColumnWidths* tGathering = nullptr;

void gatherWidths(sqlite3_context* context, int, sqlite3_value** values)
{
    if (tGathering) {
        // A Null number shows as nothing.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        tGathering->add(QByteArrayView(text, text ? sqlite3_value_bytes(values[0]) : 0), sqlite3_value_int64(values[1]));
    }
    sqlite3_result_int(context, 1);
}

const QString kGatheringNote = QStringLiteral("plotLists.widthsFunction");

class PlotsByNumberReader final : public ui::ListReader {
public:
    PlotsByNumberReader(const db::DatabasePtr& database, qint64 projectId)
        : m_database(database), m_projectId(projectId), m_longForm(PlotKindName(false).toUtf8()),
          m_groundInspection(PlotKindName(true).toUtf8())
    {
    }

    int count() const override
    {
        if (!m_count) {
            m_count = 0;
            attempt([&](db::Database& db) {
                const QString sql = QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1");
                const auto stmt = db.cached(sql);
                sqlite3_bind_int64(stmt.get(), 1, m_projectId);
                const int rc = sqlite3_step(stmt.get());
                if (rc != SQLITE_ROW)
                    db.fail(rc, sql);
                m_count = int(sqlite3_column_int64(stmt.get(), 0));
            });
            m_stretches.resize(size_t((*m_count + kStretch - 1) / kStretch));
        }
        return *m_count;
    }

    QStringView cell(int row, int column) const override
    {
        const Stretch* s = stretchOf(row);
        return s ? s->cells.cellView(row % kStretch, column) : QStringView();
    }

    int find(const QString& text) const override
    {
        int found = -1;
        attempt([&](db::Database& db) {
            // Those of the number without regard to letter case stand
            // together: the first that is the text exactly, else the first.
            const QString sql = QLatin1String(kColumns) + QStringLiteral("AND PlotNumber = ?2") + QLatin1String(kOrder);
            const auto stmt = db.cached(sql);
            sqlite3_bind_int64(stmt.get(), 1, m_projectId);
            bindText(stmt.get(), 2, text.toUtf8());
            std::optional<Key> first, exact;
            int rc;
            while (!exact && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
                Key key = keyOf(stmt.get());
                if (key.number && QString::fromUtf8(*key.number) == text)
                    exact = key;
                else if (!first)
                    first = std::move(key);
            }
            if (!exact && rc != SQLITE_DONE)
                db.fail(rc, sql);
            if (exact || first)
                found = placeOf(db, exact ? *exact : *first);
        });
        return found;
    }

    int findStartingWith(int column, QStringView typed, int from) const override
    {
        const int rows = count();
        if (rows == 0)
            return -1;
        if (typed.isEmpty())
            return from;
        if (column != 0 || !plainAscii(typed)) {
            // Through the rows in their order, round to those before.
            for (int i = 0; i < rows; ++i) {
                const int row = (from + i) % rows;
                if (cell(row, column).startsWith(typed, Qt::CaseInsensitive))
                    return row;
            }
            return -1;
        }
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
            const QString countSql =
                QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?1 AND PlotNumber LIKE ?2 ESCAPE '\\'");
            const auto stmt = db.cached(countSql);
            sqlite3_bind_int64(stmt.get(), 1, m_projectId);
            bindText(stmt.get(), 2, pattern);
            const int rc = sqlite3_step(stmt.get());
            if (rc != SQLITE_ROW)
                db.fail(rc, countSql);
            const int start = placeOf(db, *first);
            const int matching = int(sqlite3_column_int64(stmt.get(), 0));
            // From the row on where it is one of them, else round to the first.
            found = from >= start && from < start + matching ? from : start;
        });
        return found;
    }

    int widestEntry(int column, const QFont& font) const override
    {
        const QString fontKey = font.key();
        auto known = std::find_if(m_widths.begin(), m_widths.end(), [&](const auto& w) { return w.first == fontKey; });
        if (known == m_widths.end()) {
            m_widths.emplace_back(fontKey, measured(font));
            known = m_widths.end() - 1;
        }
        return column >= 0 && column < int(known->second.size()) ? known->second[size_t(column)] : 0;
    }

private:
    struct Stretch {
        ui::ListData cells;
        std::vector<Key> keys;
    };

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
            read(int(index), *m_stretches[index]);
        }
        return m_stretches[index].get();
    }

    // The rows of stretch `index`: after the last row of the nearest stretch
    // read before it that ends on a row of a number and kind, the rows
    // between passed over in the index; else from the list's first row.
    void read(int index, Stretch& into) const
    {
        std::optional<Key> after;
        int passed = index * kStretch;
        for (int before = index - 1; before >= 0; --before) {
            const Stretch* s = m_stretches[size_t(before)].get();
            if (s && s->keys.size() == size_t(kStretch) && s->keys.back().ordered()) {
                after = s->keys.back();
                passed = (index - before - 1) * kStretch;
                break;
            }
        }
        attempt([&](db::Database& db) {
            const QString sql = QLatin1String(kColumns) + (after ? QLatin1String(kAfterKey) : QLatin1String()) +
                                QLatin1String(kOrder) + QStringLiteral(" LIMIT ?2 OFFSET ?3");
            const auto stmt = db.cached(sql);
            sqlite3_bind_int64(stmt.get(), 1, m_projectId);
            sqlite3_bind_int(stmt.get(), 2, kStretch);
            sqlite3_bind_int(stmt.get(), 3, passed);
            if (after)
                bindKey(stmt.get(), *after);
            into.cells.setColumnCount(3);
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
        });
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
        const auto stmt = db.cached(sql);
        sqlite3_bind_int64(stmt.get(), 1, m_projectId);
        if (key.number)
            bindText(stmt.get(), 2, *key.number);
        if (key.kind)
            sqlite3_bind_int64(stmt.get(), 3, *key.kind);
        sqlite3_bind_int64(stmt.get(), 4, key.id);
        const int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW)
            db.fail(rc, sql);
        return int(sqlite3_column_int64(stmt.get(), 0));
    }

    // The widths of the three columns in `font`: the numbers and PlotIDs
    // gathered by one pass over the project's plots; the forms' two names.
    std::array<int, 3> measured(const QFont& font) const
    {
        const QFontMetrics metrics(font);
        ColumnWidths gathered(metrics);
        attempt([&](db::Database& db) {
            if (!db.note(kGatheringNote).toBool()) {
                const int rc = sqlite3_create_function_v2(db.handle(), "kalto_gather_list_widths", 2, SQLITE_UTF8, nullptr,
                                                          &gatherWidths, nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK)
                    db.fail(rc);
                db.setNote(kGatheringNote, true);
            }
            const QString sql = QStringLiteral(
                "SELECT count(kalto_gather_list_widths(PlotNumber, PlotID)) FROM tblPlotData WHERE ProjectID = ?1");
            const auto stmt = db.prepare(sql);
            sqlite3_bind_int64(stmt.get(), 1, m_projectId);
            tGathering = &gathered;
            const int rc = sqlite3_step(stmt.get());
            tGathering = nullptr;
            if (rc != SQLITE_ROW)
                db.fail(rc, sql);
        });
        // Measured as any entry is: by its characters, and whole.
        ui::CharacterWidths forms(metrics);
        int formWidth = 0;
        for (const QByteArray& form : {m_longForm, m_groundInspection})
            formWidth = std::max({formWidth, forms.summedUtf8(form), forms.whole(QString::fromUtf8(form))});
        return {gathered.numbers.width(gathered.widths), gathered.ids.width(gathered.widths), formWidth};
    }

    std::weak_ptr<db::Database> m_database;
    qint64 m_projectId;
    QByteArray m_longForm, m_groundInspection;
    mutable std::optional<int> m_count;
    mutable std::vector<std::unique_ptr<Stretch>> m_stretches;
    mutable std::vector<std::pair<QString, std::array<int, 3>>> m_widths;
    mutable bool m_failed = false;
};

}  // namespace

std::shared_ptr<const ui::ListReader> PlotsByNumber(const db::DatabasePtr& database, qint64 projectId)
{
    return std::make_shared<PlotsByNumberReader>(database, projectId);
}

}  // namespace kalto
