#include "shell/CleanMark.h"

#include "platform/db/LockWait.h"
#include "platform/files/UserFiles.h"

#include "shell/PlotKeys.h"
#include "shell/UserDatabase.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace kalto {

using db::Database;
using db::DbError;

namespace {

const QString kAsLeftNote = QStringLiteral("mark.asLeft");
const QString kOpeningWholeNote = QStringLiteral("mark.openingWhole");
const QString kDataVersionNote = QStringLiteral("mark.dataVersion");
// A write-ahead log's own header; a log no longer holds no change.
constexpr qint64 kLogHeaderBytes = 32;

// Whether the connection reads the file through a write-ahead log: its
// header says so, or a log lay beside it when the transaction began to read
// (the engine then reads through it whatever the header says). Within a
// transaction that has read the file.
bool throughWriteAheadLog(Database& db)
{
    return db.scalar(QStringLiteral("PRAGMA main.journal_mode")).toString().compare(u"wal", Qt::CaseInsensitive) == 0;
}

// Whether a log holding a change lies beside the file.
bool changesInALog(const Database& db)
{
    return QFileInfo(db.path() + QStringLiteral("-wal")).size() > kLogHeaderBytes;
}

// Takes every change a log beside the file holds into the file and empties
// the log; false where another connection reads or writes through it now.
bool emptyLog(Database& db)
{
    // Never waited for: a file another program reads now is left unmarked.
    const db::LockWaitLimit noWait(0);
    const std::vector<db::Row> done = db.query(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"));
    return done.size() == 1 && done.front()[0].toInt() == 0 && !changesInALog(db);
}

// Whether the file is as long as its header says: a whole number of pages,
// and as many as the header counts where the engine wrote that count with
// its last change (every engine since 3.7 does; a sealed file counts none).
// A file another writer than the engine grew or cut short (a copy broken
// off, bytes added or lost on a share) moves no counter: it is checked whole.
bool sizeFitsHeader(const Database::HeaderWords& header)
{
    if (header.pageSize < 512 || header.fileBytes <= 0 || header.fileBytes % header.pageSize != 0)
        return false;
    if (header.pages != 0 && header.pagesWrittenAt == header.changeCounter)
        return qint64(header.pages) * header.pageSize == header.fileBytes;
    return true;
}

// The change counter that tells whether any program wrote the file since
// its mark, within a transaction that has read it; nullopt where none does.
// A file in rollback-journal mode: the counter of its header, which the
// engine raises with every commit. A file in write-ahead mode: the engine
// raises it only with a commit that writes the header, so it tells only of
// a file that was sealed as it was marked (Database::sealWriteAheadFile),
// its header's count of pages cleared, which every program's next write
// writes again, and with no change in a log beside it since (no log's copy
// of the header to tell of; the program leaves none). Read within the
// transaction, a log empty now held nothing the transaction reads.
std::optional<quint32> counterOfWrites(Database& db)
{
    const std::optional<Database::HeaderWords> header = db.fileHeaderWords();
    if (!header || !sizeFitsHeader(*header))
        return std::nullopt;
    // A connection that may not write a sealed file reads it as it lies,
    // without a log (it could not make the log's index): it tells as much
    // as one that reads through the log, while no log beside it holds a change.
    if (!throughWriteAheadLog(db) && !(db.isReadOnly() && header->writeAhead))
        return header->writeAhead ? std::nullopt : db.fileChangeCounter();
    if (!header->writeAhead || header->pages != 0 || changesInALog(db))
        return std::nullopt;
    return header->changeCounter;
}

// Within a transaction, which this makes read the file: the counter, the
// schema cookie and the row are of one moment. The row is the program's
// mark only where every value of it is a whole number and says so.
bool markHolds(Database& db)
{
    const std::vector<db::Row> rows = db.query(
        QStringLiteral("SELECT ChangeCount, KeyRule, LayoutCheck, SchemaCookie, typeof(ChangeCount) = 'integer' AND "
                       "typeof(KeyRule) = 'integer' AND typeof(LayoutCheck) = 'integer' AND typeof(SchemaCookie) = "
                       "'integer' FROM main.UsysCleanMark LIMIT 2"));
    if (rows.size() != 1)
        return false;
    const qint64 cookie = db.scalar(QStringLiteral("PRAGMA main.schema_version")).toLongLong();
    const std::optional<quint32> counter = counterOfWrites(db);
    if (!counter)
        return false;
    const db::Row& mark = rows.front();
    return mark[4].toBool() && quint32(mark[0].toLongLong()) == *counter && mark[1].toLongLong() == kKeyRuleVersion &&
           mark[2].toLongLong() == kLayoutCheckVersion && mark[3].toLongLong() == cookie;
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

// The keys UsysKeptKeys lists, by key column, read in one pass: a file
// may keep thousands of twins, and this is read at every opening.
struct ListedKeys {
    std::vector<KeyKeptAsStored> plotNumbers, projectNames;
};

ListedKeys listedKeys(Database& db)
{
    static const QString sql = QStringLiteral("SELECT KeyColumn, KeyRow, Stored FROM main.UsysKeptKeys");
    ListedKeys keys;
    const Database::CachedStatement stmt = db.cached(sql);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        const QLatin1StringView name(column ? column : "");
        std::vector<KeyKeptAsStored>* list = name.compare(QLatin1String("PlotNumber"), Qt::CaseInsensitive) == 0
                                                 ? &keys.plotNumbers
                                             : name.compare(QLatin1String("ProjectName"), Qt::CaseInsensitive) == 0
                                                 ? &keys.projectNames
                                                 : nullptr;
        if (!list)
            continue;
        // A key stored as a number is kept as the text the engine compares.
        list->push_back({sqlite3_column_int64(stmt.get(), 1),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 2)),
                                           sqlite3_column_bytes(stmt.get(), 2))});
    }
    if (rc != SQLITE_DONE)
        db.fail(rc, sql);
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
        const ListedKeys listed = listedKeys(db);
        KeepListedKeys(db, listed.plotNumbers, listed.projectNames);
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
        // A file its owner marked read-only since it was opened gets no
        // mark: the connection could still write it, but must not.
        if (!db.isOpen() || db.isReadOnly() || db.transactionDepth() > 0 || !files::WritableHere(db.path()))
            return;
        // A file in write-ahead mode is left with every change taken into
        // it: nothing of this program's stays in a log (to be taken for
        // another program's at the next opening), and its own header is the
        // engine's.
        const bool logEmptied = !throughWriteAheadLog(db) || !changesInALog(db) || emptyLog(db);
        const QVariant seen = db.note(kDataVersionNote);
        if (!logEmptied || !seen.isValid() || !db.note(kOpeningWholeNote).toBool())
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
        const bool writeAhead = throughWriteAheadLog(db);
        // In write-ahead mode the header read is the engine's only where no
        // log holds a change (it was emptied before this transaction).
        const std::optional<Database::HeaderWords> header = db.fileHeaderWords();
        if (!header || header->writeAhead != writeAhead || (writeAhead && changesInALog(db)))
            return;
        const quint32 counter = header->changeCounter;
        const QVariant cookie = db.scalar(QStringLiteral("PRAGMA main.schema_version"));
        listRows(db, *kept);
        db.execute(QStringLiteral("DELETE FROM main.UsysCleanMark"));
        db.execute(QStringLiteral("INSERT INTO main.UsysCleanMark (ChangeCount, KeyRule, LayoutCheck, SchemaCookie) "
                                  "VALUES (?, ?, ?, ?)"),
                   {qint32(counter + 1), kKeyRuleVersion, kLayoutCheckVersion, cookie.toLongLong()});
        // A commit through a log raises the counter only with the header
        // written: it is, with the value it holds.
        if (writeAhead)
            db.execute(QStringLiteral("PRAGMA main.application_id = %1")
                           .arg(db.scalar(QStringLiteral("PRAGMA main.application_id")).toLongLong()));
        tx.commit();
        // The mark of a file in write-ahead mode holds once it is sealed;
        // unsealed (another connection has the file open), it never holds.
        if (writeAhead)
            db.sealWriteAheadFile(counter + 1);
    } catch (const DbError&) {
        // Checked in full at the next opening.
    }
}

}  // namespace kalto
