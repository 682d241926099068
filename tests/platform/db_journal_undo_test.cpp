// Undoing what a stopped program left unfinished in a database file never
// deletes a file, never reads a file half written, and never keeps a file
// from being opened for good: a journal naming a super-journal the engine
// would delete is kept aside, a real change across two files is undone in
// both, a file that held a fault before its journal is either undone or
// refused with its journal beside it, nothing under the trial's name stands
// in the way, the trial's name fits wherever the journal's does, and a
// sparse journal costs only the disk of what the engine plays of it.
#include "platform/db/Database.h"
#include "platform/db/JournalBeside.h"
#include "platform/db/LongWork.h"
#include "platform/db/UnfinishedChange.h"
#include "JournalFiles.h"
#include "support/DbFailure.h"
#include "support/IndexAtOdds.h"
#include "support/KeptFromWrites.h"
#include "support/KilledWriter.h"
#include "support/LongWorkWindow.h"
#include "support/PlainConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kalto;
using namespace kalto::db;
using namespace kalto::test::journals;

namespace {

// The disk a file takes, its holes not counted.
qint64 diskOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// The trials beside the databases of `dir`, and their journals.
QStringList trialsIn(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*kalto-trial*")}, QDir::Files | QDir::Hidden);
}

// The journal of another database of the same layout, left by a killed
// writer, as bytes; empty when it could not be made (the test failed).
QByteArray anotherDatabasesJournal(const QString& folder)
{
    const QString other = makePlots(folder + QStringLiteral("/other.mdb"), QStringLiteral("Other"), 300, 1000);
    if (!test::LeftInTheMiddleOfAChange({other, QStringLiteral("UPDATE plots SET notes = upper(notes), number = 'X' || id;")}))
        return {};
    const QByteArray journal = bytesOf(other + kJournal);
    QFile::remove(other + kJournal);
    QFile::remove(other);
    return journal;
}

QString cannotTellMessage(const QString& file)
{
    return QStringLiteral("The database %1 is damaged: it holds faults, and the journal %1-journal beside it cannot be "
                          "shown to undo a change a stopped program left unfinished in it. Nothing was changed: %1 and "
                          "the journal were left as they were; keep them together.")
        .arg(file);
}

const QString kHalfDone = QStringLiteral("UPDATE plots SET notes = 'half done';");

}  // namespace

// Another database's journal ending with the name of a super-journal (what
// a change across several files leaves), naming the file itself, another
// database, a plain file, a folder, a file that is gone, or a list of
// journals without this one. Played, the engine would delete what it
// names once done (and, where it is gone, the journal without playing it).
// Each is kept aside, and every file is as it was, byte for byte.
TEST(UnfinishedChange, ASuperJournalNameNeverMakesTheEngineDeleteAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray journal = anotherDatabasesJournal(dir.path());
    ASSERT_FALSE(journal.isEmpty());
    const QString mine = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 300, 1000);
    const QString another = makePlots(dir.filePath(QStringLiteral("another.mdb")), QStringLiteral("Another"), 30, 100);
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeBytes(plain, "Notes of the 2004 season\n"));
    const QString folder = dir.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("photos")));
    const QString otherList = dir.filePath(QStringLiteral("another.mdb-mj01234590"));
    ASSERT_TRUE(writeBytes(otherList, QFile::encodeName(another + kJournal) + '\0'));
    struct Case {
        const char* what;
        QString named;
        // A journal whose super-journal is gone is one the engine plays
        // nothing of: it is not the file's change that was made either.
        JournalState looked = JournalState::NotTheFiles;
    };
    const Case cases[] = {
        {"the file itself", mine},
        {"another database", another},
        {"a plain file", plain},
        {"a folder", folder},
        {"a file that is gone", dir.filePath(QStringLiteral("mine.mdb-mj0ABCDE9F1")), JournalState::NotPlayed},
        {"a super-journal that does not list this journal", otherList},
    };
    const QStringList files = {mine, another, plain, otherList};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(mine + kJournal, journal));
        ASSERT_TRUE(test::NameSuperJournal(mine + kJournal, c.named));
        ASSERT_EQ(test::SuperJournalNamed(mine + kJournal), c.named);
        const QByteArray kept = bytesOf(mine + kJournal);
        std::vector<QByteArray> before;
        for (const QString& file : files) before.push_back(bytesOf(file));
        EXPECT_EQ(LookAtJournal(mine), c.looked);

        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(mine); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), errJournalNotPlayed);
        EXPECT_EQ(failure->description().toStdString(), keptAsideMessage(mine).toStdString());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(bytesOf(files[int(i)]) == before[i]) << files[int(i)].toStdString() << " is as it was";
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(bytesOf(mine + kJournal + QStringLiteral(".not-played")) == kept) << "the journal is kept whole";
        EXPECT_EQ(programFilesIn(dir), QStringList());
        QFile::remove(mine + kJournal + QStringLiteral(".not-played"));
    }
}

