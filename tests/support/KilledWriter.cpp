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
#include <cstring>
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
sqlite3* standingInAChange(const QString& file, const QString& statements, const QString& settings = {})
{
    sqlite3* db = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA cache_size = 1; %1 BEGIN; %2").arg(settings, statements).toUtf8();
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
    sqlite3* db = standingInAChange(writing, change.statements, change.settings);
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

namespace {

const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

QByteArray bigEndian(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// The engine's file system, stopping at the commit point of a change across
// files for the kill: before its super-journal is deleted, or after it,
// before the first journal is.
std::function<void()> gStopAtCommit;
bool gStopPastCommit = false;
bool gCommitted = false;
int (*gDelete)(sqlite3_vfs*, const char*, int) = nullptr;
sqlite3_vfs* gBase = nullptr;

int deleteStoppingAtCommit(sqlite3_vfs*, const char* name, int syncFolder)
{
    const bool super = std::strstr(name, "-mj") != nullptr;
    if (gStopAtCommit && ((super && !gStopPastCommit) || (!super && gCommitted))) gStopAtCommit();
    const int rc = gDelete(gBase, name, syncFolder);
    gCommitted = gCommitted || (super && rc == SQLITE_OK);
    return rc;
}

const char* stoppingAtCommit()
{
    static sqlite3_vfs vfs = [] {
        gBase = sqlite3_vfs_find(nullptr);
        gDelete = gBase->xDelete;
        sqlite3_vfs shim = *gBase;
        shim.zName = "kalto-test-stops-at-commit";
        shim.xDelete = &deleteStoppingAtCommit;
        return shim;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? vfs.zName : nullptr;
}

}  // namespace

namespace {

enum class KilledAt { BeforeTheCommitPoint, PastIt };

bool killedAtTheCommitOfAChangeAcross(const QStringList& files, const QString& statements, KilledAt at)
{
    std::vector<QByteArray> before;
    for (const QString& file : files) before.push_back(hashOf(file));
    const auto write = [](const QStringList& given, const std::function<void()>& stopHere) {
        gStopAtCommit = stopHere;
        gStopPastCommit = given[0] == u"past";
        const QStringList files = given.mid(2);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(files[0]).constData(), &db, SQLITE_OPEN_READWRITE, stoppingAtCommit()) != SQLITE_OK)
            std::_Exit(1);
        QString sql;
        for (int i = 1; i < files.size(); ++i)
            sql += QStringLiteral("ATTACH DATABASE '%1' AS f%2; ").arg(QString(files[i]).replace(u'\'', QStringLiteral("''"))).arg(i + 1);
        sql += QStringLiteral("BEGIN; %1 COMMIT;").arg(given[1]);
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        std::fputs(sqlite3_errmsg(db), stderr);
        std::_Exit(1);
    };
    const QString when = at == KilledAt::PastIt ? QStringLiteral("past") : QStringLiteral("before");
    if (!KilledWhileWriting(QStringList{when, statements} + files, write,
                            QStringLiteral("a commit across %1").arg(files.join(QStringLiteral(", ")))))
        return false;
    bool left = true;
    QString super;
    for (std::size_t i = 0; i < std::size_t(files.size()); ++i) {
        const QString& file = files[int(i)];
        const QString named = SuperJournalNamed(file + QStringLiteral("-journal"));
        EXPECT_FALSE(named.isEmpty()) << "the journal beside " << file.toStdString() << " names the super-journal";
        EXPECT_TRUE(super.isEmpty() || named == super) << "the same for every file";
        EXPECT_TRUE(hashOf(file) != before[i]) << "the change reached " << file.toStdString() << " before the kill";
        left = left && !named.isEmpty() && (super.isEmpty() || named == super) && hashOf(file) != before[i];
        super = named;
    }
    if (at == KilledAt::PastIt) {
        EXPECT_TRUE(left && !QFileInfo::exists(super)) << "the super-journal " << super.toStdString() << " is gone";
        return left && !QFileInfo::exists(super);
    }
    EXPECT_TRUE(left && QFileInfo(super).isFile()) << "the super-journal " << super.toStdString() << " is left";
    return left && QFileInfo(super).isFile();
}

}  // namespace

bool KilledInTheMiddleOfACommitAcross(const QStringList& files, const QString& statements)
{
    return killedAtTheCommitOfAChangeAcross(files, statements, KilledAt::BeforeTheCommitPoint);
}

bool KilledJustAfterTheCommitOfAChangeAcross(const QStringList& files, const QString& statements)
{
    return killedAtTheCommitOfAChangeAcross(files, statements, KilledAt::PastIt);
}

QString SuperJournalNamed(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16 || !f.seek(f.size() - 16)) return {};
    const QByteArray tail = f.read(16);
    if (tail.mid(8) != QByteArray(reinterpret_cast<const char*>(kJournalMagic), 8)) return {};
    const auto word = [&](int at) {
        const auto* b = reinterpret_cast<const unsigned char*>(tail.constData()) + at;
        return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    };
    const quint32 length = word(0);
    if (length == 0 || length > 512 || !f.seek(f.size() - 16 - length)) return {};
    return QFile::decodeName(f.read(length));
}

bool NameSuperJournal(const QString& journal, const QString& super, SuperJournalAt place)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadWrite)) return false;
    const QByteArray name = QFile::encodeName(super);
    quint32 sum = 0;
    for (const char c : name) sum += quint32(qint32(static_cast<signed char>(c)));
    // After the last record, at the next sector (of the engine's usual 512
    // bytes); first the page number the engine keeps for its locks.
    const qint64 at = place == SuperJournalAt::NextSector ? (f.size() + 511) / 512 * 512 : f.size();
    QFile database(journal.chopped(8));
    quint32 pageSize = 4096;
    if (database.open(QIODevice::ReadOnly)) {
        const QByteArray header = database.read(18);
        if (header.size() == 18) pageSize = quint32(quint8(header[16])) << 8 | quint8(header[17]);
        if (pageSize == 1) pageSize = 65536;
    }
    const QByteArray record = bigEndian(quint32(0x40000000 / pageSize) + 1) + name + bigEndian(quint32(name.size())) +
                              bigEndian(sum) + QByteArray(reinterpret_cast<const char*>(kJournalMagic), 8);
    return f.seek(at) && f.write(record) == record.size();
}

}  // namespace kalto::test
