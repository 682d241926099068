#pragma once
// Resident memory of one side of a comparison. The process's peak resident
// size only ever grows, so one side's figure would carry the other side's
// (and the set-up's) peak. Writing "5" to /proc/self/clear_refs sets the
// high-water mark (VmHWM) back to the present resident size (VmRSS); each
// measured run starts there, so its peak is its own. "before" is the
// resident size at that reset, "peak" the high-water mark after the run;
// over several runs, the run with the highest peak is kept. Heap memory
// freed earlier is given back to the system first (malloc_trim), so that
// "before" counts what is live and a run cannot hide its growth in memory
// an earlier step freed.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kalto::bench {

// A field of /proc/self/status given in kB ("VmRSS:", "VmHWM:"), in MB.
inline double statusMb(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double mb = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, n) == 0) {
            mb = std::strtod(line + n, nullptr) / 1024.0;
            break;
        }
    std::fclose(status);
    return mb;
}

// Sets the peak resident size back to the present one; false where the
// system does not allow it (the peak then still holds earlier work).
inline bool resetPeakResident()
{
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (!clear) return false;
    const bool written = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && written;
}

struct Memory {
    double before = 0;
    double peak = 0;
    bool isolated = true;
};

// Runs the work with the peak reset before it; `largest` keeps the run with
// the highest peak.
template <typename Work>
decltype(auto) watchMemory(Memory& largest, Work&& work)
{
    malloc_trim(0);
    const bool isolated = resetPeakResident();
    const double before = statusMb("VmRSS:");
    struct After {
        Memory& largest;
        double before;
        bool isolated;
        ~After()
        {
            const double peak = statusMb("VmHWM:");
            if (peak >= largest.peak) largest = {before, peak, isolated};
        }
    } after{largest, before, isolated};
    return std::forward<Work>(work)();
}

// "peak resident memory ... MB before, ... MB at the peak (+...)".
inline void printMemory(const char* what, const Memory& m)
{
    std::printf("| %s | %.0f MB | %.0f MB | +%.0f MB |%s\n", what, m.before, m.peak, m.peak - m.before,
                m.isolated ? "" : " (peak not reset: includes earlier work)");
}

inline void printMemoryHeading(const char* size)
{
    std::printf("\nPeak resident memory of the program side (%s): freed heap given back (malloc_trim), the\n"
                "peak reset through /proc/self/clear_refs to the resident size (\"before\"), the high-water mark\n"
                "VmHWM read after the run (\"peak\"); the run with the highest peak.\n"
                "| work | before | peak | growth |\n|---|---|---|---|\n",
                size);
}

}  // namespace kalto::bench
