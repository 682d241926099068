#pragma once
// A test run again in a process of its own whose address space is held to a
// bound: work that grows past it fails there (the allocation is refused, or
// the process ends) instead of taking the machine with it, and the test
// fails in the parent with what the child printed.

#include <QtGlobal>

namespace kalto::test {

// In the test's own process: runs the current test again in a child held
// to `bytes`, waits for it (at most `timeoutMs`), fails the test unless the
// child passed, and returns false: the caller returns. In the child: the
// bound is set and true returned: the caller goes on with the test.
bool RunHeldToAddressSpace(qint64 bytes, int timeoutMs);

}  // namespace kalto::test
