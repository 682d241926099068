// The desktop ends the program (SIGTERM or SIGHUP at log-out) while a row
// of the Table Entry Tool waits: the program ends by itself, nobody to click
// a box, with what can be written written (the validation switches) and a
// row it cannot store named on standard error: one its checks refused, or
// one another program's lock kept out for the few seconds a log-out allows.
// Run as a child process with the program's real boxes, since a box that
// waits would never end in the test.
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/Program.h"
#include "support/ForeignLock.h"
#include "support/HeldAddressSpace.h"
#include "support/ModalDialog.h"
#include "tools/TableEntryTool.h"


#include <csignal>

namespace kalto::test {

namespace {

const char* const kChildDatabase = "KALTO5_ENDING_CHILD_DATABASE";
const char* const kReady = "tool-ready";
// How long the program may take to end once asked, on a loaded machine.
constexpr int kEndBoundMs = 20000;

}  // namespace

// By SIGTERM or SIGHUP.
class EndingWithARefusedRow : public TableEntryTest, public ::testing::WithParamInterface<int> {
protected:
    void child();
};

void EndingWithARefusedRow::child()
{
    databasePath = qEnvironmentVariable(kChildDatabase);
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    setSwitch(QStringLiteral("Site"), true);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, 0, QStringLiteral("DBH"), QStringLiteral("25"));
    open()->execute("UPDATE tblMensuration SET DBH = 21 WHERE MensurationID = 10");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        ASSERT_FALSE(bottom->updateRow());
        ASSERT_EQ(script.shown().size(), 1u);
    }
    ASSERT_TRUE(bottom->dataChanged()) << "the refused row waits";
    // From here on the program's own boxes, as a user has them.
    ui::setFailureHandler({});
    printMarker(kReady);
    QCoreApplication::exec();
    ui::setFailureHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    EXPECT_TRUE(ProgramEnding());
}

TEST_P(EndingWithARefusedRow, TheProgramEndsAloneWithTheSwitchesSavedAndTheRowNamed)
{
    const int signal = GetParam();
    if (qEnvironmentVariableIsSet(kChildDatabase)) {
        child();
        return;
    }
    open()->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES (10, 1, 1, 20)");
    ChildTestProcess program;
    if (!program.startUntilMarker({{QString::fromLatin1(kChildDatabase), databasePath}}, kReady,
                                  QStringLiteral("the refused row"), 4 * kStateBoundMs))
        return;
    ASSERT_TRUE(program.signal(signal));
    if (!program.endsWithin(kEndBoundMs, QStringLiteral("the signal")))
        return;
    const QString errors = program.errors();

    EXPECT_EQ(scalar("SELECT Status FROM tblValidation WHERE ProjectID = 7 AND Form = 'Site'"), 1)
        << "the switches were saved";
    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10"), 21) << "the refused row was dropped";
    // The dropped entry is named: its plot, its grid and what was typed.
    EXPECT_TRUE(errors.contains(QStringLiteral("P1")) && errors.contains(QStringLiteral("\"Mensuration - Sub\""))
                && errors.contains(QStringLiteral("DBH = 25")))
        << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingWithARefusedRow, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Terminate" : "HangUp");
                         });

// SIGTERM while another program holds the file and a row waits to be
// written: the program waits a few seconds for the file, then ends by itself
// and names the row.
class EndingUnderALock : public TableEntryTest {
protected:
    void child();
};

void EndingUnderALock::child()
{
    databasePath = qEnvironmentVariable(kChildDatabase);
    tools::frmTable* tool = toolOn(QStringLiteral("Mensuration"));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* bottom = tool->SSDBGrid1(1);
    typeCell(bottom, 0, QStringLiteral("DBH"), QStringLiteral("27"));
    ASSERT_TRUE(bottom->dataChanged()) << "the row is still being typed";
    ui::setFailureHandler({});
    printMarker(kReady);
    QCoreApplication::exec();
    ui::setFailureHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    EXPECT_TRUE(ProgramEnding());
}

TEST_F(EndingUnderALock, TheProgramEndsWithinAFewSecondsAndNamesTheRow)
{
    if (qEnvironmentVariableIsSet(kChildDatabase)) {
        child();
        return;
    }
    open()->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES (10, 1, 1, 20)");
    ChildTestProcess program;
    if (!program.startUntilMarker({{QString::fromLatin1(kChildDatabase), databasePath}}, kReady,
                                  QStringLiteral("the row typed"), 4 * kStateBoundMs))
        return;
    ForeignLock lock(databasePath, ForeignLock::Keeps::Writers);
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(program.signal(SIGTERM));
    if (!program.endsWithin(kEndBoundMs, QStringLiteral("SIGTERM under the lock")))
        return;
    lock.release();
    const QString errors = program.errors();

    EXPECT_EQ(scalar("SELECT DBH FROM tblMensuration WHERE MensurationID = 10"), 20) << "nothing was written";
    EXPECT_TRUE(errors.contains(QStringLiteral("The database is in use by another program."))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("The program ended without storing")) && errors.contains(QStringLiteral("P1"))
                && errors.contains(QStringLiteral("DBH = 27")))
        << "the row is named\n" << errors.toStdString();
}

}  // namespace kalto::test
