// Journals and logs beside a database file. The engine plays any journal
// named after a file into it; only the file's own is played here. One that
// is not the file's is kept aside under a name that says so, the file left
// byte for byte as it was, and the user told in one sentence. A journal the
// engine would leave lying (its header still zeroed) goes.
#include "platform/db/Database.h"
#include "platform/db/JournalBeside.h"
#include "platform/db/LongWork.h"
#include "platform/db/UnfinishedChange.h"
#include "support/DbFailure.h"
#include "support/KilledWriter.h"
#include "support/LongWorkWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace kalto;
using namespace kalto::db;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A database of one project's plots, each with notes `notes` characters long,
// after `commits` further committed changes.
QString makePlots(const QString& path, const QString& project, int plots, int notes, int commits = 0)
{
    const DatabasePtr db = Database::open(path, true);
    db->execute(QStringLiteral("CREATE TABLE projects (id INTEGER PRIMARY KEY, name TEXT)"));
    db->execute(QStringLiteral("CREATE TABLE plots (id INTEGER PRIMARY KEY, project INTEGER, number TEXT, notes TEXT)"));
    db->execute(QStringLiteral("CREATE INDEX plots_number ON plots (number)"));
    db->execute(QStringLiteral("INSERT INTO projects (name) VALUES (?)"), {project});
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO plots (project, number, notes) SELECT 1, ? || i, printf('%.*c', ?, 'n') FROM n"),
                {plots, project, notes});
    for (int i = 1; i <= commits; ++i) db->execute(QStringLiteral("PRAGMA user_version = %1").arg(i));
    db->close();
    return path;
}

// The rows that matter, as text.
QStringList rowsOf(const QString& path)
{
    const DatabasePtr db = Database::open(path);
    QStringList rows;
    for (const Row& r : db->query(QStringLiteral("SELECT p.name, count(*), sum(length(notes)), min(number) FROM plots "
                                                 "JOIN projects p ON p.id = plots.project GROUP BY p.id")))
        rows << r[0].toString() + u'|' + r[1].toString() + u'|' + r[2].toString() + u'|' + r[3].toString();
    db->close();
    return rows;
}

// The program's own files left beside the databases of `dir`.
QStringList programFilesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("*kalto-undo*")}, QDir::Files | QDir::Hidden);
}

const QString kJournal = QStringLiteral("-journal");

// Takes the journal a killed writer left beside `from` and puts it beside `to`.
bool moveJournal(const QString& from, const QString& to)
{
    QFile::remove(to + kJournal);
    return QFile::rename(from + kJournal, to + kJournal);
}

}  // namespace

