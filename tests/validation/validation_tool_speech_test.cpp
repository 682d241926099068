// The validation tool as a screen reader meets it: nothing of it is said
// while it is hidden, whatever the program does behind it, and its
// switches say whether they are on.
#include "validation_tool_fixture.h"

#include "platform/ui/DataGrid.h"
#include "support/SpokenEvents.h"

#include <QAccessible>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

class ValidationToolSpeech : public ValidationToolTest {
protected:
    // The events about the tool or any of its parts.
    static QStringList aboutTheTool(const SpokenEvents& heard, const QWidget* tool)
    {
        QStringList found;
        for (const SpokenEvent& e : heard.events()) {
            const auto* widget = qobject_cast<const QWidget*>(e.object.data());
            if (widget && (widget == tool || tool->isAncestorOf(widget)))
                found << QStringLiteral("%1 %2").arg(int(e.type)).arg(e.name);
        }
        return found;
    }
};

}  // namespace

TEST_F(ValidationToolSpeech, AHiddenToolSaysNothingWhenADatabaseOpensBehindIt)
{
    validation::frmValidation* hidden = tool();
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(hidden->isVisible()) << "its Return hid it";
    SpokenEvents heard;
    openThroughTheMenu(*main, databasePath, 0);
    QApplication::processEvents();
    ASSERT_FALSE(hidden->isVisible());
    EXPECT_TRUE(aboutTheTool(heard, hidden).isEmpty()) << aboutTheTool(heard, hidden).join(QStringLiteral("; ")).toStdString();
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
        EXPECT_EQ(cell->text(QAccessible::Name), ticked(key) ? "Status checked" : "Status not checked");
    }
}
