#pragma once
// The files this process may write held to a number of bytes while an
// object lives, with the signal for a file grown past it ignored: a write
// beyond it fails as on a full disk, and the program is not ended. Left as
// the program set it (`keepSignal`), the signal ends a process whose
// program does not ignore it: for a test in a child process of its own
// (RunInChildProcess, HeldAddressSpace.h). The settings file is held too:
// what it cannot take meanwhile (a folder remembered by a file dialog) is
// kept for the run as always, and not told, since the tests are about the
// files they write.

#include "platform/registry/Registry.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace kalto::test {

class FileSizeHeld {
public:
    enum Signal { IgnoreSignal, KeepSignal };
    explicit FileSizeHeld(rlim_t bytes, Signal signal = IgnoreSignal)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, signal == IgnoreSignal ? &ignore : nullptr, &m_signal);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit held = m_before;
        held.rlim_cur = std::min(bytes, m_before.rlim_max);
        m_set = setrlimit(RLIMIT_FSIZE, &held) == 0;
        m_told = registry::SetStoreFailureHook({});
    }
    ~FileSizeHeld()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        sigaction(SIGXFSZ, &m_signal, nullptr);
        registry::SetStoreFailureHook(m_told);
    }
    FileSizeHeld(const FileSizeHeld&) = delete;
    FileSizeHeld& operator=(const FileSizeHeld&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    struct sigaction m_signal {};
    bool m_set = false;
    std::function<void(const registry::StoreFailure&)> m_told;
};

}  // namespace kalto::test
