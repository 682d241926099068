#pragma once
// A data form on the frame, as the real forms will be: two tagged text boxes
// (a text and a number field), a code combo, the date box, a check box, an
// option set, the notes, and a grid of organic horizons with a code drop-down.
// The fixture gives it a project of 12 plots in a fresh user database, the
// system code lists, the main window and a stand-in for the validation tool.

#include "forms/PlotForm.h"
#include "platform/db/Database.h"
#include "platform/ui/Ui.h"
#include "support/ModalDialog.h"
#include "support/TestInstall.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QStringList>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace kalto {
class MdiForm;
namespace ui {
class DataCombo;
class DataGrid;
class DateBox;
class DropDown;
class OptionSet;
}  // namespace ui
}  // namespace kalto

namespace kalto::test {

PlotFormDefinition soilLikeDefinition();  // "frmSoil", key "Soil"
PlotFormDefinition siteLikeDefinition();  // "frmSite1", key "Site", refilled by its opener

class FrameTestForm : public PlotForm {
    Q_OBJECT
public:
    explicit FrameTestForm(const PlotFormDefinition& definition = soilLikeDefinition());

    QLineEdit* txtSurveyor;      // SiteSurveyor, text of 30
    QLineEdit* txtElevation;     // Elevation, a small integer
    ui::DataCombo* cboModifier;  // SiteModifier1, from gListSiteModifiers
    ui::DateBox* dateBox;        // MaskEdBox1, Date
    QCheckBox* chkQelUnit;       // QelUnitFlag
    ui::OptionSet* optMeso;      // MesoSlopePosition
    ui::DataGrid* grdOrganic;    // tblOrganicHorizons of the plot
    ui::DropDown* ddwnMycel;     // its MycelAbundance column, from gListMycelAb

    bool allowLeave = true;
    int leaveChecks = 0;
    QStringList grids;  // the PlotIDs the grid was loaded for

protected:
    bool leaveCheck() override;
    void loadChildGrids(qint64 plotId) override;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a registered form as a switch button does and lets its drop-downs fill.
    FrameTestForm* open(const QString& formName = QStringLiteral("frmSoil"));
    // The same for any form on the frame; nullptr when it is not registered.
    PlotForm* openForm(const QString& formName);
    // Clicks the form's "&>" until its plot-number box shows the plot; false
    // when it never does.
    static bool showPlotOn(PlotForm* form, const QLineEdit* plotNumberBox, const QString& plotNumber);
    void letTimerRun(PlotForm* form);
    void setSwitch(const QString& key, const QString& value);

    // A user's keys and clicks.
    static void focus(QWidget* w);
    static void typeInto(QWidget* w, const QString& text);  // replaces the text
    static void key(Qt::Key k);
    static void click(QWidget* button);
    // A user's clicks and keys in a grid.
    static void clickCell(ui::DataGrid* grid, int row, int col);
    // Clicks the cell and types the text into it (replacing what it holds);
    // the cell is still being edited afterwards.
    static void typeCell(ui::DataGrid* grid, int row, int col, const QString& text);
    static void keyIn(Qt::Key k, Qt::KeyboardModifiers mods = {});
    // Clicks a cell and puts text into it as the program would (replacing
    // its text); the cell is still being edited afterwards.
    void typeInCell(ui::DataGrid* grid, int row, const QString& column, const QString& text);
    // Types characters where the focus is.
    static void type(const QString& text);
    // Whether a right click on the control pops up the main window's Edit
    // menu (which is then closed again).
    bool popsEditMenu(QWidget* control);

    // The database.
    // The same file again, opened for reading only, as a file the user may
    // not write is; the form shows the plot it showed.
    void reopenReadOnly(PlotForm* shownOn);
    QVariant stored(const QString& field, const QString& plotNumber);
    qint64 plotId(const QString& plotNumber);
    QString dump();  // every plot row, Nulls told from empty texts
    QString navigator() const;

    test::TestInstall install;
    std::unique_ptr<MdiForm> main;
    qint64 projectId = 0;
    FrameTestForm* form = nullptr;
    QStringList toolShown;  // the validation tool's label texts, as shown
    int toolMadeVisible = 0;
    QStringList copies;     // the form copies run
};

}  // namespace kalto::test
