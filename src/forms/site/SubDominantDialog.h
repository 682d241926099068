#pragma once
// frmSubDominant, "SubDominant SMR and Range of SMR": beside the dominant
// soil moisture regime chosen on the Site form (shown only), the
// subdominant regime from the moisture code list and a short range text.
// Return writes the two into the plot row and closes; there is no Cancel.

#include "forms/site/SiteDialogSupport.h"

class QLineEdit;

namespace kalto::ui {
class DataCombo;
}

namespace kalto::site {

class frmSubDominant : public ReturnDialog {
    Q_OBJECT
public:
    // Filled from the caller's moisture regime box and plot row.
    explicit frmSubDominant(SiteDialogCaller caller, QWidget* parent = nullptr);
    ~frmSubDominant() override;

    QLineEdit* txtMoistureD() const { return m_dominant; }
    ui::DataCombo* cboMoistureSub() const { return m_sub; }
    QLineEdit* txtMoistureRange() const { return m_range; }

protected:
    void activated() override;
    void fillLists() override;
    void onReturn() override;

private:
    bool leaveCombo();
    bool leaveRange();

    QLineEdit* m_dominant = nullptr;
    ui::DataCombo* m_sub = nullptr;
    QLineEdit* m_range = nullptr;
};

// Shows the dialog for the Site form and waits for its Return: the form is
// disabled meanwhile and enabled again afterwards, whatever happened.
void ShowSubdominantMoisture(const SiteDialogCaller& caller);

}  // namespace kalto::site