// A change across two files, killed at its commit: both files hold it, and
// both journals name the super-journal that lists them. Each file's journal
// is its own, undone when the file is read, the trial's copy of it naming no
// super-journal; the super-journal goes only with the last of them, as the
// engine keeps it until then.
TEST(UnfinishedChange, AChangeAcrossTwoFilesKilledAtItsCommitIsUndoneInBoth)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = makePlots(dir.filePath(QStringLiteral("first.mdb")), QStringLiteral("First"), 300, 1000);
    const QString second = makePlots(dir.filePath(QStringLiteral("second.mdb")), QStringLiteral("Second"), 200, 500);
    const QStringList firstBefore = rowsOf(first);
    const QStringList secondBefore = rowsOf(second);
    if (!test::KilledInTheMiddleOfACommitAcross(
            {first, second}, QStringLiteral("UPDATE main.plots SET notes = 'half done'; DELETE FROM f2.projects;")))
        return;
    const QString super = test::SuperJournalNamed(first + kJournal);
    EXPECT_EQ(LookAtJournal(first), JournalState::Hot);
    EXPECT_EQ(LookAtJournal(second), JournalState::Hot);

    QStringList trialNamed;
    gJournalStepHook = [&](JournalStep step) {
        if (step != JournalStep::TrialMade) return;
        for (const QString& name : trialsIn(dir.path()))
            if (name.endsWith(kJournal)) trialNamed << test::SuperJournalNamed(dir.filePath(name));
    };
    std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(first); });
    EXPECT_FALSE(failure) << failure->description().toStdString();
    EXPECT_EQ(rowsOf(first), firstBefore);
    EXPECT_TRUE(QFileInfo::exists(super)) << "kept while the second file's journal names it";
    failure = test::failureOf([&] { UndoUnfinishedChange(second); });
    gJournalStepHook = {};
    EXPECT_FALSE(failure) << failure->description().toStdString();
    EXPECT_EQ(rowsOf(second), secondBefore);
    EXPECT_EQ(trialNamed, (QStringList{QString(), QString()})) << "no trial's journal names a super-journal";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("first.mdb"), QStringLiteral("second.mdb")}))
        << "the journals and the super-journal are gone, nothing else";
}

