#pragma once
// frmMensuration, the Mensuration form: the measured trees of the current
// full plot (the current row of gFullPlots) in a grid over tblMensuration,
// with the mensuration surveyor above it and the mensuration comments as the
// form's notes. From the two clinometer readings and the distances of a tree
// the form works out its horizontal distance, its height and its total
// height as the readings are entered; each may be overtyped.
//
// Other windows call ReadGlobalRec and LoadMensuration (the paste of a
// copied form).

#include "forms/trees/TreeGridForm.h"

namespace kalto::trees {

inline const QString kMensurationFormName = QStringLiteral("frmMensuration");
inline const QString kMensurationCaptionPrefix = QStringLiteral("Mensuration Form . Project = ");
inline const QString kSurveyorTooLong = QStringLiteral("Please limit your entry to 30 characters.");

class MensurationForm : public TreeGridForm {
    Q_OBJECT
public:
    MensurationForm();
    ~MensurationForm() override;

    // Rebinds the grid to the trees of the plot in txtPlotID.
    void LoadMensuration() { loadTrees(); }

    QLineEdit* txtMenSurveyor() const { return m_surveyor; }

protected:
    bool checkEntry(QWidget* control) override;
    void treeCellUpdate(ui::GridColumn& column, bool& cancel, bool& numbered) override;

private:
    QLineEdit* m_surveyor = nullptr;
};

// Makes OpenPlotForm("frmMensuration") open this form.
void RegisterMensurationForm();

}  // namespace kalto::trees
