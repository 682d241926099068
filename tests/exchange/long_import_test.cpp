// An import that takes long, stopped by the user at the wait window: the
// window comes up over the project manager, its Cancel stops the import,
// the user is told so in plain words, and the database is as it was.
#include "exchange/WorkbookFixture.h"
#include "platform/ui/LongWorkWindow.h"
#include "shell/Globals.h"
#include "support/LongWorkWindow.h"

#include <QFile>

using namespace kalto;
using namespace kalto::test;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(WorkbookExchange, AnImportCancelledAtTheWaitWindowAddsNothingAndSaysSo)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    // Made by LibreOffice (data/workbook/user/make_user_workbooks.py).
    const QString file = install.path("typed_lo.xlsx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/typed_lo.xlsx"), file));
    const QByteArray held = bytesOf(path);
    const int projects = gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt();

    std::vector<ui::ShownBox> shown;
    {
        const LongWorkWindowInstalled installed;
        cancelLongWorkWhenUp();
        shown = importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
        EXPECT_FALSE(ui::longWorkWindow()->isVisible()) << "the window is gone before the message";
    }
    // The file chosen, then the one plain message.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "The action was cancelled, and nothing of it was kept.");
    EXPECT_FALSE(label(manager)->isVisible());
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), projects);
    EXPECT_EQ(stagingTables(), 0);
    EXPECT_EQ(bytesOf(path), held) << "the database as it was";

    // The next import, not cancelled, goes through.
    const std::vector<ui::ShownBox> again = importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back().text, "Excel import successful.");
}
