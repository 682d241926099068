// Workbooks padded far past anything a project workbook holds in what the
// reader keeps in memory are refused by its fixed budget, naming the file;
// a sheet is only passed through, so one padded past the memory the test
// allows reads through whole. The test runs in a child process held to 1 GB
// of address space: a reader that held the padding would end the child, not
// pass the test.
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
        const char* says;  // nullptr: read and imported
    } cases[] = {
        {"shared-strings", "cannot be read: its part xl/sharedStrings.xml unpacks to more than 64 MB"},
        // The directory says 60 MB: what is unpacked is counted all the same.
        {"shared-strings-said-small", "cannot be read: its part xl/sharedStrings.xml unpacks to more than 64 MB"},
        {"one-long-text", "cannot be read: its part xl/worksheets/sheet1.xml holds one item"},
        {"one-long-row", "cannot be read: its sheet tblPlotData holds a row (row 1) of more than 64 MB"},
        // The program's own workbook of the project "Padded" with its plot
        // P1, the plot sheet padded to 1.5 GB.
        {"long-sheet", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const test::TestInstall install;
        const db::DatabasePtr database = install.openNewUserDatabase();
        QStringList arguments{QLatin1String(c.kind)};
        if (!c.says) {
            database->execute("INSERT INTO tblProjectManager (ProjectName) VALUES ('Padded')");
            const qint64 project = database->lastInsertId();
            database->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'P1', 0)", {project});
            arguments << dir.filePath(QStringLiteral("written.xlsx"));
            exchange::WriteProjectWorkbook(*database, project, arguments.back());
            database->execute("DELETE FROM tblProjectManager");
        }
        const QString file = dir.filePath(QStringLiteral("padded-%1.xlsx").arg(QLatin1String(c.kind)));
        ASSERT_TRUE(test::RunPythonFile(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/hostile/make_padded_workbook.py"),
                                        QStringList{file} + arguments, QStringLiteral("the script making ") + file,
                                        300000))
            << "the script made the workbook";

        QString said;
        exchange::WorkbookImportHooks hooks;
        hooks.askName = [](const QString&) { return std::nullopt; };
        hooks.fail = [&](const QString& message) { said = message; };
        const bool imported = exchange::ReadInExcel(*database, file, hooks);
        QFile::remove(file);
        if (!c.says) {
            EXPECT_TRUE(imported) << said.toStdString();
            EXPECT_EQ(database->scalar("SELECT group_concat(m.ProjectName || ' ' || p.PlotNumber) FROM tblPlotData p "
                                       "JOIN tblProjectManager m ON m.ProjectID = p.ProjectID")
                          .toString(),
                      "Padded P1");
            continue;
        }
        EXPECT_FALSE(imported);
        EXPECT_EQ(database->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
        EXPECT_TRUE(said.startsWith(QStringLiteral("The workbook %1 ").arg(file))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.says))) << said.toStdString();
    }
}
