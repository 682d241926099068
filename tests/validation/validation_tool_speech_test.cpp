// The validation tool as a screen reader meets it: nothing of it is said
// while it is hidden, whatever the program does behind it, and its
// switches say whether they are on.
#include "validation_tool_fixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"

#include <QAccessible>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using ValidationToolSpeech = ValidationToolTest;

// A database opened behind the hidden tool leaves its grid alone (moving
// it would tell a screen reader of a window that is not on the screen); it
// is read afresh when it is shown again.
TEST_F(ValidationToolSpeech, AHiddenToolIsLeftAloneWhenADatabaseOpensBehindIt)
{
    validation::frmValidation* hidden = tool();
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(hidden->isVisible()) << "its Return hid it";
    ASSERT_GT(hidden->SSDBGrid1()->rows(), 0);
    openThroughTheMenu(*main, databasePath, 0);
    ASSERT_FALSE(hidden->isVisible());
    EXPECT_EQ(hidden->SSDBGrid1()->rows(), 0) << "nothing of the project left is shown, nothing moved";
    openProject(QStringLiteral("Coast"));
    EXPECT_EQ(validationTool.modalShowings(), 2);
    EXPECT_GT(hidden->SSDBGrid1()->rows(), 0) << "shown again, it reads the project";
}

TEST_F(ValidationToolSpeech, ASwitchSaysWhetherItIsOn)
{
    validation::frmValidation* t = showTool();
    ASSERT_NE(t, nullptr);
    ui::DataGrid* grid = t->SSDBGrid1();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    ASSERT_TRUE(table && table->tableInterface());
    for (const QString& key : keys()) {
        SCOPED_TRACE(key.toStdString());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(rowOf(key), 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->state().checkable);
        EXPECT_EQ(bool(cell->state().checked), ticked(key));
        EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Status, row %1").arg(rowOf(key) + 1));
        // A screen reader says the tick of a cell that offers this action.
        ASSERT_NE(cell->actionInterface(), nullptr);
        EXPECT_EQ(cell->actionInterface()->actionNames(), QStringList{QStringLiteral("toggle")});
    }
}

// A switch ticked by the keys brings a message; once it is answered the
// keys are still on that switch, so that the next one is a key away.
// Brought to the front from another window, the tool puts them on
// "&Return".
TEST_F(ValidationToolSpeech, AfterItsOwnMessageTheKeysStayOnTheSwitchTicked)
{
    validation::frmValidation* t = showTool();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(activateWindow(t));
    EXPECT_EQ(QApplication::focusWidget(), t->Command1()) << "brought to the front, the keys are on Return";
    ui::DataGrid* grid = t->SSDBGrid1();
    ASSERT_FALSE(ticked("Site"));
    grid->view()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->setRow(rowOf("Site")));
    grid->setCol(1);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK, [t] {
        // The box on the screen, over the tool, takes the keys and goes.
        QMessageBox box(t);
        box.show();
        EXPECT_TRUE(activateWindow(&box));
        box.hide();
    });
    QTest::keyClick(grid->view(), Qt::Key_Space);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "The Site data has been validated and has passed the validation procedure.");
    EXPECT_EQ(stored("Site"), "1");
    // The window system hands the activation back to the tool (the
    // off-screen platform leaves that to the test).
    ASSERT_TRUE(activateWindow(t));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid->view())
        << "the keys stay in the switch grid, not on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() + " " + QApplication::focusWidget()->metaObject()->className() : std::string("nothing"));
    EXPECT_EQ(grid->row(), rowOf("Site")) << "on the switch just ticked";
    EXPECT_TRUE(ticked("Site"));

    ASSERT_TRUE(activateWindow(main.get()));
    ASSERT_TRUE(activateWindow(t));
    EXPECT_EQ(QApplication::focusWidget(), t->Command1()) << "from another window, the keys are on Return";
}