// A change across two files, killed just past its commit point: the engine
// deleted the super-journal, which made the change, but none of the
// journals yet. Both files hold the change, and both journals name the
// super-journal that is gone. The engine plays nothing of such a journal and
// removes it: so is it removed here, beside a sound file and beside one
// whose index held a fault before, without a word, the change kept. One
// that cannot be shown to be the file's journal of that change (its
// super-journal named where this computer has no such folder, an empty file
// under that name, a name the engine never makes, a file changed again
// since) is not played either: it is kept aside whole, and the file, sound
// or not, is read as it stands.
TEST(UnfinishedChange, AChangeAcrossTwoFilesKilledPastItsCommitIsKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* what;
        // Makes the journal beside `file` so, its super-journal `super`.
        std::function<bool(const QString& file, const QString& super)> make;
        JournalState looked;
    };
    const auto changedAgain = [](const QString& file, const QString&) {
        const QString away = file + QStringLiteral(".away");
        if (!QFile::rename(file + kJournal, away)) return false;
        test::PlainConnection(file).run(QStringLiteral("PRAGMA user_version = 7"));
        return QFile::rename(away, file + kJournal);
    };
    const Case cases[] = {
        {"as the killed program left it", [](const QString&, const QString&) { return true; }, JournalState::Finished},
        {"its super-journal named on another computer",
         [](const QString& file, const QString&) {
             return test::NameSuperJournal(file + kJournal, QStringLiteral("/media/crew-laptop/season.mdb-mj0ABCDE9F1"));
         },
         JournalState::NotPlayed},
        {"an empty file under the super-journal's name",
         [](const QString&, const QString& super) { return writeBytes(super, {}); }, JournalState::NotPlayed},
        {"a super-journal name the engine never makes",
         [](const QString& file, const QString&) {
             return test::NameSuperJournal(file + kJournal, file + QStringLiteral("-notes"));
         },
         JournalState::NotPlayed},
        {"beside a file changed again since", changedAgain, JournalState::NotPlayed},
    };
    for (const bool faulty : {false, true}) {
        SCOPED_TRACE(faulty ? "beside a file whose index held a fault" : "beside a sound file");
        const QString folder = dir.filePath(faulty ? QStringLiteral("faulty") : QStringLiteral("sound"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString first = makePlots(folder + QStringLiteral("/first.mdb"), QStringLiteral("First"), 300, 1000);
        const QString second = makePlots(folder + QStringLiteral("/second.mdb"), QStringLiteral("Second"), 200, 500);
        if (faulty && !test::LeaveIndexEntryAtOdds(first, QStringLiteral("plots_number"), 17, QStringLiteral("number"),
                                                   QStringLiteral("W17")))
            return;
        const QString fault = checkOf(first);
        if (!test::KilledJustAfterTheCommitOfAChangeAcross(
                {first, second}, QStringLiteral("UPDATE main.plots SET notes = 'made'; DELETE FROM f2.plots WHERE id > 100;")))
            return;
        const QString super = test::SuperJournalNamed(first + kJournal);
        EXPECT_EQ(LookAtJournal(second), JournalState::Finished);
        std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(second); });
        EXPECT_FALSE(failure) << failure->description().toStdString();
        EXPECT_EQ(rowsOf(second), QStringList{QStringLiteral("Second|100|50000|Second1")}) << "the change is kept";
        EXPECT_FALSE(QFileInfo::exists(second + kJournal));

        const QByteArray fileLeft = bytesOf(first);
        const QByteArray journalLeft = bytesOf(first + kJournal);
        const QStringList made = {QStringLiteral("First|300|1200|First1")};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(writeBytes(first, fileLeft) && writeBytes(first + kJournal, journalLeft));
            ASSERT_TRUE(c.make(first, super));
            const QByteArray file = bytesOf(first);
            const QByteArray journal = bytesOf(first + kJournal);
            EXPECT_EQ(LookAtJournal(first), c.looked);

            failure = test::failureOf([&] { UndoUnfinishedChange(first); });
            if (c.looked == JournalState::Finished) {
                EXPECT_FALSE(failure) << failure->description().toStdString();
            } else {
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->number(), errJournalNotPlayed);
                EXPECT_EQ(failure->description().toStdString(), keptAsideMessage(first).toStdString());
                EXPECT_TRUE(bytesOf(first + kJournal + QStringLiteral(".not-played")) == journal) << "kept whole";
                QFile::remove(first + kJournal + QStringLiteral(".not-played"));
            }
            EXPECT_TRUE(bytesOf(first) == file) << "the file as it stands, byte for byte";
            EXPECT_FALSE(QFileInfo::exists(first + kJournal));
            EXPECT_EQ(rowsOf(first), made) << "the change is kept";
            EXPECT_EQ(checkOf(first), fault) << "with the fault it held, no other";
            QFile::remove(super);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{QStringLiteral("first.mdb"), QStringLiteral("second.mdb")}))
                << "nothing else is left beside the files";
        }
    }
}

