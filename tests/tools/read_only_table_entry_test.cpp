// The Table Entry Tool on a file its owner marked read-only, whoever runs
// the program: it opens and shows the plots, and a row typed is refused in
// plain words, the row keeping what was typed, the file byte for byte.
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "tools/TableEntryTool.h"

#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test;

TEST_F(TableEntryTest, ARowTypedIntoAReadOnlyFileIsRefusedAndKept)
{
    ASSERT_EQ(::chmod(QFile::encodeName(databasePath).constData(), 0444), 0);
    const QByteArray before = fileHash(databasePath);
    MdiForm& w = start();
    letTimerRun();
    ASSERT_EQ(openThroughTheMenu(w, databasePath, 1).size(), 1u) << "the word that the file is read-only";
    openProject("Alpha");
    tools::frmTable* tool = openTool();
    ASSERT_NE(tool, nullptr);
    pick(tool, QStringLiteral("Site"));
    ui::DataGrid* grid = tool->SSDBGrid1(0);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("PlotNumber")), (QStringList{"P1", "P3"}));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        typeCell(grid, 0, QStringLiteral("Zone"), QStringLiteral("CDF"));
        EXPECT_FALSE(grid->updateRow());
        EXPECT_EQ(script.failures(), 0);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.toStdString(),
                  "The row was not saved.\n\nThe database is read-only: changes cannot be saved.");
        EXPECT_TRUE(grid->dataChanged()) << "the row keeps what was typed";
        EXPECT_EQ(grid->row(), 0);
        EXPECT_EQ(grid->column(QStringLiteral("Zone"))->text().toStdString(), "CDF");
    }
    grid->cancelUpdate();
    EXPECT_EQ(fileHash(databasePath), before) << "nothing was written";
    ::chmod(QFile::encodeName(databasePath).constData(), 0644);
}
