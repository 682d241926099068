#pragma once
// Timing for the benchmarks that measure the program beside plain SQLite:
// elapsed time and the processor time of a piece of work, the latter being
// the steadier on a busy machine (waits for the disk only show in elapsed
// time), and the median of several runs. The processor time is that of every
// thread of the process: work the program shares out among threads of its
// own (a check of a file, a compaction, a sync) costs what all of them take.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace kalto::bench {

// Elapsed and processor seconds of one run.
struct Time {
    double elapsed = 0;
    double cpu = 0;
};

inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Elapsed time, and processor time of every thread of the process.
inline Time seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = processSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), processSeconds() - cpu};
}

// The same: kept for the benchmarks that name it.
inline Time timedAllThreads(const std::function<void()>& work) { return seconds(work); }

// The process's peak resident size so far, in MB.
inline double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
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

// One line of a comparison: the program's runs beside plain SQLite's.
struct ComparisonLine {
    const char* step;
    const std::vector<Time>* program;
    const std::vector<Time>* plain;
};

// The medians in milliseconds, elapsed then processor time, as two tables
// headed by `heading` (the size of the data, e.g. "100000 plots").
inline void printMillisecondTables(const char* heading, const std::vector<ComparisonLine>& lines)
{
    for (const bool cpu : {false, true}) {
        const auto ms = [cpu](const Time& t) { return 1000.0 * (cpu ? t.cpu : t.elapsed); };
        std::printf("\n%s\n| %s | tool | plain SQLite | ratio |\n|---|---|---|---|\n",
                    cpu ? "Processor time of every thread:" : "Elapsed time:", heading);
        for (const ComparisonLine& line : lines) {
            const Time t = median(*line.program), p = median(*line.plain);
            std::printf("| %s | %.3f ms | %.3f ms | %.1fx |\n", line.step, ms(t), ms(p), ms(t) / ms(p));
        }
    }
}

[[noreturn]] inline void die(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
    std::exit(1);
}

}  // namespace kalto::bench
