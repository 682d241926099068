#pragma once
// frmMultiSite, "Multiple Site Series": up to three site series of a plot
// with their percentages and a range text. Site series 1 (the dominant one)
// comes from the caller and is only shown; site series 2 and 3 are picked
// from the site series of the caller's region, zone and subzone. The
// percentages are checked and rebalanced as each box is left; Return checks
// them as whole numbers, writes the six fields into the caller's plot row
// and closes. There is no Cancel: the caller waits, disabled, for Return.

#include "forms/site/MultiSiteRules.h"
#include "forms/site/SiteDialogSupport.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QLineEdit;

namespace kalto::ui {
class DataCombo;
}

namespace kalto::site {

class frmMultiSite : public ReturnDialog {
    Q_OBJECT
public:
    // Filled from the caller's plot as its opener does it.
    explicit frmMultiSite(SiteDialogCaller caller, QWidget* parent = nullptr);
    ~frmMultiSite() override;

    // Text(0) site series 1, Text(1) to Text(3) the percentages, Text(4) the range.
    QLineEdit* Text(int index) const;
    // cbo(0) site series 2, cbo(1) site series 3.
    ui::DataCombo* cbo(int index) const;

protected:
    void loaded() override;
    void activated() override;
    void fillLists() override;
    void onReturn() override;

private:
    void build();
    void fillFromCaller();
    bool leaveCombo(int index);
    bool leavePercent(int box);
    bool leaveRange();
    bool commitFocused();
    SitePercents percents() const;
    void showPercents(const SitePercents& texts);

    std::array<QLineEdit*, 5> m_text{};
    std::array<ui::DataCombo*, 2> m_cbo{};
    // Each control's check as its loss of focus runs it; false: refused.
    std::vector<std::pair<QWidget*, std::function<bool()>>> m_checks;
};

// Shows the dialog for the caller and waits for its Return: the caller is
// disabled meanwhile and enabled again afterwards, whatever happened.
void ShowMultipleSiteSeries(const SiteDialogCaller& caller);

}  // namespace kalto::site
