// The user leaves the program (File > Exit by the mouse or by keys, the
// close box, the window manager's close) while a row of the Table Entry
// Tool cannot be stored: opening the menus checks nothing; Exit does, and
// the program says so on screen and stays up until the user answers. Going
// back keeps the row, with the focus in its grid; leaving without it ends
// the program with nothing written. Another program holding the file is
// said once, with a try again that stores the row once the file is free.
#include "TableEntryFixture.h"

#include "forms/site/SiteForm.h"
#include "platform/ui/DataGrid.h"
#include "shell/Program.h"
#include "support/CoveredForm.h"
#include "support/ForeignLock.h"
#include "support/UserLeaving.h"
#include "tools/TableEntryTool.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <QWindow>

namespace kalto::test {

class LeavingTheTableEntryTool : public TableEntryTest {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        open()->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES (10, 1, 1, 20)");
    }

    bool leaveBy(UserWay way) { return test::leaveBy(*main, way); }
};

class RefusedRowAtLeaving : public LeavingTheTableEntryTool, public ::testing::WithParamInterface<UserWay> {};

// DBH typed in the new row, no plot number picked.
TEST_P(RefusedRowAtLeaving, TheRefusalIsShownAndTheUserGoesBackOrLeavesWithoutIt)
{
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, bottom->rows(), QStringLiteral("DBH"), QStringLiteral("44"));
    ASSERT_TRUE(bottom->dataChanged()) << "the new row is being typed";

    const auto leave = [&](int question) {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(question);
        const bool ended = leaveBy(GetParam());
        EXPECT_EQ(script.failures(), 0);
        if (script.shown().size() == 2u) {
            EXPECT_EQ(script.shown()[0].text, "The 'Plot Number' column must contain a value.");
            const ui::ShownBox& asked = script.shown()[1];
            EXPECT_EQ(asked.title, kLeavingTitle);
            EXPECT_TRUE(asked.text.contains(QStringLiteral("a new row in \"Mensuration - Sub\": DBH = 44")))
                << asked.text.toStdString();
            EXPECT_EQ(asked.captions, QStringList({"&Leave Without It", "&Go Back"}));
        } else {
            ADD_FAILURE() << "the refusal and the question";
        }
        return ended;
    };

    EXPECT_FALSE(leave(ui::vbNo)) << "\"Go Back\": the program stays up";
    EXPECT_FALSE(ProgramEnding());
    EXPECT_TRUE(tool->isVisible());
    EXPECT_TRUE(bottom->dataChanged()) << "the row is still there";
    EXPECT_EQ(bottom->column(QStringLiteral("DBH"))->text(), "44");
    EXPECT_TRUE(focusIn(bottom)) << "with the focus in its grid";

    EXPECT_TRUE(leave(ui::vbYes)) << "\"Leave Without It\" ends the program";
    EXPECT_TRUE(ProgramEnding());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblMensuration"), 1) << "nothing was written";
    EXPECT_FALSE(bottom->dataChanged()) << "the row was dropped, nothing asks for it as the windows go";
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusedRowAtLeaving,
                         ::testing::ValuesIn(kUserWaysWithAltF),
                         [](const ::testing::TestParamInfo<UserWay>& info) { return nameOf(info.param); });

