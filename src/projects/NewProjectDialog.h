#pragma once
// The dialog that asks for a new project's name and type. It writes nothing
// to the database: on Continue it hands the name, type and Stem Analysis
// choice to the project manager through the process-wide project state.

#include "platform/ui/Ui.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kalto {

class frmNewProject : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 20;

    explicit frmNewProject(QWidget* parent = nullptr);
    ~frmNewProject() override;

    // The type option chosen so far: -1 none, 0 "Kalto", 1 "SIQEL".
    int chosenType() const { return m_type; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void chooseType(int type);
    void onContinue();
    bool nameTooLong() const;

    QLineEdit* m_name = nullptr;
    QRadioButton* m_options[2] = {nullptr, nullptr};
    QCheckBox* m_stemAnalysis = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_cancel = nullptr;
    UtilitiesMenuHold m_utilities;
    int m_type = -1;
    bool m_refusing = false;
};

}  // namespace kalto
