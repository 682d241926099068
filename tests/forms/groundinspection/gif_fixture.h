#pragma once
// Page 1 of the ground inspection form on the frame's fixture, opened as the
// program opens it ("&GIF" through the production wiring): the project
// "Frame" holds, besides its twelve full plots, the ground inspection plots
// P1 (G/V stored as -1), P2 (stored 0) and P3 (never chosen), and the full
// plot P9. The species list knows ABC and TREE (trees), HERB (a herb) and
// UHERB (a herb a crew added). The page's validation switch starts OFF; the
// validation tool's modal showing is a stand-in that switches it off when
// told to.

#include "forms/frame_test_form.h"
#include "forms/groundinspection/GroundInspectionForm.h"

#include <QString>
#include <QStringList>

namespace kalto::test {

class GifTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // "&GIF" on the main window, as a user presses it (Alt+G), and the
    // drop-downs filled.
    gif::GroundInspectionForm* openGif();
    // Clicks ">" until the page shows the plot.
    bool showPlot(const QString& plotNumber);
    // Every species row of a ground plot as "layer/SPECIES=cover", in key order.
    QStringList vegRows(const QString& plotNumber);
    QString nav() const { return page ? page->lblDataNavigator()->text() : QString(); }
    // The grid as "label/SPECIES" per row.
    QStringList gridRows() const;

    gif::GroundInspectionForm* page = nullptr;
    int modalToolShown = 0;
    bool toolSwitchesOff = false;  // the stand-in tool turns the page's validation OFF
};

}  // namespace kalto::test