// The same change killed just past its commit point, beside a file that
// cannot be written here (the file or its folder kept from writes, whoever
// runs the program): the journal is of a change that was made, and nothing
// of it is played, but it cannot be removed. The file is read as it stands,
// for reading only, with the change; the journal stays beside it byte for
// byte, and the first reading says so once, in words that never call the
// change unfinished. So is a journal the engine would not play either (the
// list of its change's files named where this computer has no such folder),
// in words of its own; one shorter than the header the engine reads first
// goes unsaid.
TEST(UnfinishedChange, AFinishedChangesJournalBesideAFileThatCannotBeWrittenLeavesItReadOnlyAsItStands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = makePlots(folder + QStringLiteral("/first.mdb"), QStringLiteral("First"), 300, 1000);
    const QString second = makePlots(dir.filePath(QStringLiteral("second.mdb")), QStringLiteral("Second"), 200, 500);
    if (!test::KilledJustAfterTheCommitOfAChangeAcross(
            {first, second}, QStringLiteral("UPDATE main.plots SET notes = 'made'; DELETE FROM f2.plots WHERE id > 100;")))
        return;
    ASSERT_EQ(LookAtJournal(first), JournalState::Finished);
    const QByteArray fileLeft = bytesOf(first);
    const QByteArray journalLeft = bytesOf(first + kJournal);
    const QStringList made = {QStringLiteral("First|300|1200|First1")};
    const QString opened =
        QStringLiteral("The database %1 is opened read-only, as it stands, since it or its folder cannot be written here.")
            .arg(first);
    const QString finished = opened + QStringLiteral(" The journal %1-journal beside it was left by a program that stopped "
                                                     "after it had finished its change, which %1 holds: nothing of the "
                                                     "journal is needed. It goes when %1 is opened where it can be "
                                                     "written, or it may be deleted.")
                                          .arg(first);
    const QString notPlayed = opened + QStringLiteral(" The journal %1-journal beside it does not fit it, and nothing of it "
                                                      "was played: keep it with %1, and it is kept aside as "
                                                      "%1-journal.not-played when %1 is opened where it can be written.")
                                           .arg(first);
    struct Case {
        const char* what;
        QString keep;
        // Makes the journal beside the file so.
        std::function<bool()> make;
        QString told;  // empty: nothing is said
    };
    const auto asLeft = [] { return true; };
    const Case cases[] = {
        {"the file cannot be written", first, asLeft, finished},
        {"its folder cannot be written", folder, asLeft, finished},
        {"of a change whose list of files is named on another computer", first,
         [&] { return test::NameSuperJournal(first + kJournal, QStringLiteral("/media/crew-laptop/season.mdb-mj0ABCDE9F1")); },
         notPlayed},
        {"shorter than the header the engine reads first", first,
         [&] { return writeBytes(first + kJournal, journalLeft.left(100)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(first, fileLeft) && writeBytes(first + kJournal, journalLeft) && c.make());
        const QByteArray journal = bytesOf(first + kJournal);
        {
            test::KeptFromWrites kept(c.keep);
            if (!kept.held()) GTEST_SKIP() << "nothing here keeps a file from being written";
            std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(first); });
            if (c.told.isEmpty()) {
                EXPECT_FALSE(failure) << failure->description().toStdString();
            } else {
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->number(), errJournalNotPlayed);
                EXPECT_EQ(failure->description().toStdString(), c.told.toStdString());
            }
            failure = test::failureOf([&] { UndoUnfinishedChange(first); });
            EXPECT_FALSE(failure) << "said once: " << failure->description().toStdString();
            failure = test::failureOf([&] {
                const DatabasePtr db = Database::open(first);
                EXPECT_TRUE(db->isReadOnly());
                db->close();
            });
            EXPECT_FALSE(failure) << failure->description().toStdString();
            EXPECT_EQ(rowsOf(first), made) << "the file as it stands, with the change";
            EXPECT_TRUE(bytesOf(first) == fileLeft) << "the file is as it was, byte for byte";
            EXPECT_TRUE(bytesOf(first + kJournal) == journal) << "and so is the journal beside it";
        }
        EXPECT_EQ(programFilesIn(dir), QStringList());
    }
}