// A refused row in the tool, and under it the Site form with Aspect 500
// typed and unchecked: both are asked about, the one in front first. Leaving
// the row behind still asks about the form's entry, and going back to that
// brings the form to the front, the tool giving way.
TEST_F(LeavingTheTableEntryTool, ARowAndAFormEntryUnderItAreBothAsked)
{
    startWithProject();
    site::SiteForm* site = openSiteForm(*main);
    ASSERT_NE(site, nullptr);
    site->Text1(21)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(site->Text1(21), QStringLiteral("500"));
    ASSERT_TRUE(putToolOverTheForm(*main));
    tools::frmTable* tool = tools::LoadedTableEntryTool();
    pick(tool, QStringLiteral("Mensuration"));
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, bottom->rows(), QStringLiteral("DBH"), QStringLiteral("44"));
    ASSERT_TRUE(bottom->dataChanged());

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes);  // the row: its refusal, "Leave Without It"
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbNo);   // the form's entry: its refusal, "Go Back"
        EXPECT_FALSE(leaveBy(UserWay::FileExit));
        EXPECT_EQ(script.failures(), 0);
        ASSERT_EQ(script.shown().size(), 4u);
        EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("DBH = 44"))) << script.shown()[1].text.toStdString();
        EXPECT_EQ(script.shown()[2].title, "Invalid Data Entry");
        EXPECT_EQ(script.shown()[3].title, kLeavingTitle);
        EXPECT_TRUE(script.shown()[3].text.contains(QStringLiteral("Aspect")) &&
                    script.shown()[3].text.contains(QStringLiteral("= 500")))
            << script.shown()[3].text.toStdString();
    }
    EXPECT_FALSE(ProgramEnding());
    EXPECT_FALSE(tool->isVisible()) << "the tool gave way";
    EXPECT_EQ(main->mdiArea()->currentSubWindow(), site->subWindow()) << "the form is in front";
    EXPECT_EQ(site->Text1(21)->text(), "500");
    EXPECT_EQ(QApplication::focusWidget(), site->Text1(21));
    EXPECT_FALSE(bottom->dataChanged()) << "the row left behind is gone";

    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes);
    EXPECT_TRUE(leaveBy(UserWay::FileExit));
    EXPECT_EQ(script.shown().size(), 2u) << "only the form's entry is left to ask about";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblMensuration"), 1) << "the row was not written";
    EXPECT_TRUE(scalar("SELECT Aspect FROM tblPlotData WHERE PlotID = 1").isNull()) << "nor the entry";
}

// DBH 27 typed in P1's tree while another program holds the file; the close
// box. Each case: the answers to the lock's question, in order (the last
// given once the other program let go), and what follows.
struct LockCase {
    const char* name;
    std::vector<int> answers;
    bool releaseAtLast;
    bool ends;
    int stored;
};

class LockAtLeaving : public LeavingTheTableEntryTool, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockAtLeaving, TheLockIsSaidOnScreenWithATryAgain)
{
    const LockCase& c = GetParam();
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, 0, QStringLiteral("DBH"), QStringLiteral("27"));
    ASSERT_TRUE(bottom->dataChanged());

    ForeignLock lock(databasePath, ForeignLock::Keeps::Writers);
    ASSERT_TRUE(lock.held());
    bool ended = false;
    {
        ui::TestScript script;
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            if (i + 1 == c.answers.size() && c.releaseAtLast)
                script.answerMsgBox(c.answers[i], [&lock] { lock.release(); });
            else
                script.answerMsgBox(c.answers[i]);
        }
        ended = leaveBy(UserWay::CloseBox);
        EXPECT_EQ(script.failures(), 0);
        ASSERT_EQ(script.shown().size(), c.answers.size()) << "the lock is said once for each try, by one box";
        for (const ui::ShownBox& asked : script.shown()) {
            EXPECT_EQ(asked.title, kLeavingTitle);
            EXPECT_TRUE(asked.text.startsWith(QStringLiteral("The database is in use by another program.")))
                << asked.text.toStdString();
            EXPECT_TRUE(asked.text.contains(QStringLiteral("the row of plot P1 in \"Mensuration - Sub\": DBH = 27")))
                << asked.text.toStdString();
            EXPECT_EQ(asked.captions, QStringList({"&Try Again", "&Leave Without It", "&Go Back"}));
        }
    }
    lock.release();
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(ProgramEnding(), c.ends);
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10"), c.stored);
    if (!c.ends) {
        EXPECT_TRUE(bottom->dataChanged()) << "the row waits in the tool";
        EXPECT_TRUE(focusIn(bottom));
        // Once the file is free, the next leaving stores it.
        ui::TestScript quiet;
        EXPECT_TRUE(leaveBy(UserWay::FileExit));
        EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10"), 27);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LockAtLeaving,
    ::testing::Values(LockCase{"GoBack", {ui::vbCancel}, false, false, 20},
                      LockCase{"TryAgainOnceTheFileIsFree", {ui::vbYes, ui::vbYes}, true, true, 27},
                      LockCase{"LeaveWithoutIt", {ui::vbNo}, true, true, 20}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

}  // namespace kalto::test
