#pragma once

// A small window that uses every feature of the control layer, the way the
// data forms will: a code combo, a date box, an option set, a bound horizon
// grid (a child table joined to its plot) with column groups, drop-downs, a
// check box, a number format and a comment button, an unbound tree/shrub grid
// with ':' as field separator, and a plain box to take the focus. A fixture
// database of its own backs the bound grid.

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/OptionSet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

namespace kalto::test {

// A list as one readable text, for comparisons whose failures should show it.
inline std::string joined(const QStringList& list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

// Shows a window and makes it the active one, so that focus changes work
// under the offscreen platform.
void showActive(QWidget* window);

class ControlsTestWindow : public QWidget {
    Q_OBJECT
public:
    ControlsTestWindow();
    ~ControlsTestWindow() override;

    // The fixture: two plots, three horizons of plot 1, one of plot 2.
    db::DatabasePtr db;
    qint64 plot1 = 0;
    qint64 plot2 = 0;

    // Loads the horizon grid for a plot, as a form's loader does.
    void loadHorizons(qint64 plotId);
    // Fills the unbound grid from rows of "species:A1:A2:Attr".
    void loadTreeShrub(const QStringList& rows);

    ui::DataCombo* cboCode;
    ui::DateBox* dateBox;
    ui::OptionSet* optSet;
    ui::DataGrid* grdHorizon;
    ui::DataGrid* grdTree;
    ui::DropDown* ddwnRoots;
    ui::DropDown* ddwnSpecies;
    QLineEdit* txtOther;
    QPushButton* cmdOk;

    // The window's switches.
    bool validationOn = true;     // list validation of the drop-downs
    int maxDepth = 500;           // DepthUpper above it is refused in the cell
    bool refuseRowWithoutHorizon = true;
    qint64 currentPlot = 0;

    // What the handlers saw, in order.
    QStringList log;
    QList<int> deletedRows;

private:
    QTemporaryDir m_dir;
    db::RecordsetPtr m_species;
};

}  // namespace kalto::test
