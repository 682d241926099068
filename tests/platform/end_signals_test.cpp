// The desktop's ending signals reach the program as a call on its event
// loop, one call per signal, while the object they were routed to lives.
#include "platform/ui/EndSignals.h"
#include "support/ModalDialog.h"

#include <QCoreApplication>
#include <QObject>

#include <csignal>
#include <memory>

#include <gtest/gtest.h>

using namespace kalto;

TEST(EndSignals, EachEndingSignalIsHandledOnTheEventLoop)
{
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        QObject context;
        int calls = 0;
        ASSERT_TRUE(ui::onEndSignals(&context, [&calls] { ++calls; }));
        ASSERT_EQ(std::raise(sig), 0);
        EXPECT_EQ(calls, 0) << "nothing runs inside the signal handler";
        EXPECT_TRUE(test::waitFor([&calls] { return calls > 0; }, QStringLiteral("the signal to be handled")));
        EXPECT_EQ(calls, 1);
    }
    // Routed to an object that is gone, a signal does nothing.
    int calls = 0;
    {
        QObject gone;
        ui::onEndSignals(&gone, [&calls] { ++calls; });
    }
    ASSERT_EQ(std::raise(SIGTERM), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