// The wait window, up while a large file's journal is judged, says that an
// unfinished change to the file is being checked, whatever the journal
// turns out to be: the file's own, played; another database's, kept aside
// once the file as it stands is judged whole; or another's beside a file
// that held a fault, which is refused.
TEST(UnfinishedChange, TheWaitWindowSaysAChangeIsCheckedWhateverTheJournal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray anothers = anotherDatabasesJournal(dir.path());
    ASSERT_FALSE(anothers.isEmpty());
    struct Case {
        const char* what;
        bool own;
        bool faulty;
        int failure;  // 0: none
    };
    const Case cases[] = {
        {"its own journal", true, false, 0},
        {"another database's journal", false, false, errJournalNotPlayed},
        {"another database's journal beside a file that held a fault", false, true, errDamaged},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = makePlots(dir.filePath(QStringLiteral("mine%1.mdb").arg(++n)), QStringLiteral("Mine"), 300, 1000);
        if (c.faulty && !test::LeaveIndexEntryAtOdds(file, QStringLiteral("plots_number"), 17, QStringLiteral("number"),
                                                     QStringLiteral("W17")))
            return;
        if (c.own) {
            if (!test::LeftInTheMiddleOfAChange({file, kHalfDone})) return;
        } else {
            ASSERT_TRUE(writeBytes(file + kJournal, anothers));
        }
        std::optional<DbError> failure;
        {
            test::ScriptedLongWorkWindow window;
            window.answer = [] { return false; };
            // Up already, as on a large file whatever came before took long.
            longWorkCancelled();
            longWorkCancelled();
            ASSERT_EQ(window.shown, 1);
            failure = test::failureOf([&] { UndoUnfinishedChange(file); });
            endLongWorkAction();
            EXPECT_TRUE(window.said.contains(
                QStringLiteral("An unfinished change to %1 is being checked and undone").arg(file)))
                << "the window says what it waits for: " << window.said.join(u'|').toStdString();
        }
        EXPECT_EQ(failure ? failure->number() : 0, c.failure);
    }
}

