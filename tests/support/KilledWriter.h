#pragma once
// Database files as a crash or a power cut leaves them: the current test is
// run again in a child process that starts writing and is killed (SIGKILL)
// part way, so that nothing of its own clean-up runs.
//
//   if (!test::KilledWhileWriting({file}, [](const QStringList& given, const std::function<void()>& stopHere) {
//           ... start writing given[0]; call stopHere() part way ...
//       }, QStringLiteral("the compaction")))
//       return;
//   ... the file is as the killed writer left it ...
//
// In the test's own process: starts the child (with a temporary folder of its
// own, removed afterwards) handing it `arguments`, waits until it stands at
// stopHere(), kills it and waits for its end; false, with the test failed
// naming `what`, when any of that went otherwise. In the child, told by its
// environment: runs `write` on the arguments the parent handed it;
// stopHere() says so and waits for the kill. The child stops at the first
// such call of the test and never returns from it, so a test makes one.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kalto::test {

using StoppedWrite = std::function<void(const QStringList& arguments, const std::function<void()>& stopHere)>;

[[nodiscard]] bool KilledWhileWriting(const QStringList& arguments, const StoppedWrite& write, const QString& what);

struct UnfinishedChange {
    QString file;
    QString statements;
    // Settings of the writer's connection, before its transaction
    // ("PRAGMA synchronous = OFF;").
    QString settings = {};
};

// The writer of every program: each change's statements run in a
// transaction on its file, through a connection that keeps few pages in
// memory, so that the changed pages reach the file before the kill. Each
// file is left with the change in it and the journal of the pages before
// beside it: a change the next opening undoes. False, with the test failed,
// when a file was not left so.
[[nodiscard]] bool KilledInTheMiddleOfChanges(const std::vector<UnfinishedChange>& changes);

// The same left in this process, for a test whose one kill is another's: a
// copy of `change.file` is changed by the same writer, and while the writer
// stands in its transaction the copy and its journal are copied back over
// the file and beside it, as its kill would leave them (what a killed
// program wrote is on the disk, and nothing else is). The writer then lets
// go of the copy, which goes. False, with the test failed, when the file was
// not left so.
[[nodiscard]] bool LeftInTheMiddleOfAChange(const UnfinishedChange& change);

// A change across several files, as one transaction of a connection to
// the first that has the others attached (as "f2", "f3" ... in
// `statements`), killed in the middle of its commit: every file holds the
// change, each journal beside them names the super-journal the engine keeps
// for such a change (beside the first), and that super-journal lists them
// all. False, with the test failed, when the files were not left so.
[[nodiscard]] bool KilledInTheMiddleOfACommitAcross(const QStringList& files, const QString& statements);

// The same change killed just past its commit point: the engine has
// deleted the super-journal (which commits the change), but none of the
// journals yet. Every file holds the change, and each journal beside them
// names a super-journal that is gone. False, with the test failed, when
// the files were not left so.
[[nodiscard]] bool KilledJustAfterTheCommitOfAChangeAcross(const QStringList& files, const QString& statements);

// The super-journal the journal names, the way the engine ends a journal of
// a change across several files with it; empty when it names none.
QString SuperJournalNamed(const QString& journal);

// Ends the journal with the name `super` as the engine names a super-journal
// there (at the next sector, unless `right after` its last byte): what a
// journal of a change across several files holds. False when it could not
// be written.
enum class SuperJournalAt { NextSector, RightAfter };
[[nodiscard]] bool NameSuperJournal(const QString& journal, const QString& super,
                                    SuperJournalAt at = SuperJournalAt::NextSector);

}  // namespace kalto::test
