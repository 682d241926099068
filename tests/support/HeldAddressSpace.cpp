#include "support/HeldAddressSpace.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace kalto::test {

namespace {

const char kChildVariable[] = "KALTO5_HELD_TEST";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace

bool RunHeldToAddressSpace(qint64 bytes, int timeoutMs)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name());
    if (qEnvironmentVariable(kChildVariable) == name) {
        // Its shadow memory is reserved far above any bound.
        if (kAddressSanitizer)
            return true;
        rlimit limit{};
        EXPECT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(bytes));
        EXPECT_EQ(setrlimit(RLIMIT_AS, &limit), 0) << "the address space held to " << bytes << " bytes";
        return true;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), name);
    // The child makes a registry of its own.
    environment.remove(QStringLiteral("KALTO5_REGISTRY"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    if (!child.waitForStarted(30000)) {
        ADD_FAILURE() << "the test's child process did not start: " << child.errorString().toStdString();
        return false;
    }
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        (void)child.waitForFinished(30000);
        ADD_FAILURE() << "the test's child process did not end within " << timeoutMs / 1000 << " s:\n"
                      << child.readAll().toStdString();
        return false;
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test"))
        << "the test in its child process, held to " << bytes << " bytes, failed:\n"
        << output.toStdString();
    return false;
}

}  // namespace kalto::test
