// The waits of the test support end, failing the test with what they waited
// for, whatever the code under test does: CI never hangs.

#include "support/ModalDialog.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kalto;

TEST(TestSupportWaits, AModalDialogThatNeverClosesFailsWithinTheBoundAndIsClosed)
{
    QDialog dialog;  // nothing in it closes it
    bool acted = false;
    QElapsedTimer clock;
    clock.start();
    // The wait is set up before exec(), which blocks in its own event loop until the dialog
    // closes. The macro passes only on exactly one non-fatal failure containing this text.
    EXPECT_NONFATAL_FAILURE(
        {
            test::whenModal<QDialog>([&acted](QDialog*) { acted = true; }, 300);
            dialog.exec();
        },
        "was still up after 300 ms");
    EXPECT_TRUE(acted);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TestSupportWaits, AModalDialogThatNeverComesFailsAndOneOfAnotherKindIsClosed)
{
    // No dialog opens here, so qWait keeps events running past the 200 ms bound; the failure has
    // to come before the block ends to be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            test::whenModal<QDialog>([](QDialog*) {}, 200);
            QTest::qWait(400);
        },
        "no modal QDialog came up within 200 ms");

    QDialog other;
    QElapsedTimer clock;
    clock.start();
    // A plain QDialog is no QFileDialog, so exec() returns only once the helper closes it.
    EXPECT_NONFATAL_FAILURE(
        {
            test::whenModal<QFileDialog>([](QFileDialog*) {}, 300);
            other.exec();
        },
        "no modal QFileDialog came up within 300 ms (a QDialog was up instead; the test closed it)");
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(TestSupportWaits, AWaitForAConditionThatNeverHoldsSaysWhatItWaitedFor)
{
    // A true result would make the inner EXPECT_FALSE add a second failure, which the macro
    // rejects.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(test::waitFor([] { return false; }, QStringLiteral("the sky to fall"), 100)),
                            "waited 100 ms for the sky to fall");
}
