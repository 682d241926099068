#pragma once
// A test's address space held to a bound: work that grows past it fails
// there (the allocation is refused, or the process ends) instead of taking
// the machine with it. An AddressSanitizer build reserves its shadow memory
// far above any such bound: there the bound is left unset. Here too the
// running of a test again in a child process, which such a bound wants.

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QtGlobal>

#include <sys/resource.h>

#include <string>

namespace kalto::test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// This process's address space held to `bytes` while the object lives.
class AddressSpaceHeld {
public:
    explicit AddressSpaceHeld(qint64 bytes);
    ~AddressSpaceHeld();
    AddressSpaceHeld(const AddressSpaceHeld&) = delete;
    AddressSpaceHeld& operator=(const AddressSpaceHeld&) = delete;
    // Whether the bound holds (or needs not, in an AddressSanitizer build).
    bool set() const { return m_set || kAddressSanitizer; }

private:
    rlimit m_before{};
    bool m_set = false;
};

// The current test run again in a process of its own held to the bound,
// failing in the parent with what the child printed. In the test's own
// process: runs the current test again in a child held to `bytes`, waits for
// it (at most `timeoutMs`), fails the test unless the child passed, and
// returns false: the caller returns. In the child: the bound is set and true
// returned: the caller goes on with the test.
bool RunHeldToAddressSpace(qint64 bytes, int timeoutMs);

// The current test run again in a process of its own, for a test that
// sets limits or signals the rest of the run must not see, or whose fault
// ends the process. In the test's own process: runs it in a child, waits
// for it (at most `timeoutMs`), fails the test naming `held` unless the
// child passed, and returns false: the caller returns. In the child: true,
// and the caller goes on with the test.
// `variables` are added to the child's environment.
bool RunInChildProcess(const QString& held, int timeoutMs, const QHash<QString, QString>& variables = {});

// The current test run again in a process of its own with `variables` added
// to its environment, for a test that drives the child from outside (a
// signal, a window closed) and judges how it ended. The child says it
// stands where it is to be driven by printing a marker line (printMarker);
// its own standard output and error are kept apart.
class ChildTestProcess {
public:
    ChildTestProcess() = default;
    ChildTestProcess(const ChildTestProcess&) = delete;
    ChildTestProcess& operator=(const ChildTestProcess&) = delete;

    // Starts the child and waits for `marker` on its standard output, at
    // most `boundMs`: start-up on a loaded machine takes what it takes, the
    // bound is for a child that never gets there. False, and the test failed
    // naming `what` with what the child printed, when it did not start, or
    // ended or ran past the bound first.
    bool startUntilMarker(const QHash<QString, QString>& variables, const char* marker, const QString& what,
                          int boundMs);
    // Sends the child a signal; false when it cannot be sent.
    bool signal(int number);
    // Waits for the child to end, at most `boundMs` (then it is killed):
    // false, and the test failed naming `what` with what the child printed,
    // when it did not; otherwise the test fails too unless it ended normally
    // with status 0.
    bool endsWithin(int boundMs, const QString& what);
    // Kills the child (SIGKILL, as a crash or a power cut stops a program:
    // nothing of its own runs) and waits for its end, at most `boundMs`.
    // False, and the test failed naming `what`, when it did not end so.
    bool killedWithin(int boundMs, const QString& what);

    // All it printed so far, once it ended.
    const QByteArray& out() const { return m_out; }
    QString errors() const { return QString::fromUtf8(m_errors); }

private:
    std::string printed() const { return (m_out + m_errors).toStdString(); }

    QProcess m_child;
    QByteArray m_out;
    QByteArray m_errors;
};

// In the child: `marker` on a line of its own on standard output, at once.
void printMarker(const char* marker);

}  // namespace kalto::test
