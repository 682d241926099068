#pragma once
// A test on a screen of a given size: the offscreen platform's one screen
// is set when the program starts (a configuration file of screens), so the
// test runs again in a test program of its own started with that screen.

#include <QSize>

namespace kalto::test {

// In the test's own process (another screen): runs the current test again
// in a child whose one screen is `size`, waits for it (at most
// `timeoutMs`), fails the test unless the child passed, and returns false:
// the caller returns. On a screen of that size: true, and the caller goes on.
bool RunOnScreenOfSize(QSize size, int timeoutMs = 600000);

}  // namespace kalto::test
