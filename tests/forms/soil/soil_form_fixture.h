#pragma once
// The real Soil form on the frame's fixture (a project of 12 plots, the
// system code lists, the main window, a stand-in validation tool), opened
// through the program's own wiring: "S&oil" on the main window. Plot P01
// carries a few soil values and horizons.

#include "forms/frame_test_form.h"
#include "forms/soil/SoilForm.h"

#include <QString>
#include <QVariant>

namespace kalto::test {

class SoilFormTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // "S&oil" on the main window, then the lists filled.
    soil::SoilForm* openSoil();
    // Finds the plot as a user does: "&Find" and its number typed.
    void showPlot(const QString& plotNumber);

    static void clickGroupHeader(ui::DataGrid* grid, int group);
    static void clickColumnHeader(ui::DataGrid* grid, int col);

    // A horizon field of the plot, by its horizon name.
    QVariant horizon(const QString& table, const QString& plotNumber, const QString& name, const QString& field);
    int horizonCount(const QString& table, const QString& plotNumber);

    // Every later update of tblPlotData is counted.
    void countWrites();
    int writes();

    soil::SoilForm* soil = nullptr;
    QPushButton* mainSoilButton = nullptr;  // "S&oil" on the main window
};

// Whether the focus is in the control (shared with the site form's tests).
bool hasFocusIn(const QWidget* control);

}  // namespace kalto::test
