#pragma once
// Timing for the benchmarks that measure the program beside plain SQLite:
// elapsed time and the thread's processor time of a piece of work, the
// latter being the steadier on a busy machine (waits for the disk only show
// in elapsed time), and the median of several runs.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace kalto::bench {

inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Elapsed and processor seconds of one run.
struct Time {
    double elapsed = 0;
    double cpu = 0;
};

inline Time seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), threadSeconds() - cpu};
}

// Each figure's median on its own.
inline Time median(std::vector<Time> v)
{
    Time m;
    std::sort(v.begin(), v.end(), [](const Time& a, const Time& b) { return a.elapsed < b.elapsed; });
    m.elapsed = v[v.size() / 2].elapsed;
    std::sort(v.begin(), v.end(), [](const Time& a, const Time& b) { return a.cpu < b.cpu; });
    m.cpu = v[v.size() / 2].cpu;
    return m;
}

[[noreturn]] inline void die(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
    std::exit(1);
}

}  // namespace kalto::bench
