#pragma once
// One running copy of the program per user: an exclusive lock on a file in
// the user's runtime folder. The kernel drops the lock when the process ends,
// however it ends, so a crashed copy never blocks the next start.

#include <QString>
#include <memory>

namespace kalto {

class InstanceLock {
public:
    // The lock, or nullptr when another process (or another lock in this
    // process) holds it. A lock file that cannot be made at all does not stop
    // the program: the lock is then given without guarding anything.
    static std::unique_ptr<InstanceLock> acquire(const QString& lockPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool guarding() const { return m_fd >= 0; }

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// $XDG_RUNTIME_DIR/kalto5.lock, or a per-user file in the temporary folder
// when there is no runtime folder.
QString DefaultLockPath();

namespace detail {
// The low-level step, usable between fork() and exec(): the descriptor that
// holds the lock, -1 when it is held elsewhere, -2 when the file cannot be
// opened.
int lockFile(const char* path);
}  // namespace detail

}  // namespace kalto
