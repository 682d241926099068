/*
 * Drives the wildlife form for tests through the main window's button, as a user would. SetUp
 * loads the code lists and wires the button, and openWildlife then stores the form in wild, which
 * showPlot and choosePage use without a null check, so it must come first. Grid contents and
 * stored table rows are both returned as cells joined by "|", so a test can compare either with
 * plain text.
 */
#include "wildlife_form_fixture.h"
#include "support/ModalDialog.h"

#include "app/Wiring.h"
#include "platform/ui/DataGrid.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kalto::test {

void WildlifeFormTest::SetUp()
{
    FrameTest::SetUp();
    // A fatal assertion in the base only returns from the base, so without this check the setup
    // would run on.
    if (HasFatalFailure())
        return;
    LoadCwdLists();
    LoadWildlifeLists();
    ASSERT_GT(gListWildlifeSpecies.size(), 2);
    setSwitch(QStringLiteral("Wildlife"), QStringLiteral("1"));
    app::ConnectWildlifeWindows(*main);
    mainWildlifeButton = main->cmdWildlifeHabitat();
    mainWildlifeButton->setEnabled(true);
}

void WildlifeFormTest::TearDown()
{
    // A form inside a subwindow goes by deleting that subwindow; one without is deleted itself.
    if (PlotForm* f = LoadedPlotForm(wildlife::kWildlifeFormName))
        delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
    UnregisterPlotForm(wildlife::kWildlifeFormName);
    gCurrentFormName.clear();
    FrameTest::TearDown();
}

wildlife::WildlifeForm* WildlifeFormTest::openWildlife()
{
    click(mainWildlifeButton);
    wild = wildlife::LoadedWildlifeForm();
    // Stays null when the click opened no form, so the caller has to check the result.
    if (wild)
        letListsFill();
    return wild;
}

void WildlifeFormTest::letListsFill()
{
    // qWaitFor sleeps between rounds, so the 1 and 5 ms ticks come even on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !wild->Timer1()->isActive() && !wild->Timer2()->isActive(); }, kalto::test::kStateBoundMs));
}

void WildlifeFormTest::showPlot(const QString& plotNumber)
{
    // The answer must be queued before the click that asks for the plot number.
    ui::TestScript script;
    script.answerInput(plotNumber);
    click(wild->cmdFind());
    ASSERT_EQ(wild->txtPlotNumber()->text(), plotNumber);
}

void WildlifeFormTest::choosePage(int page)
{
    click(wild->Option1(page));
    ASSERT_TRUE(wild->Option1(page)->isChecked());
}

void WildlifeFormTest::typeCell(ui::DataGrid* grid, int row, const QString& column, const QString& text)
{
    const int col = grid->column(column)->index();
    FrameTest::typeCell(grid, row, col, text);
    EXPECT_EQ(grid->row(), row);
    EXPECT_EQ(grid->col(), col);
}

QStringList WildlifeFormTest::gridRows(const ui::DataGrid* grid, const QStringList& columns)
{
    QStringList out;
    for (int r = 0; r < grid->rows(); ++r) {
        QStringList cells;
        for (const QString& c : columns)
            cells << grid->column(c)->cellText(r);
        out << cells.join(u'|');
    }
    return out;
}

qint64 WildlifeFormTest::addRow(const QString& table, const QString& plotNumber, const QVariantMap& values)
{
    QStringList names{QStringLiteral("PlotID")};
    QVariantList params{plotId(plotNumber)};
    // Names and values grow in the same pass, so each placeholder meets its own column: {B: 2, A:
    // 1} gives "PlotID,A,B" with three question marks.
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        params << it.value();
    }
    gUserDatabase->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')),
                           params);
    return gUserDatabase->lastInsertId();
}

QStringList WildlifeFormTest::rows(const QString& table, const QString& plotNumber, const QStringList& columns)
{
    QStringList out;
    for (const db::Row& r : gUserDatabase->query(
             QStringLiteral("SELECT %1 FROM %2 WHERE PlotID = ? ORDER BY rowid").arg(columns.join(u','), table),
             {plotId(plotNumber)})) {
        QStringList cells;
        // A NULL reads "<null>", which keeps it apart from an empty text.
        for (const QVariant& v : r.values())
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace kalto::test