// Journals beside a file, each the file's own or another's: the file's own
// is played back silently; another's is kept aside, the file byte for byte
// as it was, in one sentence naming both; one the engine would leave lying
// goes, the file untouched.
TEST(JournalBeside, OnlyTheFilesOwnJournalIsPlayedIntoIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    // The files the journals are taken from, each left by a killed writer.
    const QString own = makePlots(path("own.mdb"), QStringLiteral("Own"), 300, 1000);
    const QString otherWithFirstPage = makePlots(path("other1.mdb"), QStringLiteral("Other"), 300, 1000);
    const QString otherWithout = makePlots(path("other2.mdb"), QStringLiteral("Other"), 900, 150);
    const QString otherAsChanged = makePlots(path("other3.mdb"), QStringLiteral("Other"), 900, 150);
    const QString mine = makePlots(path("mine.mdb"), QStringLiteral("Mine"), 300, 1000, 2);
    const QString older = path("older.mdb");
    ASSERT_TRUE(QFile::copy(mine, older));
    const QString emptied = path("new.mdb");
    ASSERT_TRUE(writeBytes(emptied, {}));
    // The same database, two changes on since the journal was left.
    DatabasePtr later = Database::open(mine);
    later->execute(QStringLiteral("UPDATE projects SET name = 'Mine, later'"));
    later->execute(QStringLiteral("UPDATE plots SET notes = 'later' WHERE id = 1"));
    later->close();
    later.reset();
    const QString withSchema = QStringLiteral("CREATE TABLE zz (x); UPDATE plots SET notes = upper(notes), number = 'X' || id;");
    if (!test::KilledInTheMiddleOfChanges({{own, QStringLiteral("UPDATE plots SET notes = 'half done', number = 'X' || id; "
                                                                 "DELETE FROM projects;")},
                                           {otherWithFirstPage, withSchema},
                                           {otherWithout, QStringLiteral("UPDATE plots SET notes = upper(notes);")},
                                           {otherAsChanged, withSchema},
                                           {older, withSchema},
                                           {emptied, QStringLiteral("CREATE TABLE t (x); WITH RECURSIVE n(i) AS (SELECT 1 "
                                                                    "UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT "
                                                                    "INTO t SELECT printf('%.1000c', 'e') FROM n;")}}))
        return;

    enum class Outcome { Played, KeptAside, Removed };
    struct Case {
        const char* what;
        std::function<QString()> file;  // beside which the journal now lies
        JournalState look;
        Outcome outcome;
        QStringList rows;  // after, when the file is not to stay byte for byte
    };
    // A database of mine with a journal put beside it by `put`.
    const auto mineWith = [&](const char* name, int plots, int notes, int commits, std::function<bool(const QString&)> put) {
        return [&, name, plots, notes, commits, put] {
            const QString file = makePlots(path(name), QStringLiteral("Mine"), plots, notes, commits);
            return put(file) ? file : QString();
        };
    };
    const auto journalOf = [](const QString& from) { return [from](const QString& to) { return moveJournal(from, to); }; };
    const auto journalBytes = [](const QByteArray& bytes) {
        return [bytes](const QString& to) { return writeBytes(to + kJournal, bytes); };
    };
    const Case cases[] = {
        {"the file's own journal after a kill", [&] { return own; }, JournalState::Hot, Outcome::Played,
         {QStringLiteral("Own|300|300000|Own1")}},
        {"another database's journal, its first page kept", mineWith("beside1.mdb", 300, 1000, 3, journalOf(otherWithFirstPage)),
         JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"another database's journal, as many changes on as the file",
         mineWith("beside6.mdb", 300, 1000, 0, journalOf(otherAsChanged)), JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"another database's journal without its first page", mineWith("beside2.mdb", 300, 1000, 0, journalOf(otherWithout)),
         JournalState::Hot, Outcome::KeptAside, {}},
        {"the journal of an older copy of the same database", [&] { return moveJournal(older, mine) ? mine : QString(); },
         JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"a journal begun on an empty file", mineWith("beside3.mdb", 30, 100, 0, journalOf(emptied)),
         JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"no journal at all",
         mineWith("beside4.mdb", 30, 100, 0, journalBytes(QByteArray("Notes of the 2004 season\n").repeated(40))),
         JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"a journal whose header is still zeroed",
         mineWith("beside5.mdb", 30, 100, 0, journalBytes(QByteArray(512, '\0') + QByteArray(4104, 'p'))),
         JournalState::Cold, Outcome::Removed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = c.file();
        ASSERT_FALSE(file.isEmpty());
        const QString journal = file + kJournal;
        const QByteArray fileBefore = bytesOf(file);
        const QByteArray journalBefore = bytesOf(journal);
        EXPECT_EQ(LookAtJournal(file), c.look);

        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        EXPECT_FALSE(QFileInfo::exists(journal)) << "no journal lies beside the file";
        switch (c.outcome) {
        case Outcome::Played:
            EXPECT_FALSE(failure) << failure->description().toStdString();
            EXPECT_EQ(rowsOf(file), c.rows);
            break;
        case Outcome::KeptAside: {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->number(), errJournalNotPlayed);
            EXPECT_EQ(failure->description().toStdString(),
                      QStringLiteral("The journal beside the database %1 does not fit it: %1 was left as it was, and the "
                                     "journal is kept as %2.").arg(file, journal + QStringLiteral(".not-played")).toStdString());
            EXPECT_TRUE(bytesOf(file) == fileBefore) << "the file is as it was";
            EXPECT_TRUE(bytesOf(journal + QStringLiteral(".not-played")) == journalBefore) << "the journal is kept whole";
            EXPECT_FALSE(test::failureOf([&] { UndoUnfinishedChange(file); })) << "the next opening goes on";
            break;
        }
        case Outcome::Removed:
            EXPECT_FALSE(failure) << failure->description().toStdString();
            EXPECT_TRUE(bytesOf(file) == fileBefore) << "the file is as it was";
            break;
        }
        EXPECT_EQ(programFilesIn(dir), QStringList()) << "nothing of the program's own is left beside the file";
    }
}