// A file whose index already held one entry at odds with its table, left in
// the middle of a change: its journal leaves a copy with that fault, so the
// copy is not whole. The file as it stands is judged too. A journal that
// brings no fault the file does not already have is its own, and undone:
// the file is as it was before the change, fault and all. Where that cannot
// be shown, the file is refused by name, its journal beside it under its own
// name, and nothing changes. Never is the file read half written, and a
// journal is set aside only beside a file that is whole without it.
TEST(UnfinishedChange, AFileThatHeldAFaultBeforeItsJournalIsNeverReadHalfWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray anothers = anotherDatabasesJournal(dir.path());
    ASSERT_FALSE(anothers.isEmpty());
    enum class Outcome { Undone, Refused, UndoneOrRefused };
    struct Case {
        const char* what;
        QString change;  // of the file's own writer; empty: another database's journal
        Outcome outcome;
        // A stray file under the name of the list of files of its change
        // the journal names: one that does not list it.
        bool stray = false;
    };
    const Case cases[] = {
        {"its own journal, of a change its faulty index has no part in", kHalfDone, Outcome::Undone},
        {"its own journal, of a change to the faulty index's column",
         QStringLiteral("UPDATE plots SET notes = 'half done', number = 'X' || id WHERE id <> 17;"),
         Outcome::UndoneOrRefused},
        {"another database's journal", {}, Outcome::Refused},
        {"a journal naming a stray file as the list of its change's files", kHalfDone, Outcome::Refused, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file =
            makePlots(dir.filePath(QStringLiteral("faulty%1.mdb").arg(++n)), QStringLiteral("Mine"), 300, 1000);
        if (!test::LeaveIndexEntryAtOdds(file, QStringLiteral("plots_number"), 17, QStringLiteral("number"),
                                         QStringLiteral("W17")))
            return;
        const QStringList before = rowsOf(file);
        const QString fault = checkOf(file);
        if (c.change.isEmpty()) {
            ASSERT_TRUE(writeBytes(file + kJournal, anothers));
        } else if (!test::LeftInTheMiddleOfAChange({file, c.change})) {
            return;
        }
        const QString stray = file + QStringLiteral("-mj0ABCDE9F1");
        const QByteArray strayList = QFile::encodeName(dir.filePath(QStringLiteral("other.mdb-journal"))) + '\0';
        if (c.stray) {
            ASSERT_TRUE(writeBytes(stray, strayList) && test::NameSuperJournal(file + kJournal, stray));
        }
        const QByteArray fileBefore = bytesOf(file);
        const QByteArray journalBefore = bytesOf(file + kJournal);

        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        const bool refused = failure.has_value();
        if (c.outcome != Outcome::UndoneOrRefused) {
            EXPECT_EQ(refused, c.outcome == Outcome::Refused);
        }
        if (refused) {
            EXPECT_EQ(failure->number(), errDamaged);
            const QString told =
                c.stray ? QStringLiteral("The database %1 is damaged: it holds faults, and the journal %1-journal beside "
                                         "it cannot be shown to undo a change a stopped program left unfinished in it. "
                                         "The journal names %2 as the list of the files of its change, but %2 does not "
                                         "list it: %2 is a stray file, and while it lies there the journal is not "
                                         "played. Nothing was changed. Move %2 out of its folder and open %1 again; "
                                         "keep %1 and the journal together.")
                              .arg(file, stray)
                        : cannotTellMessage(file);
            EXPECT_EQ(failure->description().toStdString(), told.toStdString());
            if (c.stray) {
                EXPECT_TRUE(bytesOf(stray) == strayList) << "the stray file is left as it was";
            }
            EXPECT_TRUE(bytesOf(file) == fileBefore) << "nothing changed";
            EXPECT_TRUE(bytesOf(file + kJournal) == journalBefore) << "the journal lies beside it under its own name";
        } else {
            EXPECT_EQ(rowsOf(file), before) << "the file as it was before the change";
            EXPECT_EQ(checkOf(file), fault) << "with the fault it held";
            EXPECT_FALSE(QFileInfo::exists(file + kJournal));
        }
        EXPECT_EQ(programFilesIn(dir), QStringList()) << "nothing kept aside, no trial left";
    }
}

// What lies under the trial's name and is not the program's own (a link, a
// folder, another account's file, a folder under the name of the trial's
// journal) is moved out of the way, whole, and named; the journal is judged
// and played. What cannot be moved (a folder kept from changes) is left
// where it lies, and the trial takes its next name. Each time the file opens.
TEST(UnfinishedChange, NothingUnderTheTrialsNameKeepsAFileFromBeingUndone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(writeBytes(elsewhere, "not the program's"));
    struct Case {
        const char* what;
        const char* under;  // after the trial's name
        const char* kind;
        std::function<bool(const QString&)> make;
        bool keptFromChanges;
    };
    const auto link = [&](const QString& at) { return QFile::link(elsewhere, at); };
    const auto folder = [](const QString& at) {
        return QDir().mkdir(at) && writeBytes(at + QStringLiteral("/inside.txt"), "kept");
    };
    const auto anothers = [](const QString& at) {
        return writeBytes(at, "another's") && ::chown(QFile::encodeName(at).constData(), 65534, 65534) == 0;
    };
    const Case cases[] = {
        {"a link", "", "link", link, false},
        {"a folder", "", "folder", folder, false},
        {"another account's file", "", "file", anothers, false},
        {"a folder under the name of the trial's journal", "-journal", "folder", folder, false},
        {"a folder that cannot be moved", "", "folder", folder, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("mine%1.mdb").arg(++n);
        const QString file = makePlots(dir.filePath(name), QStringLiteral("Mine"), 300, 1000);
        const QStringList before = rowsOf(file);
        if (!test::LeftInTheMiddleOfAChange({file, kHalfDone})) return;
        const QString squatter = trialOf(file) + QLatin1String(c.under);
        if (!c.make(squatter)) {
            if (::geteuid() != 0) continue;  // another's file needs the superuser
            FAIL() << "made " << squatter.toStdString();
        }
        std::optional<test::KeptFromWrites> kept;
        if (c.keptFromChanges) {
            kept.emplace(squatter);
            if (!kept->held()) continue;
        }
        const QString movedTo = dir.filePath(name + QStringLiteral(".kalto-trial") + QLatin1String(c.under) + QStringLiteral(".not-used"));

        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        if (c.keptFromChanges) {
            EXPECT_FALSE(failure) << failure->description().toStdString();
            EXPECT_TRUE(QFileInfo::exists(squatter)) << "left where it lies";
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->number(), errJournalNotPlayed);
            EXPECT_EQ(failure->description().toStdString(),
                      QStringLiteral("The %1 %2 beside the database %3 is not one Kalto 5 made, and lay where Kalto 5 "
                                     "first tries undoing an unfinished change of %3 on a copy: that %1 is kept as %4.")
                          .arg(QLatin1String(c.kind), squatter, file, movedTo)
                          .toStdString());
            const QFileInfo moved(movedTo);
            EXPECT_TRUE(moved.exists() || moved.isSymLink()) << "moved whole";
            EXPECT_FALSE(QFileInfo(squatter).exists() || QFileInfo(squatter).isSymLink());
            EXPECT_TRUE(!moved.isDir() || QFileInfo::exists(movedTo + QStringLiteral("/inside.txt")));
        }
        EXPECT_EQ(rowsOf(file), before) << "its journal was played";
        EXPECT_FALSE(QFileInfo::exists(file + kJournal));
        EXPECT_FALSE(test::failureOf([&] { UndoUnfinishedChange(file); })) << "said once";
        EXPECT_TRUE(bytesOf(elsewhere) == "not the program's");
    }
}

// A file whose name is as long as its folder lets a name be while its
// journal's name still fits: the trial's name fits too (no longer than the
// file's), and the journal is undone.
TEST(UnfinishedChange, AFileWithTheLongestNameItsJournalAllowsIsUndone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int length : {235, 245, 247}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, u's') + QStringLiteral(".mdb");
        const QString file = dir.filePath(name);
        // Changed under a short name: the writer's own copies need room for theirs.
        const QString shortName = makePlots(dir.filePath(QStringLiteral("short.mdb")), QStringLiteral("Mine"), 300, 1000);
        const QStringList before = rowsOf(shortName);
        if (!test::LeftInTheMiddleOfAChange({shortName, kHalfDone})) return;
        ASSERT_TRUE(QFile::rename(shortName, file));
        ASSERT_TRUE(QFile::rename(shortName + kJournal, file + kJournal));

        QStringList trials;
        gJournalStepHook = [&](JournalStep step) {
            if (step == JournalStep::TrialMade) trials = trialsIn(dir.path());
        };
        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        gJournalStepHook = {};
        EXPECT_FALSE(failure) << failure->description().toStdString();
        ASSERT_EQ(trials.size(), 2) << trials.join(u' ').toStdString();
        for (const QString& trial : trials) EXPECT_LE(trial.size(), name.size() + kJournal.size());
        EXPECT_EQ(rowsOf(file), before);
        EXPECT_EQ(programFilesIn(dir), QStringList());
        QFile::remove(file);
    }
}

