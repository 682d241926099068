// Journals and logs beside a database file. The engine plays any journal
// named after a file into it; only one shown to be the file's is played
// here: first into a copy of the file, which the engine's whole check must
// find whole. One that is not the file's is kept aside under a name that says
// so, the file left byte for byte as it was, and the user told in one
// sentence. A journal the engine would leave lying (its header still zeroed)
// goes. Nothing is ever put in the file's place.
#include "platform/db/Database.h"
#include "platform/db/JournalBeside.h"
#include "platform/db/LongWork.h"
#include "platform/db/UnfinishedChange.h"
#include "JournalFiles.h"
#include "support/DbFailure.h"
#include "support/FileSizeHeld.h"
#include "support/KilledWriter.h"
#include "support/LongWorkWindow.h"
#include "support/PlainConnection.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

using namespace kalto;
using namespace kalto::db;
using namespace kalto::test::journals;

namespace {

// The file put in write-ahead mode; empty when it could not be.
QString inLogMode(const QString& file)
{
    sqlite3* db = nullptr;
    const bool set = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
                     sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return set ? file : QString();
}

// The log `log` laid beside `file`, and the file read: the log kept aside
// in the words every log that is not the file's gets, or left for the
// engine; the file byte for byte as it was, never written into while the
// log is judged; then read, its rows `rows`.
struct LogJudged {
    QString file;
    QByteArray log;
    LogState look;
    bool keptAside;
    QStringList rows;
};
void expectJudged(const LogJudged& c)
{
    const QString logBeside = c.file + QStringLiteral("-wal");
    ASSERT_TRUE(writeBytes(logBeside, c.log));
    const QByteArray fileBefore = bytesOf(c.file);
    EXPECT_EQ(LookAtLog(c.file), c.look);

    const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(c.file); });
    EXPECT_TRUE(bytesOf(c.file) == fileBefore) << "the log is read, not written into the file";
    if (c.keptAside) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), errJournalNotPlayed);
        EXPECT_EQ(failure->description().toStdString(),
                  QStringLiteral("The write-ahead log beside the database %1 does not fit it: %1 was left as it "
                                 "was, and the log is kept as %1-wal.not-played.")
                      .arg(c.file)
                      .toStdString());
        EXPECT_TRUE(bytesOf(logBeside + QStringLiteral(".not-played")) == c.log);
        EXPECT_FALSE(QFileInfo::exists(logBeside));
    } else {
        EXPECT_FALSE(failure) << failure->description().toStdString();
        EXPECT_TRUE(bytesOf(logBeside) == c.log) << "it stays for the engine";
    }
    EXPECT_EQ(rowsOf(c.file), c.rows);
    if (c.keptAside) {
        EXPECT_TRUE(bytesOf(c.file) == fileBefore) << "never grown by the log";
    }
}

}  // namespace


