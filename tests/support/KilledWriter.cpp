#include "support/KilledWriter.h"

#include "support/HeldAddressSpace.h"
#include "support/ModalDialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kalto::test {

namespace {

const char kArgumentsVariable[] = "KALTO5_KILLED_WRITER";
// Between two arguments: no file name or statement holds it.
const QChar kSeparator(0x1e);
const char kStoppedMarker[] = "KALTO5-WRITER-STOPPED-HERE";
// The child waits this long for its kill at most, then ends in failure.
constexpr auto kWaitForKill = std::chrono::seconds(300);

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

}  // namespace

bool KilledWhileWriting(const QStringList& arguments, const StoppedWrite& write, const QString& what)
{
    if (qEnvironmentVariableIsSet(kArgumentsVariable)) {
        write(qEnvironmentVariable(kArgumentsVariable).split(kSeparator), [] {
            printMarker(kStoppedMarker);
            std::this_thread::sleep_for(kWaitForKill);
            std::_Exit(1);
        });
        std::fputs("the write ended without stopping where it was to be killed\n", stderr);
        std::_Exit(1);
    }
    // What the child makes of its own (its fixture's folders) goes with it.
    QTemporaryDir childTemp;
    if (!childTemp.isValid()) {
        ADD_FAILURE() << "no temporary folder for the child of " << what.toStdString();
        return false;
    }
    ChildTestProcess child;
    if (!child.startUntilMarker({{QString::fromLatin1(kArgumentsVariable), arguments.join(kSeparator)},
                                 {QStringLiteral("TMPDIR"), childTemp.path()}},
                                kStoppedMarker, what, 4 * kStateBoundMs))
        return false;
    return child.killedWithin(kStateBoundMs, what);
}

namespace {

// Opens `file` as the writer of every program opens it and runs the change
// in a transaction that it leaves open; the connection, null on a failure
// (the test failed).
sqlite3* standingInAChange(const QString& file, const QString& statements)
{
    sqlite3* db = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA cache_size = 1; BEGIN; %1").arg(statements).toUtf8();
    char* error = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << "the change of " << file.toStdString() << " failed: " << (error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace

bool LeftInTheMiddleOfAChange(const UnfinishedChange& change)
{
    const QString writing = change.file + QStringLiteral(".writing");
    const QString journal = QStringLiteral("-journal");
    QFile::remove(writing);
    if (!QFile::copy(change.file, writing)) {
        ADD_FAILURE() << "no copy of " << change.file.toStdString() << " to change";
        return false;
    }
    const QByteArray before = hashOf(change.file);
    sqlite3* db = standingInAChange(writing, change.statements);
    bool left = db != nullptr;
    if (left) {
        QFile::remove(change.file);
        QFile::remove(change.file + journal);
        left = QFile::copy(writing, change.file) && QFile::copy(writing + journal, change.file + journal);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QFile::remove(writing);
    const bool changed = left && hashOf(change.file) != before;
    EXPECT_TRUE(left) << "the file and its journal were copied while the writer stood in its change";
    EXPECT_TRUE(changed) << "the change reached " << change.file.toStdString() << " before it was copied";
    return left && changed;
}

bool KilledInTheMiddleOfChanges(const std::vector<UnfinishedChange>& changes)
{
    QStringList arguments;
    std::vector<QByteArray> before;
    for (const UnfinishedChange& c : changes) {
        arguments << c.file << c.statements;
        before.push_back(hashOf(c.file));
    }
    const auto write = [](const QStringList& given, const std::function<void()>& stopHere) {
        // Each connection stays in its transaction until the kill.
        for (int i = 0; i + 1 < given.size(); i += 2)
            if (!standingInAChange(given[i], given[i + 1])) std::_Exit(1);
        stopHere();
    };
    QStringList files;
    for (const UnfinishedChange& c : changes) files << c.file;
    if (!KilledWhileWriting(arguments, write, QStringLiteral("a change of %1").arg(files.join(QStringLiteral(", ")))))
        return false;
    bool left = true;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const QString& file = changes[i].file;
        const bool journal = QFileInfo(file + QStringLiteral("-journal")).size() > 0;
        const bool changed = hashOf(file) != before[i];
        EXPECT_TRUE(journal) << "the killed writer left its journal beside " << file.toStdString();
        EXPECT_TRUE(changed) << "the change reached " << file.toStdString() << " before the kill";
        left = left && journal && changed;
    }
    return left;
}

}  // namespace kalto::test
