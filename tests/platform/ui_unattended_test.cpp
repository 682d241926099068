// While the program ends nobody answers: a dialog that would wait for the
// user is closed as its Cancel would, whether it was up before the end began
// or comes up during it, and the unattended state holds for as long as any
// of its holders lives, whatever the order they go in.
#include "platform/ui/Ui.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace kalto;
using namespace kalto::test;

namespace {

// A dialog that a stuck test still gets out of: closed, failing, after the bound.
std::unique_ptr<QDialog> boundedDialog()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("Plot Number"));
    new QLineEdit(dialog.get());
    return dialog;
}

}  // namespace

TEST(Unattended, ADialogShownWhileTheProgramEndsIsClosedUnanswered)
{
    ui::UnattendedBoxes unattended;
    const std::unique_ptr<QDialog> dialog = boundedDialog();
    closeIfStillUp(dialog.get(), QStringLiteral("the dialog closed by the end"));
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST(Unattended, DialogsUpWhenTheEndBeginsAreClosedInnermostFirst)
{
    const std::unique_ptr<QDialog> outer = boundedDialog();
    const std::unique_ptr<QDialog> inner = boundedDialog();
    auto beside = std::make_unique<QDialog>();  // not modal: up beside a form
    beside->show();
    bool innerReturned = false;
    bool endedInside = false;
    QTimer::singleShot(0, outer.get(), [&] {
        QTimer::singleShot(0, inner.get(), [&] {
            // The end begins while both wait, as a signal handled in the
            // inner one's event loop does.
            ui::UnattendedBoxes unattended;
            ui::UnattendedBoxes::closeWaitingWindows();
            endedInside = true;
        });
        closeIfStillUp(inner.get(), QStringLiteral("the inner dialog closed by the end"));
        EXPECT_EQ(inner->exec(), QDialog::Rejected);
        innerReturned = true;
    });
    closeIfStillUp(outer.get(), QStringLiteral("the outer dialog closed by the end"));
    EXPECT_EQ(outer->exec(), QDialog::Rejected);
    EXPECT_TRUE(endedInside);
    EXPECT_TRUE(innerReturned);
    EXPECT_FALSE(beside->isVisible());
}

TEST(Unattended, TheEndHoldsWhileAnyHolderLivesInWhateverOrderTheyGo)
{
    EXPECT_EQ(ui::UnattendedBoxes::current(), nullptr);
    auto first = std::make_unique<ui::UnattendedBoxes>();
    auto second = std::make_unique<ui::UnattendedBoxes>();
    first.reset();  // the main window goes before the program's last holder
    EXPECT_EQ(ui::UnattendedBoxes::current(), second.get());
    {
        const std::unique_ptr<QDialog> dialog = boundedDialog();
        closeIfStillUp(dialog.get(), QStringLiteral("the dialog closed by the end"));
        EXPECT_EQ(dialog->exec(), QDialog::Rejected) << "dialogs are still closed";
    }
    second.reset();
    EXPECT_EQ(ui::UnattendedBoxes::current(), nullptr);

    // Attended again: a dialog waits for its answer.
    const std::unique_ptr<QDialog> dialog = boundedDialog();
    QTimer::singleShot(0, dialog.get(), [&dialog] {
        EXPECT_TRUE(dialog->isVisible()) << "the dialog waits";
        dialog->accept();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
}
