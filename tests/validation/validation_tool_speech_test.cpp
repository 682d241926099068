// The validation tool as a screen reader meets it: nothing of it is said
// while it is hidden, whatever the program does behind it, and its
// switches say whether they are on.
#include "validation_tool_fixture.h"

#include "platform/ui/DataGrid.h"

#include <QAccessible>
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
