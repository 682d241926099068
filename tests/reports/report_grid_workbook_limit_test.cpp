// "Export Grid to &Excel" onto a disk that will not take the workbook
// whole, chosen from the File menu by its access key: the message names
// the file and says why in plain words, a file already there stays as it
// was, nothing is left beside it, and what the writing opened is closed.
#include "reports_fixture.h"

#include "platform/ui/DataGrid.h"
#include "support/FileSizeHeld.h"
#include "support/RemovedFilesHeldOpen.h"
#include "support/WorkbookReader.h"

#include <QDir>
#include <QFile>

namespace kalto::test {
namespace {

using reports::frmReportsA;

// The files of a folder, hidden ones too.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class ReportGridWorkbookLimit : public ReportsTest {};

TEST_F(ReportGridWorkbookLimit, AWorkbookTheDiskWillNotTakeIsNamedWithTheReason)
{
    addWildlife();
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    // "Plot-Type ratings": columns A and L shaded down to row 2000.
    EXPECT_TRUE(runWha(0).empty());
    ui::DataGrid* grid = w->SSDBGrid1();
    ASSERT_GT(grid->rows(), 0);
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString message = QStringLiteral("The workbook could not be written to %1: it would be larger than the "
                                           "largest file the program may write.\r\n%2");
    const struct {
        const char* what;
        rlim_t limit;
        bool earlier;  // a file of the name is there before
    } cases[] = {
        // The shaded cells take the sheet past the limit while the packed
        // file stays within it: the writer's scratch file is cut short
        // without a word.
        {"a sheet beyond the limit", 64 * 1024, false},
        // The packed file beyond the limit: the writer fails in its own words.
        {"the file beyond the limit", 4 * 1024, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = folder + QStringLiteral("/ratings%1.xlsx").arg(++n);
        if (c.earlier) {
            ASSERT_TRUE(writeFileBytes(file, "earlier content"));
        }
        const QStringList filesBefore = filesIn(folder);
        std::vector<ui::ShownBox> shown;
        {
            const FileSizeHeld held(c.limit);
            ASSERT_TRUE(held.set());
            shown = fromFileMenu(Qt::Key_E, file, false, 1);
        }
        ASSERT_EQ(shown.size(), 2u) << "the save dialog and one message";
        EXPECT_EQ(shown[1].text.toStdString(),
                  message.arg(file, c.earlier ? "The file there is as it was." : "Nothing was written.").toStdString());
        EXPECT_EQ(filesIn(folder), filesBefore) << "nothing left beside it";
        if (c.earlier) {
            EXPECT_EQ(fileBytes(file), "earlier content");
        }
        EXPECT_EQ(RemovedFilesHeldOpen(folder), 0) << "the writing's scratch files are closed";
        EXPECT_EQ(grid->row(), 0) << "the grid stands on its first row";

        // Without the limit the same export goes through, every cell in the file.
        ASSERT_EQ(fromFileMenu(Qt::Key_E, file).size(), 1u);
        const WorkbookReader book(file);
        ASSERT_EQ(book.error(), "");
        EXPECT_EQ(book.row(1, grid->columnCount()), gridColumns());
        EXPECT_EQ(book.text(QStringLiteral("A2")), grid->cellText(0, 0));
        EXPECT_TRUE(book.has(QStringLiteral("L2000")));
    }
}

}  // namespace
}  // namespace kalto::test
