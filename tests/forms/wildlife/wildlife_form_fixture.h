#pragma once
// The real wildlife habitat form on the frame's fixture (a project of 12
// plots, the system code lists, the main window, a stand-in validation
// tool), opened through the program's own wiring: "&Wildlife   Habitat" on
// the main window.

#include "forms/frame_test_form.h"
#include "forms/wildlife/WildlifeForm.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kalto::test {

class WildlifeFormTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // "&Wildlife   Habitat" on the main window, then both ticks of the lists.
    wildlife::WildlifeForm* openWildlife();
    void letListsFill();
    // Finds the plot as a user does: "&Find" and its number typed.
    void showPlot(const QString& plotNumber);
    // Clicks the option button of a page.
    void choosePage(int page);

    // typeCell by the column's name.
    using FrameTest::typeCell;
    static void typeCell(ui::DataGrid* grid, int row, const QString& column, const QString& text);
    // Every row of a grid: the named columns' cells joined by '|'.
    static QStringList gridRows(const ui::DataGrid* grid, const QStringList& columns);

    // A row of a child table for a plot; returns its key.
    qint64 addRow(const QString& table, const QString& plotNumber, const QVariantMap& values);
    // The rows of a child table for a plot: the named columns joined by '|',
    // Null shown as "<null>", in key order.
    QStringList rows(const QString& table, const QString& plotNumber, const QStringList& columns);

    wildlife::WildlifeForm* wild = nullptr;
    QPushButton* mainWildlifeButton = nullptr;
};

}  // namespace kalto::test
