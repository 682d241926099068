/*
 * Builds SQL around two functions it registers on the database connection, and keeps the counts
 * they make while copy statements run. The SQL text carries only an index into a shared vector of
 * columns or tables, and the functions reach those vectors through the context pointer SQLite
 * hands back. So entries are appended and never moved or removed, and the text must run on the
 * same connection while its tally lives. Losses found outside the SQL are added to the same
 * per-table counts by the note calls. The report then words everything in the order the tables
 * were first met.
 */
#include "exchange/projects/ImportTally.h"

#include <QVariant>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>
#include <sqlite3.h>

namespace kalto::exchange {

using db::Database;
using db::DbError;

namespace {

const char* const kValueFunction = "kalto_import_value";
const char* const kRowFunction = "kalto_import_row";
// How many places of emptied values a column's line names.
constexpr qsizetype kPlacesNamed = 3;

// Text and blobs are copied into the variant, because SQLite's own buffers last only for the
// function call.
QVariant variantOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

// SQLITE_TRANSIENT makes SQLite take its own copy of text and blobs at once; the byte arrays here
// are gone when the function returns. A type without a case of its own goes back as its text.
void resultOf(sqlite3_context* ctx, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: sqlite3_result_int64(ctx, value.toLongLong()); return;
    case QMetaType::Double: sqlite3_result_double(ctx, value.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_result_blob64(ctx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_result_text64(ctx, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

// Counts each byte that does not continue a UTF-8 sequence (10xxxxxx), so "é", stored as C3 A9, is
// one character.
qint64 utf8Characters(const unsigned char* text, int bytes)
{
    qint64 n = 0;
    for (int i = 0; i < bytes; ++i)
        if ((text[i] & 0xC0) != 0x80) ++n;
    return n;
}

// Whether a value already is what its column stores, so that the common
// case costs no conversion.
bool fitsAsItIs(const db::FieldInfo& field, sqlite3_value* v)
{
    const int kind = sqlite3_value_type(v);
    switch (field.type) {
    case db::dbText: {
        if (kind != SQLITE_TEXT) return false;
        const int bytes = sqlite3_value_bytes(v);
        // A text never has more characters than bytes, so a short byte count settles it without
        // counting. With size 5, "Höhen" has 6 bytes but 5 characters and still fits.
        return bytes <= field.size || utf8Characters(sqlite3_value_text(v), bytes) <= field.size;
    }
    case db::dbMemo: return kind == SQLITE_TEXT;
    case db::dbLongBinary: return true;
    case db::dbBoolean: {
        if (kind != SQLITE_INTEGER) return false;
        const sqlite3_int64 n = sqlite3_value_int64(v);
        // True is stored as -1 here, so a 1 from the file takes the slower way through the
        // conversion.
        return n == 0 || n == -1;
    }
    case db::dbByte: return kind == SQLITE_INTEGER && sqlite3_value_int64(v) >= 0 && sqlite3_value_int64(v) <= 255;
    case db::dbInteger:
        return kind == SQLITE_INTEGER && sqlite3_value_int64(v) >= -32768 && sqlite3_value_int64(v) <= 32767;
    case db::dbLong:
        return kind == SQLITE_INTEGER && sqlite3_value_int64(v) >= INT32_MIN && sqlite3_value_int64(v) <= INT32_MAX;
    case db::dbSingle: return kind == SQLITE_INTEGER || (kind == SQLITE_FLOAT && std::fabs(sqlite3_value_double(v)) <= FLT_MAX);
    case db::dbCurrency:
    case db::dbDouble: return kind == SQLITE_INTEGER || kind == SQLITE_FLOAT;
    // Types not listed go through the conversion every time.
    default: return false;
    }
}

// Arguments are the slot, the value and, in the longer forms, the plot number, the project name
// and the PlotID. Exactly one result is set on each path: the value untouched, the converted
// value, or Null.
void importValue(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_value* value = argv[1];
    auto* tally = static_cast<ImportTally*>(sqlite3_user_data(ctx));
    const int slot = sqlite3_value_int(argv[0]);
    // Null passes uncounted, since nothing is lost by it. The missing tally is the state the
    // destructor leaves behind, and the range test keeps a slot number in the SQL from reaching
    // past the vector.
    if (!tally || slot < 0 || size_t(slot) >= tally->columnSlots.size() || sqlite3_value_type(value) == SQLITE_NULL ||
        fitsAsItIs(tally->columnSlots[size_t(slot)].field, value)) {
        sqlite3_result_value(ctx, value);
        return;
    }
    ImportTally::Slot& s = tally->columnSlots[size_t(slot)];
    try {
        // A value that does not convert is reported by a DbError, which must be caught here: it
        // may not travel through SQLite's C code, and the row should still be copied with Null in
        // this column.
        resultOf(ctx, db::coerceForField(s.field.name, s.field.declared(), variantOf(value)));
    } catch (const DbError&) {
        // Counted twice on purpose: the table's figure makes its heading in the report, the slot's
        // figure the column's line.
        ++tally->tables[size_t(s.table)].emptied;
        ++s.emptied;
        if (argc > 3 && qsizetype(s.places.size()) < kPlacesNamed) {
            // Kept only here, for the few values named; worded in the report.
            const qint64 plotId = argc > 4 ? sqlite3_value_int64(argv[4]) : 0;
            // With a plot number or a nonzero PlotID the place is a plot; with neither, the report
            // names the project alone.
            const ImportTally::Place place{sqlite3_value_type(argv[2]) != SQLITE_NULL || plotId != 0,
                                           variantOf(argv[2]).toString(), variantOf(argv[3]).toString(), plotId};
            // A place already held is not added again, so a slot's emptied count can be higher
            // than its number of places.
            if (std::find(s.places.begin(), s.places.end(), place) == s.places.end()) s.places.push_back(place);
        }
        sqlite3_result_null(ctx);
    }
}

// Counts at the moment SQLite evaluates the expression, before the row is written, so a row
// refused afterwards is still in the count.
void importRow(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* tally = static_cast<ImportTally*>(sqlite3_user_data(ctx));
    const int table = sqlite3_value_int(argv[0]);
    if (tally && table >= 0 && size_t(table) < tally->tables.size()) ++tally->tables[size_t(table)].selected;
    sqlite3_result_value(ctx, argv[1]);
}

}  // namespace

QString CountOf(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

ImportTally::ImportTally(Database& db) : m_db(db) { install(this); }

ImportTally::~ImportTally()
{
    // Left installed without a tally they pass every value through.
    try {
        // Registering again with a null context replaces the pointer to this object, which later
        // statements on the connection would otherwise follow after it is gone. An error is
        // swallowed because a destructor must not throw.
        install(nullptr);
    } catch (const DbError&) {
    }
}

// SQLite tells functions apart by name and argument count, so each form of the value function
// needs its own registration.
void ImportTally::install(void* context)
{
    // Not deterministic: each call counts.
    for (const auto& [name, function, arguments] : {std::tuple{kValueFunction, &importValue, 2},
                                                    std::tuple{kValueFunction, &importValue, 4},
                                                    std::tuple{kValueFunction, &importValue, 5},
                                                    std::tuple{kRowFunction, &importRow, 2}}) {
        const int rc = sqlite3_create_function_v2(m_db.handle(), name, arguments, SQLITE_UTF8, context, function,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) m_db.fail(rc);
    }
}

// Finds the table whatever its case, or appends it. Appending may move the vector's contents, so
// take references to its elements only after this call.
int ImportTally::tableIndex(const QString& table)
{
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].table.compare(table, Qt::CaseInsensitive) == 0) return int(i);
    tables.push_back({table});
    return int(tables.size() - 1);
}

QString ImportTally::fitted(const QString& table, const db::FieldInfo& column, const QString& value, const QString& plot,
                           const QString& project, const QString& plotId)
{
    // One slot per table and column, whatever the case, so several statements filling the same
    // column share its count and its places.
    const QString key = table.toLower() + QLatin1Char('\n') + column.name.toLower();
    auto it = m_slotOf.find(key);
    if (it == m_slotOf.end()) {
        columnSlots.push_back({tableIndex(table), column, 0, {}});
        it = m_slotOf.emplace(key, int(columnSlots.size() - 1)).first;
    }
    // A plot without a project is ignored. The SQL pieces are put in by one arg call with several
    // strings, so a "%1" inside one of them is not taken for a placeholder. Slot 3 with all places
    // gives kalto_import_value(3, value, plot, project, plotId).
    if (!project.isEmpty())
        return QStringLiteral("%1(%2, %3, %4, %5%6)")
            .arg(QLatin1String(kValueFunction))
            .arg(it->second)
            .arg(value, plot.isEmpty() ? QStringLiteral("NULL") : plot, project,
                 plotId.isEmpty() ? QString() : QStringLiteral(", ") + plotId);
    return QStringLiteral("%1(%2, %3)").arg(QLatin1String(kValueFunction)).arg(it->second).arg(value);
}

QString ImportTally::counted(const QString& table, const QString& value)
{
    return QStringLiteral("%1(%2, %3)").arg(QLatin1String(kRowFunction)).arg(tableIndex(table)).arg(value);
}

// Looks the table up without adding it, so asking does not change the report's order. The count
// only grows: for a second copy into the same table, the caller needs the difference from before.
qint64 ImportTally::selected(const QString& table) const
{
    for (const Counts& c : tables)
        if (c.table.compare(table, Qt::CaseInsensitive) == 0) return c.selected;
    return 0;
}

// 10 rows selected and 8 written add 2. More written than selected adds nothing, rather than
// lowering what earlier copies left out.
void ImportTally::noteCopied(const QString& table, qint64 selectedRows, qint64 written)
{
    tables[size_t(tableIndex(table))].leftOut += std::max<qint64>(0, selectedRows - written);
}

void ImportTally::noteMissing(const QString& table) { tables[size_t(tableIndex(table))].missing = true; }

void ImportTally::noteEmptied(const QString& table, int values)
{
    if (values > 0) tables[size_t(tableIndex(table))].emptied += values;
}

// The values also join the table's emptied count, so its heading and valuesLeftEmpty include them.
// A repeated note for the same column and source adds to its existing line.
void ImportTally::noteColumnLacked(const QString& table, const QString& column, const QString& sourceTable,
                                   const QString& sourceColumn, qint64 values)
{
    if (values <= 0) return;
    Counts& counts = tables[size_t(tableIndex(table))];
    counts.emptied += values;
    for (Lacked& l : counts.lacked)
        if (l.column == column && l.sourceTable == sourceTable && l.sourceColumn == sourceColumn) {
            l.values += values;
            return;
        }
    counts.lacked.push_back({column, sourceTable, sourceColumn, values});
}

void ImportTally::noteLeftOut(const QString& table, qint64 rows, const QStringList& places, qint64 unnamed)
{
    if (rows <= 0) return;
    Counts& counts = tables[size_t(tableIndex(table))];
    counts.leftOut += rows;
    counts.leftOutPlaces << places;
    counts.unnamed += unnamed;
}

// The room is shared by all tables: with 9,998 lines held, 2 are left. noteLeftOut does not
// enforce it, so callers ask here first and pass the remainder as unnamed.
qsizetype ImportTally::placesRoom() const
{
    qsizetype named = 0;
    for (const Counts& c : tables) named += c.leftOutPlaces.size();
    return std::max<qsizetype>(0, kPlacesListed - named);
}

// First gathers the distinct row keys, then asks once and overwrites each key with its PlotID.
// Afterwards the places hold PlotIDs, so a second call for the same table would hand those to
// plotsOf as row keys.
void ImportTally::placeRowsOnPlots(const QString& table,
                                   const std::function<QHash<qint64, qint64>(const QList<qint64>&)>& plotsOf)
{
    const int index = tableIndex(table);
    QList<qint64> rows;
    for (const Slot& s : columnSlots)
        if (s.table == index)
            for (const Place& p : s.places)
                if (p.plot && p.plotId != 0 && !rows.contains(p.plotId)) rows << p.plotId;
    if (rows.isEmpty()) return;
    const QHash<qint64, qint64> plots = plotsOf(rows);
    // A row without a plot gets 0, and the report then falls back to the number and project as the
    // row spelled them.
    for (Slot& s : columnSlots)
        if (s.table == index)
            for (Place& p : s.places)
                if (p.plot && p.plotId != 0) p.plotId = plots.value(p.plotId);
}

void ImportTally::noteTablesNamed(const QString& table, int count) { m_tablesNamed[table.toLower()] = count; }

void ImportTally::noteRemark(const QString& remark)
{
    if (!remarks.contains(remark)) remarks << remark;
}

// Remarks do not count as losses, so a tally holding only remarks is clean.
bool ImportTally::clean() const
{
    return std::all_of(tables.begin(), tables.end(),
                       [](const Counts& c) { return !c.missing && c.leftOut == 0 && c.emptied == 0; });
}

qint64 ImportTally::rowsLeftOut() const
{
    qint64 rows = 0;
    for (const Counts& c : tables) rows += c.leftOut;
    return rows;
}

qint64 ImportTally::valuesLeftEmpty() const
{
    qint64 values = 0;
    for (const Counts& c : tables) values += c.emptied;
    return values;
}

QStringList ImportTally::report() const
{
    QStringList lines;
    for (const Counts& c : tables) {
        QStringList parts;
        if (c.missing) parts << QStringLiteral("not found in the file, nothing copied");
        if (c.leftOut > 0) parts << CountOf(c.leftOut, "row left out", "rows left out");
        if (c.emptied > 0) parts << CountOf(c.emptied, "value left empty", "values left empty");
        if (parts.isEmpty()) continue;
        lines << c.table + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        lines << c.leftOutPlaces;
        // The loop variable refers into the vector itself, so its distance from the start is the
        // index the slots store.
        const int table = int(&c - tables.data());
        for (const Slot& s : columnSlots) {
            if (s.table != table || s.emptied == 0) continue;
            QString line = QStringLiteral("    %1: %2").arg(s.field.name).arg(s.emptied);
            QStringList places;
            for (const Place& p : s.places) {
                if (!p.plot) {
                    places << QStringLiteral("project \"%1\"").arg(p.project);
                    continue;
                }
                const QString named = plotNamed && p.plotId != 0 ? plotNamed(p.plotId) : QString();
                places << (named.isEmpty() ? QStringLiteral("plot \"%1\" of project \"%2\"").arg(p.number, p.project) : named);
            }
            // The dots appear only when the list of places is full and more values were emptied
            // than places named: 7 values with 3 places get them, 5 values in 2 places do not, as
            // those are repeats.
            if (!places.isEmpty())
                line += QStringLiteral(" (%1%2)").arg(places.join(QStringLiteral(", ")),
                                                      qsizetype(s.places.size()) >= kPlacesNamed && s.emptied > qint64(s.places.size()) ? QStringLiteral(", ...") : QString());
            lines << line;
        }
        for (const Lacked& l : c.lacked)
            lines << QStringLiteral("    %1: %2 (the file's table %3 has no column %4)")
                         .arg(l.column)
                         .arg(l.values)
                         .arg(l.sourceTable, l.sourceColumn);
    }
    // The places not named, by the heading of their table; a heading that
    // names tables of the file together counts each.
    qint64 unnamed = 0;
    qint64 tablesUnnamed = 0;
    QStringList where;
    for (const Counts& c : tables) {
        if (c.unnamed <= 0) continue;
        unnamed += c.unnamed;
        const auto named = m_tablesNamed.find(c.table.toLower());
        // A heading for which noteTablesNamed gave no number counts as one table.
        tablesUnnamed += named != m_tablesNamed.end() ? named->second : 1;
        where << QStringLiteral("%1 in %2").arg(c.unnamed).arg(c.table);
    }
    if (unnamed > 0)
        lines << QStringLiteral("    ... and %1 more in %2: %3")
                     .arg(unnamed)
                     .arg(CountOf(tablesUnnamed, "table", "tables"), where.join(QStringLiteral(", ")));
    // Remarks only follow losses: without any lines the report stays empty, even when remarks were
    // noted.
    if (!lines.isEmpty() && !remarks.isEmpty()) lines << QString() << remarks;
    return lines;
}

}  // namespace kalto::exchange
