#pragma once
// frmCWDRpt, the woody debris volume report: a read-only window in place of
// the coarse woody debris form that shows the plot's volume table (one row
// per diameter class, the decay classes 1 to 5 side by side, a total per
// class and a totals row). The table is computed once, as the window opens;
// "&Return" goes back to the form, and the next "&Report" computes afresh.
// The rows the table is made of are also left in the work table TmpCWDrpt
// of the user database.

#include "platform/ui/Ui.h"
#include "shell/UtilitiesMenu.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;

namespace kalto {

namespace ui {
class DataGrid;
}

namespace trees {

inline const QString kWoodyDebrisReportName = QStringLiteral("frmCWDRpt");
inline const QString kWorkTable = QStringLiteral("TmpCWDrpt");

class WoodyDebrisReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit WoodyDebrisReportWindow(QWidget* parent = nullptr);
    ~WoodyDebrisReportWindow() override;

    // Computes the table of the plot and fills the grid; says so when the
    // plot has no piece to report, or why the table could not be made.
    void computeFor(qint64 plotId);
    // "&Return": the coarse woody debris form again, and this window gone.
    void returnToForm();

    QLineEdit* txtPlotNumber() const { return m_plotNumber; }
    QPushButton* Command1() const { return m_return; }
    ui::DataGrid* SSDBGrid1() const { return m_grid; }
    // The pieces the table leaves out, named; hidden when there are none.
    QLabel* lblLeftOut() const { return m_leftOut; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    QLineEdit* m_plotNumber = nullptr;
    QPushButton* m_return = nullptr;
    ui::DataGrid* m_grid = nullptr;
    QLabel* m_leftOut = nullptr;
    QPointer<QMdiSubWindow> m_subWindow;
    UtilitiesMenuHold m_utilities;  // off while the report is up

    friend WoodyDebrisReportWindow* OpenWoodyDebrisReport(qint64 plotId, const QString& plotNumber);
};

// Makes the report window for the plot (at most one exists), computes it and
// shows it maximised in the main window.
WoodyDebrisReportWindow* OpenWoodyDebrisReport(qint64 plotId, const QString& plotNumber);
// The report window while it exists.
WoodyDebrisReportWindow* LoadedWoodyDebrisReport();

}  // namespace trees
}  // namespace kalto