// A sparse journal: its header and records, then gigabytes of nothing the
// disk holds. The trial copies only what the engine reads of it, so the
// extra disk is the file and those records; the journal is undone. Whether
// the journal counts its records or holds them up to its end.
TEST(UnfinishedChange, ASparseJournalTakesOnlyTheDiskOfWhatTheEnginePlays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 kApparent = qint64(6) << 30;
    for (const bool counted : {true, false}) {
        SCOPED_TRACE(counted ? "records counted" : "records up to its end");
        const QString file = makePlots(dir.filePath(counted ? QStringLiteral("counted.mdb") : QStringLiteral("uncounted.mdb")),
                                       QStringLiteral("Mine"), 300, 1000);
        const QStringList before = rowsOf(file);
        // A writer that does not sync counts no records: they run to the journal's end.
        if (!test::LeftInTheMiddleOfAChange(
                {file, kHalfDone, counted ? QString() : QStringLiteral("PRAGMA synchronous = OFF;")}))
            return;
        const qint64 records = QFileInfo(file + kJournal).size();
        {
            QFile journal(file + kJournal);
            ASSERT_TRUE(journal.open(QIODevice::ReadWrite));
            ASSERT_EQ(journal.read(12).right(4) == QByteArray(4, '\xff'), !counted);
            ASSERT_TRUE(journal.resize(kApparent));
        }
        ASSERT_LT(diskOf(file + kJournal), qint64(4) << 20) << "the journal is sparse";

        qint64 extra = -1;
        qint64 trialJournal = -1;
        gJournalStepHook = [&](JournalStep step) {
            if (step != JournalStep::TrialMade) return;
            extra = 0;
            for (const QString& name : trialsIn(dir.path())) {
                extra += diskOf(dir.filePath(name));
                if (name.endsWith(kJournal)) trialJournal = QFileInfo(dir.filePath(name)).size();
            }
        };
        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        gJournalStepHook = {};
        EXPECT_FALSE(failure) << failure->description().toStdString();
        // A few blocks more than the bytes, where a file ends mid-block.
        EXPECT_GT(extra, 0);
        EXPECT_LE(extra, QFileInfo(file).size() + records + 64 * 1024) << "the file and the journal's records";
        EXPECT_LE(trialJournal, records + 8) << "nothing past the last record";
        EXPECT_EQ(rowsOf(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + kJournal));
        EXPECT_EQ(programFilesIn(dir), QStringList());
    }
}

