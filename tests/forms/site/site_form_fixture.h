#pragma once
// The real Site form on the frame's fixture: a project of 12 plots (P01 to
// P11 and O'Hara) in a fresh user database, the system code lists, the main
// window, a stand-in for the validation tool, and the plot number builder
// handing its plots to the Site form.

#include "forms/frame_test_form.h"
#include "forms/site/SiteForm.h"

#include <QString>

namespace kalto::test {

class SiteFormTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens frmSite1 as the main window's "&Site" does and lets its lists fill.
    site::SiteForm* openSite();
    // Clicks "&>" until the form shows the plot; false when it never does.
    bool showPlot(const QString& plotNumber);
    // Leaves the control that has the focus as a click elsewhere on the form does.
    void leaveTo(QWidget* control) { focus(control); }

    // Every later update of tblPlotData is counted.
    void countWrites();
    int writes();

    site::SiteForm* site = nullptr;
};

bool hasFocusIn(const QWidget* control);

}  // namespace kalto::test
