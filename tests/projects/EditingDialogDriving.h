#pragma once
// Driving the project and plot editing dialog as a user does: its modal
// run scripted, text typed key by key, access keys, the main window's
// Utilities menu opened with a click, and a row of the combo's list picked.
#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/ListData.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectEditing.h"
#include "projects/ProjectManager.h"
#include "shell/MdiForm.h"
#include "support/KeysTyped.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kalto::test {

// What a test of the project windows leaves behind goes: the site form's
// registration and the windows' targets.
inline void ForgetProjectWindows()
{
    UnregisterPlotForm(site::kSiteFormName);
    plotNumberTargets() = {};
    projectManagerTargets() = {};
    projectEditingTargets() = {};
}

// Runs `drive` on the editing dialog that the next exec() shows. The dialog
// must have closed itself by the end; if not, the test fails and the dialog
// is closed so that the test goes on.
inline void inEditingDialog(std::function<void(frmProjectEditing&)> drive)
{
    whenModal<frmProjectEditing>([drive](frmProjectEditing* dialog) {
        QApplication::setActiveWindow(dialog);
        (void)kalto::test::activateWindow(dialog);
        drive(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
}

// Keys as typed; a letter beyond ASCII comes as the keyboard sends it, as text.
inline void typeInto(QWidget* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    TypeKeys(target, text);
}

inline void typeIntoCombo(ui::DataCombo* combo, const QString& text) { typeInto(combo->lineEdit(), text); }

inline void accessKey(QWidget* dialog, Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, key, Qt::AltModifier);
}

// The combo's list dropped with F4, row `row` made current, taken with Enter.
inline void pickComboRow(ui::DataCombo* combo, int row)
{
    combo->lineEdit()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(combo->lineEdit(), Qt::Key_F4);
    ASSERT_TRUE(combo->isDroppedDown());
    QTableView* view = combo->popup()->view();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(combo->isDroppedDown());
}

inline QStringList comboValues(const ui::DataCombo* combo)
{
    QStringList values;
    for (int r = 0; r < combo->rows(); ++r)
        values << combo->list().value(r);
    return values;
}

// The texts of the boxes a script saw, in order.
inline QStringList shownTexts(const ui::TestScript& script)
{
    QStringList texts;
    for (const ui::ShownBox& box : script.shown())
        texts << box.text;
    return texts;
}

// "&Utilities" opened with a click on the menu bar, then the item's access key.
inline void chooseFromUtilities(MdiForm& main, Qt::Key item)
{
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(kalto::test::activateWindow(&main));
    QMenuBar* bar = main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main.mnuUtilities()).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kalto::test::kStateBoundMs))
        << "the Utilities menu did not open";
    QTest::keyClick(QApplication::activePopupWidget(), item);
}

}  // namespace kalto::test