// A journal shorter than the header the engine reads first holds nothing
// to undo: it goes without a word, the file as it was, also where its last
// bytes name a super-journal (which the engine, playing nothing, would
// still go on to delete).
TEST(UnfinishedChange, AJournalShorterThanItsHeaderGoesWithoutAWord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = makePlots(dir.filePath(QStringLiteral("mine.mdb")), QStringLiteral("Mine"), 30, 100);
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeBytes(plain, "Notes of the 2004 season\n"));
    const QByteArray fileBefore = bytesOf(file);
    // Magic, one record, its seed, one page before, sectors of 512 bytes, pages of 4096.
    const QByteArray head = QByteArray::fromHex("d9d505f920a163d7000000010000000000000001000002000000" "1000");
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        {"20 bytes of a journal's header", [&](const QString& at) { return writeBytes(at, head.left(20)); }},
        {"a header and nothing else", [&](const QString& at) { return writeBytes(at, head + QByteArray(300, '\0')); }},
        {"a short journal naming a plain file as its super-journal",
         [&](const QString& at) {
             return writeBytes(at, head) && test::NameSuperJournal(at, plain, test::SuperJournalAt::RightAfter) &&
                    QFileInfo(at).size() < 512;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(file + kJournal));
        EXPECT_EQ(LookAtJournal(file), JournalState::Cold);
        const std::optional<DbError> failure = test::failureOf([&] { UndoUnfinishedChange(file); });
        EXPECT_FALSE(failure) << failure->description().toStdString();
        EXPECT_FALSE(QFileInfo::exists(file + kJournal));
        EXPECT_TRUE(bytesOf(file) == fileBefore);
        EXPECT_TRUE(bytesOf(plain) == "Notes of the 2004 season\n");
        EXPECT_EQ(programFilesIn(dir), QStringList());
    }
}
