#pragma once
// The site form's classification dialogs on the site form's fixture, wired
// as the program wires them: plot P01 lies in COAST / CWH / dm, site series
// 01; two ground-inspection plots (G01, G02) with a stand-in for page 1 of
// the ground-inspection form, which offers its classification boxes and
// validation label by the names that page gives them.

#include "site_form_fixture.h"

#include "forms/site/SiteDialogCaller.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>

#include <functional>
#include <memory>

namespace kalto::ui {
class DataCombo;
}

namespace kalto::test {

class SiteDialogsTest : public SiteFormTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the site form on P01.
    bool openSiteOnP01();
    // Ticks a flag box of the site form and leaves it, so that its column is written.
    void tick(QCheckBox* flag);
    // The caller as the site form and the ground-inspection page hand it over.
    site::SiteDialogCaller siteCaller();
    site::SiteDialogCaller pageCaller();
    QLineEdit* pageBox(int index);

    // Runs `open`, which shows a modal dialog of the kind, and `act` on the
    // dialog once it is up. A dialog that act leaves open is closed, as a
    // failure, so that no test hangs.
    template <typename Dialog>
    void whileOpen(const std::function<void()>& open, const std::function<void(Dialog*)>& act)
    {
        bool acted = false;
        whenModal<Dialog>([&](Dialog* dialog) {
            acted = true;
            act(dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->done(QDialog::Rejected);
            }
        });
        open();
        EXPECT_TRUE(acted) << "the dialog opened";
    }

    // Waits until the dialog's Timer1 has filled its lists.
    static void waitForLists(QDialog* dialog);
    // A key with Alt, as an access key is pressed.
    static void altKey(Qt::Key key);
    // Drops the combo's list down and clicks a row of it.
    static void pickRow(ui::DataCombo* combo, int row);

    // Every column of a plot row by name.
    QMap<QString, QVariant> row(const QString& plotNumber);
    // The columns whose values differ between two reads of a row.
    static QStringList changed(const QMap<QString, QVariant>& before, const QMap<QString, QVariant>& after);

    // Makes every update of tblPlotData fail as a locked database would.
    void refusePlotWrites();

    std::unique_ptr<QWidget> page;  // stand-in for frmORLANTI
    QLabel* pageValidation = nullptr;
};

}  // namespace kalto::test
