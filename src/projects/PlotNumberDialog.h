#pragma once
// The plot number builder: adds a plot to the open project or renumbers the
// plot it was opened on, in the full-plot or the ground-inspection recordset.
// Ordinary projects take free text; site-index projects take either the seven
// parts of a permanent-sample-plot number or free text.

#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kalto {

// What the builder hands to the form that shows the plot.
struct PlotHandOver {
    qint64 plotId = 0;
    QString plotNumber;
    bool groundInspection = false;
    bool added = false;  // a new plot, not a renumbered one
};

// Filled in by the windows that show plots (the site form, the first
// ground-inspection page and the main window): shows the plot saved by the
// builder, or after a cancelled add the plot the forms were on before it
// (the last plot when they were on none).
struct PlotNumberTargets {
    std::function<void(const PlotHandOver&)> showSavedPlot;
    std::function<void(bool groundInspection, qint64 plotId)> showPlotAfterCancel;
};
PlotNumberTargets& plotNumberTargets();

class frmPlotNumber : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPlotNumber = 15;
    static constexpr int kPartCount = 7;
    static const int kPartWidths[kPartCount];
    static const char* const kPartColumns[kPartCount];

    // Reads gPlotDialogGroundInspection and gPlotDialogAddNew; when adding,
    // appends the new plot at once.
    explicit frmPlotNumber(QWidget* mainWindow = nullptr);
    ~frmPlotNumber() override;

    // False when the database refused the new plot or could not be read:
    // exec() then says why and returns Rejected without showing anything;
    // whoever shows the builder without exec() calls reportFailure() instead.
    bool ready() const { return !m_failure; }
    void reportFailure();
    int exec() override;

    // 0 free text of an ordinary project, 1 site-index parts, 2 site-index free text.
    int entryMode() const;
    qint64 plotId() const { return m_plotId; }

protected:
    void reject() override;

private:
    void load();
    void choosePsp(bool psp);
    void onAddEdit();
    void focusEntry();
    void partEdited(int index);
    void place(QWidget* mainWindow);
    // After the new plot was removed: the recordset back on the plot it
    // stood on before, or on its last plot when that one is gone; that
    // plot's PlotID, 0 when no plot is left.
    qint64 returnToPlotBefore();

    db::RecordsetPtr m_plots;
    bool m_groundInspection = false;
    bool m_addNew = false;
    qint64 m_plotId = 0;
    qint64 m_cameFrom = 0;  // the plot the recordset stood on before an add
    bool m_siteIndex = false;

    QGroupBox* m_frame = nullptr;
    QRadioButton* m_psp = nullptr;
    QRadioButton* m_other = nullptr;
    QLineEdit* m_parts[kPartCount] = {};
    QLabel* m_partLabels[kPartCount] = {};
    QLabel* m_textLabel = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_addEdit = nullptr;
    QPushButton* m_cancel = nullptr;
    UtilitiesMenuHold m_utilities;
    bool m_done = false;
    std::optional<db::DbError> m_failure;
};

}  // namespace kalto
