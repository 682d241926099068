/*
 * Keeps one process-wide deadline that nested guards tighten and then restore, and derives from it
 * how long a lock wait may last.
 */
#include "platform/db/LockWait.h"

#include "platform/db/Database.h"

#include <optional>

namespace kalto::db {

namespace {

std::optional<QDeadlineTimer>& limit()
{
    static std::optional<QDeadlineTimer> until;
    return until;
}

}  // namespace

LockWaitLimit::LockWaitLimit(int totalMs) : m_hadPrevious(limit().has_value())
{
    if (m_hadPrevious)
        m_previous = *limit();
    const QDeadlineTimer mine(totalMs);
    // One set within another never waits longer than the outer one allows.
    limit() = m_hadPrevious && m_previous < mine ? m_previous : mine;
}

// Guards must end in reverse order of creation, since each restores the deadline it found.
LockWaitLimit::~LockWaitLimit()
{
    if (m_hadPrevious)
        limit() = m_previous;
    else
        limit().reset();
}

qint64 LockWaitLeft(qint64 waitedMs)
{
    // The deadline already accounts for elapsed time, so waitedMs is ignored here.
    if (limit())
        return limit()->remainingTime();
    return kBusyTimeoutMs - waitedMs;
}

}  // namespace kalto::db
