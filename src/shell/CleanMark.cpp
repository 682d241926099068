#include "shell/CleanMark.h"

#include "shell/PlotKeys.h"
#include "shell/UserDatabase.h"

namespace kalto {

using db::Database;
using db::DbError;

namespace {

const QString kAsLeftNote = QStringLiteral("mark.asLeft");
const QString kOpeningWholeNote = QStringLiteral("mark.openingWhole");
const QString kDataVersionNote = QStringLiteral("mark.dataVersion");

// Within a transaction, which this makes read the file: the counter and the
// row are of one moment.
bool markHolds(Database& db)
{
    const std::optional<quint32> counter = db.fileChangeCounter();
    if (!counter)
        return false;
    const std::vector<db::Row> rows =
        db.query(QStringLiteral("SELECT ChangeCount, KeyRule, LayoutCheck FROM main.UsysCleanMark"));
    if (rows.size() != 1)
        return false;
    const db::Row& mark = rows.front();
    return !mark[0].isNull() && quint32(mark[0].toLongLong()) == *counter && mark[1].toInt() == kKeyRuleVersion &&
           mark[2].toInt() == kLayoutCheckVersion;
}

// Lists in UsysKeptKeys, in place of what it held, the rows whose keys are
// stored otherwise, each with its key as stored; not those whose keys the
// program has since stored clean or removed.
void listRows(Database& db, const RowsOfKeysStoredOtherwise& rows)
{
    db.execute(QStringLiteral("DELETE FROM main.UsysKeptKeys"));
    const struct {
        const char* column;
        const char* table;
        const QList<qint64>& rows;
    } kept[] = {{"PlotNumber", "tblPlotData", rows.plots}, {"ProjectName", "tblProjectManager", rows.projects}};
    for (const auto& k : kept) {
        const QString column = QLatin1String(k.column);
        const QString insert = QStringLiteral("INSERT INTO main.UsysKeptKeys (KeyColumn, KeyRow, Stored) SELECT ?1, t.rowid, "
                                              "t.%2 FROM main.%1 AS t WHERE t.rowid = ?2 AND t.%2 <> %3")
                                   .arg(QLatin1String(k.table), column, RowKeySql(db, QStringLiteral("t.") + column));
        for (const qint64 row : k.rows)
            db.execute(insert, {column, row});
    }
}

// The keys UsysKeptKeys lists, of one key column.
std::vector<KeyKeptAsStored> listedKeys(Database& db, const QString& column)
{
    std::vector<KeyKeptAsStored> keys;
    db.forEachRow(QStringLiteral("SELECT KeyRow, Stored FROM main.UsysKeptKeys WHERE KeyColumn = ?"), {column},
                  [&](const db::Row& row) { keys.push_back({row[0].toLongLong(), row[1].toString()}); });
    return keys;
}

}  // namespace

bool ReadCleanMark(Database& db) noexcept
{
    db.setNote(kAsLeftNote, false);
    db.setNote(kOpeningWholeNote, QVariant());
    try {
        db::Transaction tx(db);
        if (!markHolds(db))
            return false;
        KeepListedKeys(db, listedKeys(db, QStringLiteral("PlotNumber")), listedKeys(db, QStringLiteral("ProjectName")));
        NoteOtherWritesSeen(db);
        tx.commit();
        db.setNote(kAsLeftNote, true);
        db.setNote(kOpeningWholeNote, true);
        return true;
    } catch (const DbError&) {
        // Checked in full, as a file without a mark is.
        NoteStoredKeys(db, false);
        return false;
    }
}

bool OpenedAsLeft(const Database& db) { return db.note(kAsLeftNote).toBool(); }

void NoteOpeningWhole(Database& db, bool whole) { db.setNote(kOpeningWholeNote, whole); }

void NoteOtherWritesSeen(Database& db)
{
    db.setNote(kDataVersionNote, db.scalar(QStringLiteral("PRAGMA main.data_version")));
}

void KeepCleanMarked(Database& db) noexcept
{
    try {
        if (!db.isOpen() || db.isReadOnly() || db.transactionDepth() > 0)
            return;
        const QVariant seen = db.note(kDataVersionNote);
        if (!seen.isValid() || !db.note(kOpeningWholeNote).toBool())
            return;
        const std::optional<RowsOfKeysStoredOtherwise> kept = KeptRowsStoredOtherwise(db);
        if (!kept)
            return;
        db::Transaction tx(db);
        // Nothing written since the mark: it holds as it is.
        if (markHolds(db))
            return;
        // Another connection wrote meanwhile: what it stored is read at the
        // next opening.
        if (db.scalar(QStringLiteral("PRAGMA main.data_version")) != seen)
            return;
        // The read lock held since the transaction read the file keeps every
        // other writer from committing: the counter read now is the one this
        // write raises by one.
        const std::optional<quint32> counter = db.fileChangeCounter();
        if (!counter)
            return;
        listRows(db, *kept);
        db.execute(QStringLiteral("DELETE FROM main.UsysCleanMark"));
        db.execute(QStringLiteral("INSERT INTO main.UsysCleanMark (ChangeCount, KeyRule, LayoutCheck) VALUES (?, ?, ?)"),
                   {qint32(*counter + 1), kKeyRuleVersion, kLayoutCheckVersion});
        tx.commit();
    } catch (const DbError&) {
        // Checked in full at the next opening.
    }
}

}  // namespace kalto
