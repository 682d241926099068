#pragma once
// A bound on work that runs inside one call and cannot be waited for from
// outside it (a menu command, a button press): when the call has not
// returned in time, the test process ends, saying what it waited for, rather
// than hanging until the test runner gives up on the whole binary.
#include <condition_variable>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace kalto::test {

class Deadline {
public:
    Deadline(std::string what, int boundMs) : m_what(std::move(what))
    {
        m_watch = std::thread([this, boundMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_ended.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_done; })) {
                std::fprintf(stderr, "%s did not end within %d ms\n", m_what.c_str(), boundMs);
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
    }
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_watch.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;
};

}  // namespace kalto::test
