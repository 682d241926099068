// The desktop ends the program (SIGTERM, or the main window closed, at
// log-out) while a row of the Table Entry Tool waits, refused: the program
// ends by itself, nobody to click a box, with what can be written written
// (the validation switches) and the dropped row named on standard error. Run
// as a child process with the program's real boxes, since a box that waits
// would never end in the test.
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/Program.h"
#include "support/HeldAddressSpace.h"
#include "support/ModalDialog.h"
#include "tools/TableEntryTool.h"

#include <QTimer>

#include <csignal>

namespace kalto::test {

namespace {

const char* const kChildDatabase = "KALTO5_ENDING_CHILD_DATABASE";
const char* const kChildByCloseBox = "KALTO5_ENDING_CHILD_CLOSE_BOX";
const char* const kReady = "tool-ready";

}  // namespace

// By the signal, or by the main window's close box (a session manager
// closes the windows at log-out).
class EndingWithARefusedRow : public TableEntryTest, public ::testing::WithParamInterface<bool> {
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
    if (qEnvironmentVariableIsSet(kChildByCloseBox))
        QTimer::singleShot(0, main.get(), [this] { main->close(); });
    QCoreApplication::exec();
    ui::setFailureHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    EXPECT_TRUE(ProgramEnding());
}

TEST_P(EndingWithARefusedRow, TheProgramEndsAloneWithTheSwitchesSavedAndTheRowNamed)
{
    const bool byCloseBox = GetParam();
    if (qEnvironmentVariableIsSet(kChildDatabase)) {
        child();
        return;
    }
    open()->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH) VALUES (10, 1, 1, 20)");
    QHash<QString, QString> variables{{QString::fromLatin1(kChildDatabase), databasePath}};
    if (byCloseBox)
        variables.insert(QString::fromLatin1(kChildByCloseBox), QStringLiteral("1"));
    ChildTestProcess program;
    if (!program.startUntilMarker(variables, kReady, QStringLiteral("the refused row"), 4 * kStateBoundMs))
        return;
    if (!byCloseBox) {
        ASSERT_TRUE(program.signal(SIGTERM));
    }
    if (!program.endsWithin(10000, byCloseBox ? QStringLiteral("the close box") : QStringLiteral("the signal")))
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

INSTANTIATE_TEST_SUITE_P(SignalAndCloseBox, EndingWithARefusedRow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CloseBox" : "EndSignal");
                         });

}  // namespace kalto::test
