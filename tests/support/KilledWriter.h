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

}  // namespace kalto::test
