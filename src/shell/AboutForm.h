#pragma once
// frmAbout: what the program is for. Shown modally from the Help menu.

#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <optional>

namespace kalto {

class AboutForm : public QDialog {
    Q_OBJECT
public:
    AboutForm();
    QLabel* Label(int number) const;  // 1, 2 or 3
    QPushButton* cmdOK() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_picture;
    QLabel* m_label1;
    QLabel* m_label2;
    QLabel* m_label3;
    QPushButton* m_ok;
    std::optional<UtilitiesMenuHold> m_utilities;
};

AboutForm* frmAbout();
bool frmAboutLoaded();

}  // namespace kalto
