// An open drop-down list as a screen reader finds and uses it: a data combo's
// list and a grid cell's list, reached from the application down through the
// accessibility interfaces, read cell by cell, followed as the arrow keys
// move, and picked by a cell's action. (That the moves are announced needs a
// live bus: the walk of the installed program hears them.)

#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "support/AccessibleTree.h"
#include "support/QtPrinters.h"
#include "ui_test_window.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using kalto::test::application;
using kalto::test::byRoleAndName;
using kalto::test::ControlsTestWindow;
using kalto::test::joined;
namespace ui = kalto::ui;

namespace {

// Each row of a list's table as "cell|cell", the selected ones marked "*".
QStringList rowsOf(QAccessibleInterface* table)
{
    QStringList rows;
    QAccessibleTableInterface* t = table->tableInterface();
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << t->cellAt(r, c)->text(QAccessible::Name);
        rows << (t->isRowSelected(r) ? QStringLiteral("*") : QString()) + cells.join(u'|');
    }
    return rows;
}

QStringList captionsOf(QAccessibleInterface* table)
{
    QStringList captions;
    QAccessibleTableInterface* t = table->tableInterface();
    for (int c = 0; c < t->columnCount(); ++c) {
        const QList<QAccessibleInterface*> headers = t->cellAt(0, c)->tableCellInterface()->columnHeaderCells();
        captions << (headers.size() == 1 && headers[0]->role() == QAccessible::ColumnHeader
                         ? headers[0]->text(QAccessible::Name)
                         : QStringLiteral("?"));
    }
    return captions;
}

// The open list named `name`, as one of the application's windows, and its
// table; each step up leads back the way down came.
QAccessibleInterface* openListTable(const QString& name)
{
    QAccessibleInterface* window = nullptr;
    QAccessibleInterface* app = application();
    for (int i = 0; i < app->childCount() && !window; ++i) {
        QAccessibleInterface* w = app->child(i);
        if (w && w->role() == QAccessible::Window && w->text(QAccessible::Name) == name && !w->state().invisible)
            window = w;
    }
    if (!window)
        return nullptr;
    QAccessibleInterface* table = byRoleAndName(window, QAccessible::Table, name);
    if (!table || !table->tableInterface())
        return nullptr;
    for (QAccessibleInterface* i = table->child(table->childCount() - 1); i && i->parent(); i = i->parent())
        EXPECT_GE(i->parent()->indexOfChild(i), 0) << i->text(QAccessible::Name).toStdString();
    return table;
}

// The cell that has the focus: the current row's, in the column the user is
// on (the first shown).
QString focusedCell(QAccessibleInterface* table)
{
    QAccessibleInterface* cell = table->focusChild();
    return cell && cell->state().focused ? cell->text(QAccessible::Name) : QStringLiteral("(none)");
}

QAccessibleInterface* cellNamed(QAccessibleInterface* table, const QString& name)
{
    return kalto::test::findAccessible(table, [&](QAccessibleInterface* i) {
        return i->role() == QAccessible::Cell && i->text(QAccessible::Name) == name;
    });
}

// A dialog's plot list: a caption over the combo, the plot number, where
// the plot stands on the forms, and its key in a hidden column.
class PlotListDialog : public QWidget {
public:
    PlotListDialog()
    {
        auto* layout = new QVBoxLayout(this);
        auto* prompt = new QLabel(QStringLiteral("Choose Plot Number to Delete."), this);
        combo = new ui::DataCombo(this);
        prompt->setBuddy(combo);
        layout->addWidget(prompt);
        layout->addWidget(combo);
        layout->addWidget(new QLineEdit(this));
        combo->setColumns({QStringLiteral("PlotNumber"), QStringLiteral("On the forms"), QStringLiteral("PlotID")});
        combo->setColumnWidth(2, 0);
        combo->addRow({QStringLiteral("P1"), QStringLiteral("Plot 1 of 3"), QStringLiteral("11")});
        combo->addRow({QStringLiteral("p1"), QStringLiteral("Plot 2 of 3"), QStringLiteral("12")});
        combo->addRow({QStringLiteral("P2"), QStringLiteral("Plot 3 of 3"), QStringLiteral("13")});
        ui::applyWindowRules(this);
    }
    ui::DataCombo* combo;
};

const QString kPrompt = QStringLiteral("Choose Plot Number to Delete.");