// Journals beside a file, each the file's own or another's: the file's own
// is played back silently, whether it kept the file's first page or not;
// another's is kept aside, the file byte for byte as it was, in one sentence
// naming both, also where its pages fit the file's layout and only the
// engine's whole check of a copy shows them at odds with its index; one the
// engine would leave lying goes, the file untouched.
TEST(JournalBeside, OnlyTheFilesOwnJournalIsPlayedIntoIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    // The files the journals are taken from, each left by a killed writer.
    const QString own = makePlots(path("own.mdb"), QStringLiteral("Own"), 300, 1000);
    const QString ownFirstPage = makePlots(path("own2.mdb"), QStringLiteral("Own"), 300, 1000);
    const QString otherWithFirstPage = makePlots(path("other1.mdb"), QStringLiteral("Other"), 300, 1000);
    const QString otherWithout = makePlots(path("other2.mdb"), QStringLiteral("Other"), 900, 150);
    const QString otherAsChanged = makePlots(path("other3.mdb"), QStringLiteral("Other"), 900, 150);
    // A file of the same layout as the ones it is put beside: rows of the
    // same sizes on the same pages.
    const QString otherAlike = makePlots(path("other4.mdb"), QStringLiteral("Them"), 300, 1000);
    // A larger file whose change lies past the end of a small one.
    const QString otherLarger = makePlots(path("other5.mdb"), QStringLiteral("Other"), 900, 150);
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
    const QString notesOnly = QStringLiteral("UPDATE plots SET notes = upper(notes);");
    if (!test::KilledInTheMiddleOfChanges({{own, QStringLiteral("UPDATE plots SET notes = 'half done', number = 'X' || id; "
                                                                 "DELETE FROM projects;")},
                                           {ownFirstPage, withSchema},
                                           {otherWithFirstPage, withSchema},
                                           {otherWithout, notesOnly},
                                           {otherAsChanged, withSchema},
                                           {otherAlike, notesOnly},
                                           {otherLarger, QStringLiteral("UPDATE plots SET notes = upper(notes) WHERE id > 800;")},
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
    const auto mineWith = [&](const char* name, const char* project, int plots, int notes, int commits,
                              std::function<bool(const QString&)> put) {
        return [&, name, project, plots, notes, commits, put] {
            const QString file = makePlots(path(name), QString::fromLatin1(project), plots, notes, commits);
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
        {"the file's own journal that kept its first page", [&] { return ownFirstPage; }, JournalState::Hot,
         Outcome::Played, {QStringLiteral("Own|300|300000|Own1")}},
        {"another database's journal, its first page kept",
         mineWith("beside1.mdb", "Mine", 300, 1000, 3, journalOf(otherWithFirstPage)), JournalState::NotTheFiles,
         Outcome::KeptAside, {}},
        {"another database's journal, as many changes on as the file",
         mineWith("beside6.mdb", "Mine", 300, 1000, 0, journalOf(otherAsChanged)), JournalState::NotTheFiles,
         Outcome::KeptAside, {}},
        {"another database's journal without its first page",
         mineWith("beside2.mdb", "Mine", 300, 1000, 0, journalOf(otherWithout)), JournalState::Hot, Outcome::KeptAside, {}},
        {"another database's journal without its first page, its pages fitting the file's layout",
         mineWith("beside7.mdb", "Mine", 300, 1000, 0, journalOf(otherAlike)), JournalState::Hot, Outcome::KeptAside, {}},
        {"another database's journal without its first page, its pages past the file's end",
         mineWith("beside8.mdb", "Mine", 30, 100, 0, journalOf(otherLarger)), JournalState::Hot, Outcome::KeptAside, {}},
        {"the journal of an older copy of the same database", [&] { return moveJournal(older, mine) ? mine : QString(); },
         JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"a journal begun on an empty file", mineWith("beside3.mdb", "Mine", 30, 100, 0, journalOf(emptied)),
         JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"no journal at all",
         mineWith("beside4.mdb", "Mine", 30, 100, 0, journalBytes(QByteArray("Notes of the 2004 season\n").repeated(40))),
         JournalState::NotTheFiles, Outcome::KeptAside, {}},
        {"a journal whose header is still zeroed",
         mineWith("beside5.mdb", "Mine", 30, 100, 0, journalBytes(QByteArray(512, '\0') + QByteArray(4104, 'p'))),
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
            EXPECT_EQ(checkOf(file), QStringLiteral("ok"));
            break;
        case Outcome::KeptAside: {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->number(), errJournalNotPlayed);
            EXPECT_EQ(failure->description().toStdString(), keptAsideMessage(file).toStdString());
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

// A write-ahead log beside a file: one beside a file that is not in that
// mode holds another file's pages; one of another database in that mode
// fits the file's pages but not its index, read through the file. Each is
// kept aside, the file byte for byte as it was. A file's own log stays for
// the engine to read. None is written into the file while it is judged.
TEST(JournalBeside, OnlyTheFilesOwnLogIsReadWithIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString other = inLogMode(makePlots(dir.filePath(QStringLiteral("other.mdb")), QStringLiteral("Them"), 30, 100));
    ASSERT_FALSE(other.isEmpty());
    // A log holding committed pages, as a program that keeps one leaves it.
    QByteArray log;
    {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint = 0; UPDATE plots SET notes = 'from the log';", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        log = bytesOf(other + QStringLiteral("-wal"));
        sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(writer);
    }
    ASSERT_GT(log.size(), 32);

    struct Case {
        const char* what;
        LogJudged judged;
    };
    const Case cases[] = {
        {"another database's log beside a file not in that mode",
         {makePlots(dir.filePath(QStringLiteral("mine1.mdb")), QStringLiteral("Mine"), 30, 100), log, LogState::NotTheFiles,
          true, {QStringLiteral("Mine|30|3000|Mine1")}}},
        {"another database's log beside a file in that mode",
         {inLogMode(makePlots(dir.filePath(QStringLiteral("mine2.mdb")), QStringLiteral("Mine"), 30, 100)), log,
          LogState::Pages, true, {QStringLiteral("Mine|30|3000|Mine1")}}},
        {"the file's own log", {other, log, LogState::Pages, false, {QStringLiteral("Them|30|360|Them1")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.judged.file.isEmpty());
        expectJudged(c.judged);
        EXPECT_EQ(programFilesIn(dir), QStringList());
    }
}

// A write-ahead log is read with a file only where it is shown to be the
// file's, whatever pages it names. Another database's log that changed only
// pages past this file's end (the file never names them, so no check of the
// file would meet them) leaves the file another count of pages than its
// first page gives: it is kept aside, in the words every such log gets, and
// the file is byte for byte as it was, never grown by it. A file's own log
// stays, also where its changes grew the file past its end or cut it short.
TEST(JournalBeside, ALogNamingOnlyPagesPastTheFilesEndIsKeptAside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each plot on a page of its own, so that a change of the last plots
    // touches only their pages.
    const auto plots = [&](const QString& name, int count) {
        return makePlots(dir.filePath(name), QStringLiteral("Mine"), count, 3000);
    };
    // Runs `sql` on the file in write-ahead mode and leaves its log as a
    // program that keeps one leaves it; the log's bytes.
    const auto logOf = [](const QString& file, const char* sql) {
        sqlite3* writer = nullptr;
        QByteArray log;
        if (sqlite3_open(QFile::encodeName(file).constData(), &writer) == SQLITE_OK &&
            sqlite3_exec(writer, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(writer, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            log = bytesOf(file + QStringLiteral("-wal"));
        sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(writer);
        return log;
    };
    // The pages a log's frames name.
    const auto pagesNamed = [](const QByteArray& log, int pageSize) {
        QList<quint32> pages;
        for (qsizetype at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize)
            pages << qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(log.constData() + at));
        return pages;
    };

    const QString mine = plots(QStringLiteral("mine.mdb"), 30);
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(QFile::copy(mine, other));
    {
        test::PlainConnection(other).run(
            QStringLiteral("INSERT INTO plots (project, number, notes) VALUES (1, 'Mine31', printf('%.*c', 3000, 'n')), "
                           "(1, 'Mine32', printf('%.*c', 3000, 'n'))"));
    }
    const QString grown = plots(QStringLiteral("grown.mdb"), 30);
    const QString cut = plots(QStringLiteral("cut.mdb"), 30);
    for (const QString& file : {mine, other, grown, cut}) ASSERT_FALSE(inLogMode(file).isEmpty());
    const int pageSize = test::PlainConnection(mine).answer(QStringLiteral("PRAGMA page_size")).toInt();
    const qint64 minePages = QFileInfo(mine).size() / pageSize;
    const QByteArray anothers = logOf(other, "UPDATE plots SET notes = upper(notes) WHERE id > 30");
    ASSERT_FALSE(anothers.isEmpty());
    for (const quint32 page : pagesNamed(anothers, pageSize))
        ASSERT_GT(qint64(page), minePages) << "the other database's log names only pages past this file's end";
    const QByteArray grownsOwn = logOf(
        grown, "INSERT INTO plots (project, number, notes) VALUES (1, 'Mine31', printf('%.*c', 3000, 'n'))");
    const QByteArray cutsOwn = logOf(cut, "DELETE FROM plots WHERE id > 10; VACUUM");
    ASSERT_FALSE(grownsOwn.isEmpty() || cutsOwn.isEmpty());
    QFile::remove(other + QStringLiteral("-wal"));

    struct Case {
        const char* what;
        LogJudged judged;
    };
    const Case cases[] = {
        {"another database's log naming only pages past the file's end",
         {mine, anothers, LogState::NotTheFiles, true, {QStringLiteral("Mine|30|90000|Mine1")}}},
        {"the file's own log, which grew it", {grown, grownsOwn, LogState::Pages, false, {QStringLiteral("Mine|31|93000|Mine1")}}},
        {"the file's own log, which cut it short", {cut, cutsOwn, LogState::Pages, false, {QStringLiteral("Mine|10|30000|Mine1")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectJudged(c.judged);
    }
}

// A file an earlier build kept beside a database while it played a journal
// into it (".NAME.kalto-undo"), or any file of that name: nothing shows what
// it holds, so it never takes the database's place, whatever it is. It is
// moved aside under a name that says it was not used, and named; the
// database is as it was, or as its own journal beside it leaves it.
TEST(JournalBeside, ACopyBesideAFileIsNeverPutInItsPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString another = makePlots(dir.filePath(QStringLiteral("another.mdb")), QStringLiteral("Another"), 40, 100);
    struct Case {
        const char* what;
        std::function<QByteArray(const QString& file)> copy;  // given the file before the last change
        bool journal;                                         // the file's own journal beside it
        bool keptJournalToo;                                  // the journal an earlier build kept as well
    };
    const auto anotherDatabase = [&](const QString&) { return bytesOf(another); };
    const auto olderCopy = [](const QString& file) { return bytesOf(file); };
    const auto randomBytes = [](const QString&) { return QCryptographicHash::hash("plots", QCryptographicHash::Sha512).repeated(64); };
    const auto empty = [](const QString&) { return QByteArray(); };
    const Case cases[] = {
        {"another database", anotherDatabase, false, false},
        {"an older copy of the file", olderCopy, false, false},
        {"random bytes", randomBytes, false, false},
        {"an empty file", empty, false, false},
        {"another database, the file's own journal beside it", anotherDatabase, true, false},
        {"an older copy of the file, the file's own journal beside it", olderCopy, true, false},
        {"random bytes, the file's own journal beside it", randomBytes, true, false},
        {"an empty file, the file's own journal beside it", empty, true, false},
        {"an older copy with a journal kept beside it", olderCopy, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("mine%1.mdb").arg(++n);
        const QString file = makePlots(dir.filePath(name), QStringLiteral("Mine"), 300, 1000);
        const QByteArray copyBytes = c.copy(file);
        {
            const DatabasePtr db = Database::open(file);
            db->execute(QStringLiteral("UPDATE plots SET notes = 'kept' WHERE id <= 10"));
            db->close();
        }
        const QStringList rowsBefore = rowsOf(file);
        if (c.journal && !test::LeftInTheMiddleOfAChange({file, QStringLiteral("UPDATE plots SET notes = 'half done';")}))
            return;
        const QByteArray fileBefore = bytesOf(file);
        const QString copy = dir.filePath(QStringLiteral(".%1.kalto-undo").arg(name));
        const QString keptJournal = dir.filePath(QStringLiteral(".%1-journal.kalto-undo").arg(name));
        ASSERT_TRUE(writeBytes(copy, copyBytes));
        ASSERT_TRUE(!c.keptJournalToo || writeBytes(keptJournal, bytesOf(another)));

        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), errJournalNotPlayed);
        const QString sentence = QStringLiteral("The file %1 beside the database %2 is not one Kalto 5 can show it made "
                                                "for it, and was not put in its place: %2 was left as it was, and that "
                                                "file is kept as %3.");
        QString told = sentence.arg(copy, file, dir.filePath(name + QStringLiteral(".kalto-undo.not-used")));
        if (c.keptJournalToo)
            told += u' ' + sentence.arg(keptJournal, file, dir.filePath(name + QStringLiteral("-journal.kalto-undo.not-used")));
        EXPECT_EQ(failure->description().toStdString(), told.toStdString());
        if (c.journal) {
            EXPECT_FALSE(QFileInfo::exists(file + kJournal)) << "its own journal is played";
            EXPECT_EQ(rowsOf(file), rowsBefore);
        } else {
            EXPECT_TRUE(bytesOf(file) == fileBefore) << "the file is as it was";
        }
        EXPECT_EQ(checkOf(file), QStringLiteral("ok"));
        EXPECT_TRUE(bytesOf(dir.filePath(name + QStringLiteral(".kalto-undo.not-used"))) == copyBytes) << "kept whole";
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*kalto-undo*")}, QDir::Files | QDir::Hidden), QStringList())
            << "no such name is left hidden";
        EXPECT_FALSE(test::failureOf([&] { UndoUnfinishedChange(file); })) << "said once";
    }
}

// Judging a journal stopped part way (the program killed, the power gone) at
// each point after which the files are in a new state: the trial made, the
// trial judged. The file and its journal are as they were, byte for byte;
// the next opening removes the trial left and judges the journal anew: the
// file's own is played, another's kept aside.
struct StoppedJudging {
    const char* name;
    JournalStep step;
    bool own;
};

class JournalJudgingStopped : public ::testing::TestWithParam<StoppedJudging> {};

TEST_P(JournalJudgingStopped, LeavesTheFileAndItsJournalAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 300, 1000);
    const QStringList rowsBefore = rowsOf(file);
    if (GetParam().own) {
        if (!test::LeftInTheMiddleOfAChange({file, QStringLiteral("UPDATE plots SET notes = 'half done';")})) return;
    } else {
        const QString other = makePlots(dir.filePath(QStringLiteral("other.mdb")), QStringLiteral("Them"), 300, 1000);
        if (!test::LeftInTheMiddleOfAChange({other, QStringLiteral("UPDATE plots SET notes = upper(notes);")})) return;
        ASSERT_TRUE(moveJournal(other, file));
    }
    const QByteArray fileBefore = bytesOf(file);
    const QByteArray journalBefore = bytesOf(file + kJournal);
    const JournalStep step = GetParam().step;
    if (!test::KilledWhileWriting(
            {file},
            [step](const QStringList& given, const std::function<void()>& stopHere) {
                gJournalStepHook = [&](JournalStep reached) {
                    if (reached == step) stopHere();
                };
                UndoUnfinishedChange(given[0]);
            },
            QStringLiteral("the judging of the journal beside mine.mdb")))
        return;
    EXPECT_TRUE(bytesOf(file) == fileBefore) << "the file is as it was";
    EXPECT_TRUE(bytesOf(file + kJournal) == journalBefore) << "and so is its journal";
    EXPECT_TRUE(QFileInfo::exists(trialOf(file))) << "the killed run left its trial";

    const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
    if (GetParam().own) {
        EXPECT_FALSE(failure) << failure->description().toStdString();
        EXPECT_EQ(rowsOf(file), rowsBefore);
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description().toStdString(), keptAsideMessage(file).toStdString());
        EXPECT_TRUE(bytesOf(file) == fileBefore);
    }
    EXPECT_FALSE(QFileInfo::exists(file + kJournal));
    EXPECT_EQ(programFilesIn(dir), QStringList()) << "the trial is gone";
}

INSTANTIATE_TEST_SUITE_P(EachStep, JournalJudgingStopped,
                         ::testing::Values(StoppedJudging{"OwnTrialMade", JournalStep::TrialMade, true},
                                           StoppedJudging{"OwnTrialJudged", JournalStep::TrialJudged, true},
                                           StoppedJudging{"AnothersTrialMade", JournalStep::TrialMade, false},
                                           StoppedJudging{"AnothersTrialJudged", JournalStep::TrialJudged, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two copies of the program reading one file at the same moment: the one
// that judges its journal holds its trial locked, and the other is told the
// file is in use, the file, its journal and the trial untouched. Once the
// first lets go, the journal is judged and played.
TEST(JournalBeside, AJournalAnotherCopyJudgesNowIsLeftToIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 300, 1000);
    const QStringList rowsBefore = rowsOf(file);
    if (!test::LeftInTheMiddleOfAChange({file, QStringLiteral("UPDATE plots SET notes = 'half done';")})) return;
    const QByteArray fileBefore = bytesOf(file);
    const QByteArray journalBefore = bytesOf(file + kJournal);
    const QString trial = trialOf(file);
    ASSERT_TRUE(writeBytes(trial, fileBefore));
    const int other = ::open(QFile::encodeName(trial).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isLocked()) << failure->description().toStdString();
    EXPECT_TRUE(bytesOf(file) == fileBefore);
    EXPECT_TRUE(bytesOf(file + kJournal) == journalBefore);
    EXPECT_TRUE(QFileInfo::exists(trial)) << "the other copy's trial is its own";

    ::close(other);
    EXPECT_FALSE(test::failureOf([&] { UndoUnfinishedChange(file); }));
    EXPECT_EQ(rowsOf(file), rowsBefore);
    EXPECT_EQ(programFilesIn(dir), QStringList());
}

// A Cancel of the wait window, which says that an unfinished change of the
// file is being checked and undone, while the file is copied for its journal
// to be tried on, or while that copy is checked, leaves the file and the
// journal as they were and nothing beside them; the next opening plays the
// journal back.
TEST(JournalBeside, ACancelWhileAJournalIsJudgedLeavesTheFileAndItsJournalAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* what;
        bool atOnce;  // else once the trial is made
    };
    const Case cases[] = {{"while the file is copied", true}, {"while the copy is checked", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file =
            makePlots(dir.filePath(QStringLiteral("mine%1.mdb").arg(++n)), QStringLiteral("Mine"), 300, 1000);
        const QStringList before = rowsOf(file);
        if (!test::LeftInTheMiddleOfAChange({file, QStringLiteral("UPDATE plots SET notes = 'half done';")})) return;
        const QByteArray fileBefore = bytesOf(file);
        const QByteArray journalBefore = bytesOf(file + kJournal);
        // Once the trial is made, the Cancel is pressed and heard (bounded)
        // before the check goes on.
        bool made = false;
        gJournalStepHook = [&](JournalStep step) {
            if (step != JournalStep::TrialMade) return;
            made = true;
            QDeadlineTimer bound(test::kModalBoundMs);
            while (!longWorkCancelled() && !bound.hasExpired()) QThread::msleep(5);
        };
        std::optional<DbError> failure;
        {
            test::ScriptedLongWorkWindow window;
            window.answer = [&] { return c.atOnce || made; };
            failure = test::failureOf([&] { UndoUnfinishedChange(file); });
            endLongWorkAction();
            EXPECT_EQ(window.shown, 1);
            EXPECT_EQ(window.said.value(0).toStdString(),
                      QStringLiteral("An unfinished change to %1 is being checked and undone").arg(file).toStdString())
                << "the window says what it waits for";
        }
        gJournalStepHook = {};
        EXPECT_EQ(made, !c.atOnce);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), errCancelled);
        EXPECT_TRUE(bytesOf(file) == fileBefore);
        EXPECT_TRUE(bytesOf(file + kJournal) == journalBefore);
        EXPECT_EQ(programFilesIn(dir), QStringList());
        EXPECT_FALSE(test::failureOf([&] { UndoUnfinishedChange(file); }));
        EXPECT_EQ(rowsOf(file), before);
    }
}

// No room for the copy a journal is tried on (here: a file-size limit below
// the file's size): the user is told why, and the file and its journal are
// as they were, nothing left beside them.
TEST(JournalBeside, ACopyThatCannotBeMadeIsToldAndNothingChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 300, 1000);
    if (!test::LeftInTheMiddleOfAChange({file, QStringLiteral("UPDATE plots SET notes = 'half done';")})) return;
    const QByteArray fileBefore = bytesOf(file);
    const QByteArray journalBefore = bytesOf(file + kJournal);
    std::optional<DbError> failure;
    {
        const test::FileSizeHeld held(64 * 1024);
        ASSERT_TRUE(held.set());
        failure = test::failureOf([&] { UndoUnfinishedChange(file); });
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), errUnfinishedChange);
    EXPECT_EQ(failure->description().toStdString(),
              QStringLiteral("The database %1 was left in the middle of a change by a program that stopped, and no copy "
                             "of it could be made to try the undoing on first: it would be larger than the largest file "
                             "the program may write. Nothing in it was changed.")
                  .arg(file)
                  .toStdString());
    EXPECT_TRUE(bytesOf(file) == fileBefore);
    EXPECT_TRUE(bytesOf(file + kJournal) == journalBefore);
    EXPECT_EQ(programFilesIn(dir), QStringList());
}

// A journal, log or log index beside a file that is a link: the engine opens
// none of them through one. It is named as a link, the true reason, and
// nothing is tried: the file is as it was, the link where it was.
TEST(JournalBeside, ACompanionThatIsALinkIsNamedSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 300, 1000);
    if (!test::LeftInTheMiddleOfAChange({file, QStringLiteral("UPDATE plots SET notes = 'half done';")})) return;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    const QString journalElsewhere = dir.filePath(QStringLiteral("elsewhere/journal"));
    ASSERT_TRUE(QFile::rename(file + kJournal, journalElsewhere));
    const QString plain = dir.filePath(QStringLiteral("elsewhere/plain"));
    ASSERT_TRUE(writeBytes(plain, QByteArray(4096, 'p')));
    const QByteArray fileBefore = bytesOf(file);
    struct Case {
        const char* what;
        const char* companion;
        QString to;
    };
    const Case cases[] = {
        {"the file's own journal through a link", "-journal", journalElsewhere},
        {"a log that is a link", "-wal", plain},
        {"a log index that is a link", "-shm", plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString link = file + QLatin1String(c.companion);
        ASSERT_TRUE(QFile::link(c.to, link));
        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), errCannotRead);
        EXPECT_EQ(failure->description().toStdString(),
                  QStringLiteral("The file %1 cannot be read: it is a link, not an ordinary file.").arg(link).toStdString());
        EXPECT_TRUE(bytesOf(file) == fileBefore);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        QFile::remove(link);
    }
    EXPECT_EQ(programFilesIn(dir), QStringList());
}
