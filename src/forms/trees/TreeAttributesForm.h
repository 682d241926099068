#pragma once
// frmTreeAttributes, the Tree Attributes for Wildlife form: the wildlife
// trees of the current full plot (the current row of gFullPlots) in a grid
// over tblTreeAttributesWildlife, under the plot's wildlife tree surveyor,
// basal area factor, plot size, minimum diameter and date; the tree
// attribute comments are its notes. From the readings to a tree's top and
// bottom the form works out the tree's length; it may be overtyped.
//
// Other windows call ReadGlobalRec and LoadWildlife (the paste of a copied
// form).

#include "forms/trees/TreeGridForm.h"

#include <array>

namespace kalto::trees {

inline const QString kTreeAttributesFormName = QStringLiteral("frmTreeAttributes");
inline const QString kDateRefused = QStringLiteral("Please enter the date as mm/dd/yyyy, month first.");

class TreeAttributesForm : public TreeGridForm {
    Q_OBJECT
public:
    TreeAttributesForm();
    ~TreeAttributesForm() override;

    // Rebinds the grid to the wildlife trees of the plot in txtPlotID.
    void LoadWildlife() { loadTrees(); }

    QLineEdit* txtWildSurveyor() const { return m_surveyor; }
    QLineEdit* txtMha() const { return m_basalAreaFactor; }
    // 0 the plot size, 1 the minimum diameter, 2 the date.
    QLineEdit* Text1(int index) const;

protected:
    bool checkEntry(QWidget* control) override;
    QString findDefault() const override;
    void treeCellUpdate(ui::GridColumn& column, bool& cancel, bool& numbered) override;

private:
    QLineEdit* m_surveyor = nullptr;
    QLineEdit* m_basalAreaFactor = nullptr;
    std::array<QLineEdit*, 3> m_text1{};
};

// Makes OpenPlotForm("frmTreeAttributes") open this form.
void RegisterTreeAttributesForm();

}  // namespace kalto::trees
