// Damaged files from elsewhere: the libraries that read .xls workbooks and
// the older releases' files run in the reader program, so a file that makes
// them crash, loop or grow is refused with a message naming it, and this
// process goes on with its memory bounded.
#include "exchange/projects/WorkingCopy.h"
#include "platform/reader/ReaderProcess.h"
#include "platform/workbook/Workbook.h"
#include "shell/UserDatabase.h"
#include "support/HeldAddressSpace.h"
#include "support/TestInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace kalto;

namespace {

using test::AddressSpaceHeld;

// The reader's limits for one test, put back after it.
class LimitsFor {
public:
    explicit LimitsFor(const reader::ReaderLimits& limits) : m_before(reader::Limits()) { reader::Limits() = limits; }
    ~LimitsFor() { reader::Limits() = m_before; }

private:
    reader::ReaderLimits m_before;
};

QString hostile(const char* name) { return QStringLiteral(KALTO5_TEST_DATA_DIR "/hostile/") + QLatin1String(name); }

}  // namespace

TEST(HostileFiles, EachIsRefusedNamingTheFileAndTheProcessGoesOn)
{
    // A reader that grew inside this process would fail the test instead of the machine.
    const AddressSpaceHeld held(qint64(2) << 30);
    ASSERT_TRUE(held.set());
    // Lower than the program's limits, to be quick: a file that keeps the
    // library busy stops at the processor limit, one that makes it grow at
    // the address space limit; a real file of a crew reads well within both.
    reader::ReaderLimits limits;
    limits.processorSeconds = 10;
    limits.addressSpace = qint64(384) << 20;
    const LimitsFor testLimits(limits);

    {
        const QString xls = hostile("xls-segfault.xls");
        try {
            workbook::OpenWorkbook(xls);
            ADD_FAILURE() << "the damaged workbook was read";
        } catch (const workbook::WorkbookError& e) {
            EXPECT_EQ(e.reason(), QStringLiteral("The workbook %1 cannot be read: the file is damaged.").arg(xls));
        }
    }
    for (const char* name : {"jet-truncated-runaway.mdb", "jet-flipped-bytes.mdb"}) {
        const QString file = hostile(name);
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const DatabaseClassification classified = ClassifyDatabase(file);
        ASSERT_TRUE(classified.unreadable) << name << ": opening it as a database";
        const QString message = UnreadableDatabaseMessage(file, *classified.unreadable);
        EXPECT_TRUE(message.startsWith(QStringLiteral("The database %1 is damaged: ").arg(file))) << message.toStdString();
        // An import reads it again for its working copy.
        if (QLatin1String(name) == QLatin1String("jet-truncated-runaway.mdb")) {
            try {
                const exchange::WorkingCopy copy(file);
                ADD_FAILURE() << name << ": the damaged file was copied for an import";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.number(), db::errDamaged) << name;
                EXPECT_TRUE(e.description().contains(file)) << e.description().toStdString();
            }
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << name << ": only read";
    }
    // Within the same limits a sound file is read whole.
    EXPECT_EQ(ClassifyDatabase(QStringLiteral(KALTO5_TEST_DATA_DIR "/jet/nwind.mdb")).unreadable, std::nullopt);
}

// Whatever way the reader ends without a sound answer, the file is
// "damaged"; a reader that cannot be started says so.
TEST(HostileFiles, AReaderThatDiesBreaksALimitOrTalksNonsenseMeansADamagedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/two_plots.xls"), xls));
    const QString damaged = QStringLiteral("The workbook %1 cannot be read: the file is damaged.").arg(xls);
    struct Case {
        const char* what;
        const char* script;  // stands in for the reader; empty: no reader at all
        QString reason;
    };
    const Case cases[] = {
        {"killed by a signal", "kill -SEGV $$", damaged},
        {"ended with an error", "exit 1", damaged},
        {"no end line", "printf 'table\\tx\\n'; exit 0", damaged},
        {"lines after the end", "printf 'done\\nmore\\n'; exit 0", damaged},
        {"an end but a failed exit", "printf 'done\\n'; exit 2", damaged},
        {"an end but no cells file", "printf 'done\\n'; exit 0", damaged},
        {"a cells file of nonsense", "echo nonsense > \"$3\"; printf 'done\\n'; exit 0", damaged},
        {"a refusal", "printf 'refused\\t0\\tThe workbook is protected.\\n'; exit 2", "The workbook is protected."},
        {"past the processor limit", "while :; do :; done", damaged},
        {"past the wall clock", "exec sleep 60", damaged},
        {"too long an answer", "yes table", damaged},
    };
    reader::ReaderLimits limits;
    limits.processorSeconds = 1;
    limits.wallSeconds = 4;
    limits.answerSize = 1 << 20;
    const LimitsFor testLimits(limits);
    const QString before = reader::ReaderProgram();
    for (const Case& c : cases) {
        const QString program = dir.filePath(QStringLiteral("reader.sh"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        reader::SetReaderProgram(program);
        try {
            workbook::OpenWorkbook(xls);
            ADD_FAILURE() << c.what << ": read";
        } catch (const workbook::WorkbookError& e) {
            EXPECT_EQ(e.reason(), c.reason) << c.what;
        }
    }
    reader::SetReaderProgram(dir.filePath(QStringLiteral("no-such-reader")));
    try {
        workbook::OpenWorkbook(xls);
        ADD_FAILURE() << "read without a reader";
    } catch (const workbook::WorkbookError& e) {
        EXPECT_TRUE(e.reason().contains(QStringLiteral("could not be started"))) << e.reason().toStdString();
    }
    reader::SetReaderProgram(before);
    EXPECT_EQ(workbook::OpenWorkbook(xls)->sheetNames().size() > 0, true) << "the real reader reads the file";
}

// The reader writes in its own folder and nowhere else (where the kernel
// can hold it to that).
TEST(HostileFiles, TheReaderWritesOnlyInItsFolder)
{
    if (syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U /* the version */) < 1)
        GTEST_SKIP() << "the kernel cannot keep a process's writes in one folder";
    QTemporaryDir own, elsewhere;
    ASSERT_TRUE(own.isValid() && elsewhere.isValid());
    const QString xls = QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/two_plots.xls");
    const reader::ReaderAnswer inside =
        reader::RunReader({QStringLiteral("xls"), xls, own.filePath(QStringLiteral("cells.sqlite"))}, own.path());
    EXPECT_EQ(inside.outcome, reader::ReaderAnswer::Done);
    const QString outside = elsewhere.filePath(QStringLiteral("cells.sqlite"));
    const reader::ReaderAnswer answer = reader::RunReader({QStringLiteral("xls"), xls, outside}, own.path());
    EXPECT_NE(answer.outcome, reader::ReaderAnswer::Done);
    EXPECT_FALSE(QFileInfo::exists(outside));
}
