// Workbooks padded far past anything a project workbook holds are refused
// by the reader's fixed budget, naming the file. The import runs in a child
// process held to 1 GB of address space: a reader that held the padding
// would end the child, not pass the test.
#include "exchange/projects/ProjectWorkbook.h"
#include "support/Sanitizers.h"
#include "support/TestInstall.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>

using namespace kalto;

namespace {

constexpr char kWorkbookVariable[] = "KALTO5_PADDED_WORKBOOK";
constexpr char kSaidMark[] = "import said: ";

}  // namespace

// The child's part: the import of the workbook the environment names, into
// a new user database; what it said goes to the standard output.
TEST(PaddedWorkbookChild, ImportsTheWorkbookNamed)
{
    const QString file = qEnvironmentVariable(kWorkbookVariable);
    if (file.isEmpty()) GTEST_SKIP() << "run by PaddedWorkbooks, in a process of its own";
    const test::TestInstall install;
    const db::DatabasePtr database = install.openNewUserDatabase();
    QString said;
    exchange::WorkbookImportHooks hooks;
    hooks.askName = [](const QString&) { return std::nullopt; };
    hooks.fail = [&](const QString& message) { said = message; };
    EXPECT_FALSE(exchange::ReadInExcel(*database, file, hooks));
    std::printf("%s%s\n", kSaidMark, said.toUtf8().constData());
    std::fflush(stdout);
    EXPECT_EQ(database->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
}

TEST(PaddedWorkbooks, AreRefusedNamingTheFileWithinAFixedBudget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* kind;
        const char* says;
    } cases[] = {
        {"shared-strings", "cannot be read: its part xl/sharedStrings.xml unpacks to more than 64 MB"},
        // The directory says 60 MB: what is unpacked is counted all the same.
        {"shared-strings-said-small", "cannot be read: its part xl/sharedStrings.xml unpacks to more than 64 MB"},
        {"one-long-text", "cannot be read: its part xl/worksheets/sheet1.xml holds one item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString file = dir.filePath(QStringLiteral("padded-%1.xlsx").arg(QLatin1String(c.kind)));
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/hostile/make_padded_workbook.py"), file,
                    QLatin1String(c.kind)});
        ASSERT_TRUE(make.waitForFinished(300000) && make.exitCode() == 0)
            << "the script made the workbook: " << make.readAllStandardError().toStdString();

        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--gtest_filter=PaddedWorkbookChild.*")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kWorkbookVariable), file);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setChildProcessModifier([] {
            // An AddressSanitizer build reserves far more address space.
            if (test::kAddressSanitizer) return;
            const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
            setrlimit(RLIMIT_AS, &limit);
        });
        child.start();
        ASSERT_TRUE(child.waitForFinished(600000)) << "the child's import ended";
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        const qsizetype at = output.indexOf(QLatin1String(kSaidMark));
        ASSERT_GE(at, 0) << output.toStdString();
        const QString said = output.mid(at + qsizetype(sizeof kSaidMark) - 1).section(u'\n', 0, 0);
        EXPECT_TRUE(said.startsWith(QStringLiteral("The workbook %1 ").arg(file))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.says))) << said.toStdString();
        QFile::remove(file);
    }
}
