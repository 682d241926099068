// Workbooks padded far past anything a project workbook holds are refused
// by the reader's fixed budget, naming the file. The test runs in a child
// process held to 1 GB of address space: a reader that held the padding
// would end the child, not pass the test.
#include "exchange/projects/ProjectWorkbook.h"
#include "support/HeldAddressSpace.h"
#include "support/Python.h"
#include "support/TestInstall.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kalto;

TEST(PaddedWorkbooks, AreRefusedNamingTheFileWithinAFixedBudget)
{
    if (!test::RunHeldToAddressSpace(qint64(1) << 30, 30 * 60 * 1000))
        return;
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
        ASSERT_TRUE(test::RunPythonFile(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/hostile/make_padded_workbook.py"),
                                        {file, QLatin1String(c.kind)},
                                        QStringLiteral("the script making ") + file, 300000))
            << "the script made the workbook";

        const test::TestInstall install;
        const db::DatabasePtr database = install.openNewUserDatabase();
        QString said;
        exchange::WorkbookImportHooks hooks;
        hooks.askName = [](const QString&) { return std::nullopt; };
        hooks.fail = [&](const QString& message) { said = message; };
        EXPECT_FALSE(exchange::ReadInExcel(*database, file, hooks));
        EXPECT_EQ(database->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
        EXPECT_TRUE(said.startsWith(QStringLiteral("The workbook %1 ").arg(file))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.says))) << said.toStdString();
        QFile::remove(file);
    }
}
