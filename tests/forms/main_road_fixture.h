#pragma once
// The main road through the real windows: the program started as a user
// starts it, a database of this release opened through "&Open Database", its
// project opened by a double click in the project manager. The data forms'
// main-road tests start from here.

#include "shell/ShellFixture.h"

#include <QPoint>
#include <QString>

#include <vector>

class QPushButton;
class QWidget;

namespace kalto {
class PlotForm;
namespace ui {
class DataGrid;
}
}  // namespace kalto

namespace kalto::test {

// A double click as the window system delivers it: a click, then a second
// press followed by the double click itself, then the release.
void doubleClick(QWidget* w, QPoint at);

// The data form of that name once it is shown with its lists filled;
// nullptr when it is not within the bound.
PlotForm* shownPlotForm(const QString& name);

// A click into a cell of the grid (row rows() being the new row), scrolled
// into view first; false when the grid does not take the focus.
[[nodiscard]] bool clickIntoCell(ui::DataGrid* grid, int row, int col);

class MainRoadTest : public ShellTest {
protected:
    void TearDown() override;

    // A database of this release with one project "Road" of 12 plots R01 to R12.
    QString databaseWithTwelvePlots();
    // The same with ground inspection plots of those numbers beside them,
    // G chosen on each.
    QString databaseWithGroundPlots(const QStringList& numbers);

    // Opens the database through "&Open Database" and its project by a
    // double click; `boxes` message boxes shown while opening are answered OK.
    void openProject(MdiForm& w, const QString& path, int boxes = 0);

    // The program started with its code lists loaded and its main window in
    // front, then the database's project "Road" opened as openProject does.
    MdiForm& startWithProject(const QString& path, int boxes = 0);

    // The main window in front again (the offscreen platform hands the
    // activation back to no window; the user's click does).
    static void front(MdiForm& w);
    // A data form opened by its button on the main window, shown with its
    // lists filled; nullptr when it did not come up.
    PlotForm* openForm(MdiForm& w, QPushButton* (MdiForm::*button)() const, const QString& name);

    std::vector<ui::ShownBox> shownWhileOpening;
};

}  // namespace kalto::test
