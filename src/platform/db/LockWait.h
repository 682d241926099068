#pragma once
// How long a statement waits for another program's lock. Ordinarily each
// statement waits kBusyTimeoutMs on its own; while a LockWaitLimit lives,
// every statement waits up to the one moment it sets instead, so that the
// waits of all the statements run meanwhile add up to no more than it
// allows (the end of the program at log-out may wait a few seconds in all,
// never a few seconds per entry).

#include <QDeadlineTimer>

namespace kalto::db {

class LockWaitLimit {
public:
    explicit LockWaitLimit(int totalMs);
    ~LockWaitLimit();
    LockWaitLimit(const LockWaitLimit&) = delete;
    LockWaitLimit& operator=(const LockWaitLimit&) = delete;

private:
    QDeadlineTimer m_previous;
    bool m_hadPrevious;
};

// How much longer a statement that has waited `waitedMs` for a lock may go
// on waiting; 0 or less: it gives up.
qint64 LockWaitLeft(qint64 waitedMs);

}  // namespace kalto::db
