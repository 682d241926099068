#pragma once
// frmSite1, the Site form: page 1 of the ecosystem field form, the location
// and site description of the current full plot (the current row of
// gFullPlots). Built on the data-entry frame from the control table of
// SiteFormLayout: every box, combo, check box and caption at its place with
// its tag, tooltip and lock.
//
// Beyond the frame it adds: the three site flags (normalised in the record
// when a plot is shown, written when their box loses the focus), the box
// rules of SiteRules, the substrate group whose total is checked when the
// focus leaves the group, the leave check TestSlopeAspect before Find,
// "&Main Menu" and the switch buttons, the plot number builder in add mode
// ("Add a New &Plot Number") and in edit mode (a double click or key press
// in the plot number box), and the two narrow combos that open the multiple
// site series and subdominant moisture regime dialogs while their flag is
// checked.
//
// Whoever shows the form positions gFullPlots and calls ReadGlobalRec; its
// activation does not refill it.

#include "forms/PlotForm.h"
#include "forms/site/SiteFormLayout.h"

#include <QPointer>

#include <array>
#include <functional>
#include <map>

class QCheckBox;

namespace kalto {

struct PlotHandOver;
class frmPlotNumber;

namespace ui {
class DataCombo;
class DateBox;
}  // namespace ui

namespace site {

// The windows of other subsystems that the form opens modally; each writes
// its own columns and its own boxes of this form. While one is empty the
// control that would open it does nothing.
struct SiteFormTargets {
    // "Map &Unit Builder" and the locked map-unit boxes (builder's Tag "frmSite1").
    std::function<void()> mapUnitBuilder;
    // "multiple SS" while chkSite is checked; filled from the current row.
    std::function<void()> multipleSiteSeries;
    // "multi. SMR" while chkMoisture is checked.
    std::function<void()> subdominantMoisture;
};
SiteFormTargets& siteFormTargets();

class SiteForm : public PlotForm {
    Q_OBJECT
public:
    SiteForm();
    ~SiteForm() override;

    // Empties the form for a plot the plot number builder has just stored:
    // every box, combo and flag box, the hidden Text1(22) and the notes.
    // txtPlotID, the navigator, the two dialog combos and the record stay.
    void ClearTxts();
    // The leave check: slope, aspect and meso slope position agree. Shows
    // the first broken rule's message and answers false.
    bool TestSlopeAspect();
    // The six substrate percentages added up (empty or no number counts 0).
    double AddSubstrate() const;
    // The Change of lblValidation: the list combos take only entries of
    // their lists while it reads "ON".
    void lblValidationChanged();

    // "Add a New &Plot Number".
    void addNewPlot();
    // The plot number box: the plot number builder on the current plot,
    // shown beside the form without waiting for it.
    void editPlotNumber();
    // "Map &Unit Builder".
    void openMapUnitBuilder();

    // The controls by their names in the table.
    QLineEdit* Text1(int index) const;
    ui::DataCombo* SSDBCombo1(int index) const;
    ui::DateBox* MaskEdBox1() const { return m_date; }
    QLineEdit* txtSubstrate(int index) const;
    QCheckBox* chkBio() const { return m_flags[0]; }
    QCheckBox* chkMoisture() const { return m_flags[1]; }
    QCheckBox* chkSite() const { return m_flags[2]; }
    QPushButton* cmdNewPlot() const { return m_cmdNewPlot; }
    QPushButton* cmdMapUnitBuilder() const { return m_cmdMapUnitBuilder; }
    QLabel* Label2() const { return lblLoading(); }
    // The plot number builder opened from the plot number box, while it is open.
    frmPlotNumber* plotNumberEditor() const;

protected:
    bool leaveCheck() override;
    bool checkEntry(QWidget* control) override;
    void readOwnFields(bool hasRow) override;
    bool commitOwnEntry() override;
    void validationLabelChanged() override { lblValidationChanged(); }
    bool canAddPlot() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* makeControl(const SiteControl& item);
    // Places the control and gives it the tag, tooltip, caption, font and
    // lock of its entry in the layout table.
    void applyLayoutEntry(QWidget* widget, const SiteControl& item);
    void flagFocusIn(int flag);
    void flagFocusOut(int flag);
    void writeFlag(int flag);
    void substrateFocusOut();
    bool substrateTotalPasses();
    bool inSubstrateGroup(const QWidget* widget) const;
    void dialogComboDropped(const SiteControl& item);

    std::map<int, QLineEdit*> m_text1;
    std::map<int, ui::DataCombo*> m_combos;
    std::array<QLineEdit*, 6> m_substrate{};
    std::array<QCheckBox*, 3> m_flags{};
    ui::DateBox* m_date = nullptr;
    QLineEdit* m_polygonMapUnit = nullptr;  // Text1(22): hidden, emptied but never filled
    QPushButton* m_cmdNewPlot = nullptr;
    QPushButton* m_cmdMapUnitBuilder = nullptr;
    QPointer<frmPlotNumber> m_plotNumberEditor;

    // Counts the refills, so that a control that held the focus while the
    // form moved to another plot does not act on the new plot when it is left.
    int m_refills = 0;
    int m_substrateEntered = -1;
    std::array<int, 3> m_flagEntered{-1, -1, -1};
};

// Makes OpenPlotForm("frmSite1") open this form.
void RegisterSiteForm();
// The form, made now when there is none (nullptr when it is not registered).
SiteForm* SiteFormInstance();

// The plot number builder's hand-over of a full plot: a new plot empties
// the form, a renumbered one is shown again from its row; the form is
// shown with the number in the plot number box, which takes the focus.
void ShowSavedPlotOnSite(const PlotHandOver& handOver);
// After an add was cancelled: the form on the plot that is current now.
void ShowSiteAfterCancel(qint64 plotId);

}  // namespace site
}  // namespace kalto