TEST(ListAccess, AComboIsAComboBoxWhoseOpenListIsReadAndPickedOnTheBus)
{
    PlotListDialog dialog;
    kalto::test::showActive(&dialog);
    ui::DataCombo* combo = dialog.combo;
    combo->setText(QStringLiteral("p1"));
    combo->setFocus();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    EXPECT_EQ(box->text(QAccessible::Name), kPrompt) << "named by its caption";
    EXPECT_EQ(box->text(QAccessible::Value), "p1");
    EXPECT_TRUE(box->state().collapsed);
    EXPECT_EQ(openListTable(kPrompt), nullptr) << "nothing while the list is closed";

    QSignalSpy picked(combo, &ui::DataCombo::picked);
    ASSERT_NE(box->actionInterface(), nullptr);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(combo->isDroppedDown()) << "the combo's own action opens its list";
    EXPECT_TRUE(box->state().expanded);

    QAccessibleInterface* table = openListTable(kPrompt);
    ASSERT_NE(table, nullptr) << "the open list is one of the application's windows";
    // The combo names the list as the one it controls, and the list the combo.
    const auto controlled = box->relations(QAccessible::Controlled);
    ASSERT_EQ(controlled.size(), 1);
    EXPECT_EQ(controlled[0].first, table->parent());
    const auto controller = table->parent()->relations(QAccessible::Controller);
    ASSERT_EQ(controller.size(), 1);
    EXPECT_EQ(controller[0].first, box);

    // The rows and captions as shown: the hidden key column is left out,
    // and the row of the box's text is the selected one, with the focus.
    EXPECT_EQ(captionsOf(table), QStringList({"PlotNumber", "On the forms"}));
    EXPECT_EQ(rowsOf(table), QStringList({"P1|Plot 1 of 3", "*p1|Plot 2 of 3", "P2|Plot 3 of 3"})) << joined(rowsOf(table));
    EXPECT_EQ(table->childCount(), 2 + 3 * 2) << "the captions, then the cells row by row";
    EXPECT_EQ(table->child(0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(table->child(2)->text(QAccessible::Name), "P1");
    EXPECT_EQ(table->child(5)->text(QAccessible::Name), "Plot 2 of 3");
    EXPECT_TRUE(table->child(4)->state().selected);
    EXPECT_FALSE(table->child(2)->state().selected);
    EXPECT_EQ(focusedCell(table), "p1");

    // The arrow keys move the current row, the selection and the focus.
    QTest::keyClick(combo->popup()->view(), Qt::Key_Down);
    EXPECT_EQ(rowsOf(table), QStringList({"P1|Plot 1 of 3", "p1|Plot 2 of 3", "*P2|Plot 3 of 3"}));
    EXPECT_EQ(focusedCell(table), "P2");
    QTest::keyClick(combo->popup()->view(), Qt::Key_Up);
    QTest::keyClick(combo->popup()->view(), Qt::Key_Up);
    EXPECT_EQ(rowsOf(table), QStringList({"*P1|Plot 1 of 3", "p1|Plot 2 of 3", "P2|Plot 3 of 3"}));
    EXPECT_EQ(focusedCell(table), "P1");
    EXPECT_EQ(combo->text(), "p1") << "moving in the list picks nothing";
    EXPECT_EQ(picked.size(), 0);

    // A cell's press picks its row as a click does: "P1", not its twin "p1".
    QAccessibleInterface* p1 = cellNamed(table, QStringLiteral("P1"));
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p1->actionInterface(), nullptr);
    EXPECT_EQ(p1->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
    QAccessibleInterface* secondRow = cellNamed(table, QStringLiteral("Plot 2 of 3"));
    secondRow->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(rowsOf(table).value(1), "*p1|Plot 2 of 3") << "the focus action makes the row current";
    EXPECT_EQ(picked.size(), 0);
    p1->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(combo->isDroppedDown());
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(combo->text(), "P1");
    EXPECT_EQ(combo->row(), 0);
    EXPECT_EQ(combo->columnText(2), "11");
    EXPECT_EQ(box->text(QAccessible::Value), "P1");
    EXPECT_TRUE(box->state().collapsed);
    EXPECT_EQ(openListTable(kPrompt), nullptr) << "gone with the list";
    EXPECT_TRUE(box->relations(QAccessible::Controlled).isEmpty());
    p1->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picked.size(), 1) << "a closed list picks nothing";
}

TEST(ListAccess, AGridCellsListIsReadAndPickedOnTheBus)
{
    ControlsTestWindow w;
    kalto::test::showActive(&w);
    w.loadHorizons(w.plot1);
    QApplication::processEvents();
    ui::DataGrid* grid = w.grdHorizon;
    const int roots = grid->column(QStringLiteral("Roots"))->index();
    // The second horizon's roots are "P".
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(1, roots).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    ASSERT_NE(grid->cellEditor(), nullptr);

    // Named by the column it fills, as the header shows it under its group.
    QAccessibleInterface* table = openListTable(QStringLiteral("Roots AB."));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(captionsOf(table), QStringList({"Code", "Description"}));
    EXPECT_EQ(rowsOf(table), QStringList({"|(blank)", "X|None", "F|Few", "*P|Plentiful", "A|Abundant", "F/P|"}))
        << joined(rowsOf(table));
    EXPECT_EQ(focusedCell(table), "P");

    QAccessibleInterface* abundant = cellNamed(table, QStringLiteral("Abundant"));
    ASSERT_NE(abundant, nullptr);
    abundant->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(openListTable(QStringLiteral("Roots AB.")), nullptr);
    EXPECT_EQ(grid->column(QStringLiteral("Roots"))->text(), "A");
    EXPECT_EQ(w.ddwnRoots->row(), 4) << "the pick is the drop-down's current row";
    EXPECT_EQ(w.ddwnRoots->pickedRow(), 4);
    EXPECT_EQ(QApplication::focusWidget(), grid->cellEditor()) << "back in the cell, as after a click";
}

}  // namespace