// A write-ahead log beside a file that is not in that mode holds another
// file's pages: the engine would read them as the file's. It is kept aside.
// A file in that mode keeps its own log, for the engine to read.
TEST(JournalBeside, ALogBesideAFileNotInThatModeIsKeptAside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mine = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 30, 100);
    const QString other = makePlots(dir.filePath(QStringLiteral("other.mdb")), QStringLiteral("Other"), 60, 100);
    // A log holding committed pages, as a program that keeps one leaves it.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                                   "UPDATE plots SET notes = 'from the log';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), mine + QStringLiteral("-wal")));
    sqlite3_close(writer);
    const QByteArray fileBefore = bytesOf(mine);
    const QByteArray logBefore = bytesOf(mine + QStringLiteral("-wal"));
    EXPECT_EQ(LookAtLog(mine), LogState::NotTheFiles);

    const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(mine); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), errJournalNotPlayed);
    EXPECT_EQ(failure->description().toStdString(),
              QStringLiteral("The write-ahead log beside the database %1 does not fit it: %1 was left as it was, and the "
                             "log is kept as %1-wal.not-played.").arg(mine).toStdString());
    EXPECT_TRUE(bytesOf(mine) == fileBefore);
    EXPECT_TRUE(bytesOf(mine + QStringLiteral("-wal.not-played")) == logBefore);
    EXPECT_EQ(rowsOf(mine), QStringList{QStringLiteral("Mine|30|3000|Mine1")});

    // The other file, in write-ahead mode with its own log beside it.
    ASSERT_TRUE(QFile::copy(mine + QStringLiteral("-wal.not-played"), other + QStringLiteral("-wal")));
    const QByteArray otherBefore = bytesOf(other);
    EXPECT_EQ(LookAtLog(other), LogState::Pages);
    const std::optional<DbError> own = test::failureOf([&] { UndoUnfinishedChange(other); });
    EXPECT_FALSE(own) << own->description().toStdString();
    EXPECT_TRUE(bytesOf(other) == otherBefore) << "the log is read, not written into the file";
    EXPECT_TRUE(bytesOf(other + QStringLiteral("-wal")) == logBefore) << "and stays for the engine";
    EXPECT_EQ(rowsOf(other), QStringList{QStringLiteral("Other|60|720|Other1")});
}

// What a playback stopped part way (the program killed, the power gone)
// left beside the file is taken up at the next opening: a journal not the
// file's, already played into it, is still found out and the file put back
// from its copy; a copy being put back is put back; what a finished playback
// left goes.
TEST(JournalBeside, APlaybackStoppedPartWayIsTakenUpAtTheNextOpening)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString other = makePlots(dir.filePath(QStringLiteral("other.mdb")), QStringLiteral("Other"), 900, 150);
    if (!test::KilledInTheMiddleOfChanges({{other, QStringLiteral("UPDATE plots SET notes = upper(notes);")}})) return;
    const QByteArray foreignJournal = bytesOf(other + kJournal);

    struct Case {
        const char* what;
        bool copy;
        bool keptJournal;
        bool played;  // the journal played into the file, and gone
        bool keptAside;
    };
    const Case cases[] = {
        {"stopped after another's journal was played", true, true, true, true},
        {"stopped before it was played", true, true, false, true},
        {"stopped while the copy was put back", true, false, true, false},
        {"stopped while what was kept was let go", false, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = makePlots(dir.filePath(QStringLiteral("mine%1.mdb").arg(++n)), QStringLiteral("Mine"), 300, 1000);
        const QString hidden = dir.filePath(QStringLiteral(".mine%1.mdb").arg(n));
        const QByteArray before = bytesOf(file);
        const QStringList rowsBefore = rowsOf(file);
        ASSERT_TRUE(!c.copy || QFile::copy(file, hidden + QStringLiteral(".kalto-undo")));
        ASSERT_TRUE(!c.keptJournal || writeBytes(hidden + QStringLiteral("-journal.kalto-undo"), foreignJournal));
        ASSERT_TRUE(!(c.played || c.keptAside) || writeBytes(file + kJournal, foreignJournal));
        if (c.played) {
            // The engine plays it as a stopped program's.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ASSERT_FALSE(QFileInfo::exists(file + kJournal));
            ASSERT_FALSE(bytesOf(file) == before);
        }

        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        if (c.keptAside) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->number(), errJournalNotPlayed) << failure->description().toStdString();
            EXPECT_TRUE(bytesOf(file + QStringLiteral("-journal.not-played")) == foreignJournal);
        } else {
            EXPECT_FALSE(failure) << failure->description().toStdString();
        }
        EXPECT_TRUE(bytesOf(file) == before) << "the file is as it was";
        EXPECT_FALSE(QFileInfo::exists(file + kJournal));
        EXPECT_EQ(programFilesIn(dir), QStringList());
        EXPECT_EQ(rowsOf(file), rowsBefore);
    }
}

// A Cancel of the wait window while the file is copied before its journal is
// played leaves the file and the journal as they were; the next opening
// plays the journal back.
TEST(JournalBeside, ACancelBeforeThePlaybackLeavesTheFileAndItsJournalAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 300, 1000);
    const QStringList before = rowsOf(file);
    if (!test::KilledInTheMiddleOfChanges({{file, QStringLiteral("UPDATE plots SET notes = 'half done';")}})) return;
    const QByteArray fileBefore = bytesOf(file);
    const QByteArray journalBefore = bytesOf(file + kJournal);
    std::optional<DbError> failure;
    {
        test::ScriptedLongWorkWindow window;
        failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        endLongWorkAction();
        EXPECT_EQ(window.shown, 1);
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), errCancelled);
    EXPECT_TRUE(bytesOf(file) == fileBefore);
    EXPECT_TRUE(bytesOf(file + kJournal) == journalBefore);
    EXPECT_EQ(programFilesIn(dir), QStringList());
    EXPECT_FALSE(test::failureOf([&] { UndoUnfinishedChange(file); }));
    EXPECT_EQ(rowsOf(file), before);
}
