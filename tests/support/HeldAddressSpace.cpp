#include "support/HeldAddressSpace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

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

// "Suite.Name" of the test now running, as --gtest_filter takes it.
QString currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name());
}

// The current test started again in `child`, with `environment`; false, and
// the test failed, when it did not start.
bool startCurrentTest(QProcess& child, const QProcessEnvironment& environment)
{
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + currentTestName()});
    if (child.waitForStarted(30000))
        return true;
    ADD_FAILURE() << "the test's child process did not start: " << child.errorString().toStdString();
    return false;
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

bool RunInChildProcess(const QString& held, int timeoutMs, const QHash<QString, QString>& variables)
{
    const QString name = currentTestName();
    if (qEnvironmentVariable(kChildVariable) == name) return true;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), name);
    for (auto it = variables.begin(); it != variables.end(); ++it)
        environment.insert(it.key(), it.value());
    // The child makes a registry of its own.
    environment.remove(QStringLiteral("KALTO5_REGISTRY"));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (!startCurrentTest(child, environment))
        return false;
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

bool ChildTestProcess::startUntilMarker(const QHash<QString, QString>& variables, const char* marker,
                                        const QString& what, int boundMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        environment.insert(it.key(), it.value());
    if (!startCurrentTest(m_child, environment))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!m_out.contains(marker) && m_child.state() == QProcess::Running && waited.elapsed() < boundMs) {
        (void)m_child.waitForReadyRead(1000);
        m_out += m_child.readAllStandardOutput();
    }
    m_out += m_child.readAllStandardOutput();
    if (m_out.contains(marker))
        return true;
    m_errors += m_child.readAllStandardError();
    ADD_FAILURE() << "the child did not reach " << what.toStdString() << " within " << boundMs / 1000 << " s\n"
                  << printed();
    return false;
}

bool ChildTestProcess::signal(int number)
{
    return m_child.state() == QProcess::Running && ::kill(pid_t(m_child.processId()), number) == 0;
}

bool ChildTestProcess::endsWithin(int boundMs, const QString& what)
{
    const bool ended = m_child.waitForFinished(boundMs);
    if (!ended) {
        m_child.kill();
        (void)m_child.waitForFinished(30000);
    }
    m_out += m_child.readAllStandardOutput();
    m_errors += m_child.readAllStandardError();
    if (!ended) {
        ADD_FAILURE() << "the child did not end within " << boundMs / 1000 << " s of " << what.toStdString() << "\n"
                      << printed();
        return false;
    }
    EXPECT_EQ(m_child.exitStatus(), QProcess::NormalExit) << printed();
    EXPECT_EQ(m_child.exitCode(), 0) << printed();
    return true;
}

bool ChildTestProcess::killedWithin(int boundMs, const QString& what)
{
    if (!signal(SIGKILL)) {
        ADD_FAILURE() << "the child could not be killed " << what.toStdString() << "\n" << printed();
        return false;
    }
    const bool ended = m_child.waitForFinished(boundMs);
    m_out += m_child.readAllStandardOutput();
    m_errors += m_child.readAllStandardError();
    if (!ended || m_child.exitStatus() != QProcess::CrashExit) {
        ADD_FAILURE() << "the child did not end by the kill " << what.toStdString() << " within " << boundMs / 1000
                      << " s\n" << printed();
        return false;
    }
    return true;
}

void printMarker(const char* marker)
{
    std::fputs(marker, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

}  // namespace kalto::test
