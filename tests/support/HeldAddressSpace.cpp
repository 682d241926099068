#include "support/HeldAddressSpace.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace kalto::test {

namespace {

const char kChildVariable[] = "KALTO5_HELD_TEST";

// The soft limit lowered to `bytes` (never raised); `before` is what it was.
bool hold(qint64 bytes, rlimit& before)
{
    if (getrlimit(RLIMIT_AS, &before) != 0)
        return false;
    rlimit held = before;
    held.rlim_cur = std::min(before.rlim_cur, rlim_t(bytes));
    return setrlimit(RLIMIT_AS, &held) == 0;
}

}  // namespace

AddressSpaceHeld::AddressSpaceHeld(qint64 bytes)
{
    if (!kAddressSanitizer)
        m_set = hold(bytes, m_before);
}

AddressSpaceHeld::~AddressSpaceHeld()
{
    if (m_set)
        setrlimit(RLIMIT_AS, &m_before);
}

bool RunHeldToAddressSpace(qint64 bytes, int timeoutMs)
{
    if (!RunInChildProcess(QStringLiteral("held to %1 bytes").arg(bytes), timeoutMs)) return false;
    // Held for the rest of the child's life.
    rlimit before{};
    EXPECT_TRUE(kAddressSanitizer || hold(bytes, before)) << "the address space held to " << bytes << " bytes";
    return true;
}

bool RunInChildProcess(const QString& held, int timeoutMs)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name());
    if (qEnvironmentVariable(kChildVariable) == name) return true;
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
        << "the test in its child process, " << held.toStdString() << ", failed:\n"
        << output.toStdString();
    return false;
}

}  // namespace kalto::test
