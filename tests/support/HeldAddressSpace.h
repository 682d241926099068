#pragma once
// A test's address space held to a bound: work that grows past it fails
// there (the allocation is refused, or the process ends) instead of taking
// the machine with it. An AddressSanitizer build reserves its shadow memory
// far above any such bound: there the bound is left unset.

#include <QString>
#include <QtGlobal>

#include <sys/resource.h>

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
bool RunInChildProcess(const QString& held, int timeoutMs);

}  // namespace kalto::test
