#pragma once
// How a benchmark judges what it measured: a limit is a ratio of the measured side against its
// floor, bare Qt (or the same page with fewer rows) measured in the same run as the median of
// interleaved rounds, so that a busy or slow machine, which slows both sides alike, moves
// neither the verdict nor the figure. An absolute cap (one frame, 16 ms; a window held, 100 ms)
// is checked as well only where bare Qt's own floor for the same work, measured in the same
// run, is well inside it: at most half of it. Where the floor itself is past that, the machine
// is too slow or too busy for the cap to say anything about the code, and the line says that
// the cap was left out and why.
//
//   Judge judge;
//   judge.ratio("100-row page", kit, bare, 1.5, Cap{16, bare});
//   judge.pairedRatio("new student form: 1,600 vs 200", big, small, medianOfRoundRatios, 1.5);
//   judge.ratio("one tick in 1,600 vs 200 slips", big, small, 3, Cap{100, bareTick});
//   return judge.failed() ? 1 : 0;

#include <malloc.h>

#include <cstdio>
#include <optional>
#include <string>

namespace zorvane::bench {

// The allocator keeps what it was given for the rest of the run: a large block freed by one
// round is not handed back to the system, to be asked for and faulted in again by the next, so
// a round does not pay for the pages that the rounds before it happened to give back. (An
// explicit malloc_trim still gives them back, for a measure of memory.)
inline void steadyAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

// An absolute limit on the measured side, in ms, and bare Qt's floor for the same work.
struct Cap {
    double ms = 0;
    double floor = -1;

    // Well inside: bare Qt leaves the code at least as much again before the cap.
    bool applies() const { return floor > 0 && floor <= ms / 2; }
};

class Judge {
public:
    explicit Judge(int labelWidth = 58) : width_(labelWidth) {}

    // `measured` against `floor` (ms, both medians of the same run): passes when the ratio is
    // at most `maxRatio` and, where the cap applies, `measured` is under it. Prints one line.
    bool ratio(const std::string& what, double measured, double floor, double maxRatio,
               std::optional<Cap> cap = std::nullopt)
    {
        return pairedRatio(what, measured, floor, floor > 0 ? measured / floor : -1, maxRatio, cap);
    }

    // The same, judged by `r`: the median of the rounds' own ratios, where each round measured
    // both sides one right after the other, so that what the machine did in that round weighs
    // on both. The medians of each side are shown beside it.
    bool pairedRatio(const std::string& what, double measured, double floor, double r, double maxRatio,
                     std::optional<Cap> cap = std::nullopt)
    {
        if (measured < 0 || floor <= 0 || r < 0) {
            std::printf("  %-*s did not finish  FAIL\n", width_, what.c_str());
            std::fflush(stdout);
            failed_ = true;
            return false;
        }
        bool ok = r <= maxRatio;
        std::string limit = format("%.1fx", maxRatio);
        std::string note;
        if (cap) {
            if (cap->applies()) {
                ok = ok && measured < cap->ms;
                limit += format(", %.0f ms", cap->ms);
            } else {
                note = format("\n  %-*s %.0f ms cap left out: bare Qt's own %.2f ms is not well inside it", width_, "",
                              cap->ms, cap->floor);
            }
        }
        std::printf("  %-*s %9.2f ms vs %9.2f ms  %5.2fx (limit %s)  %s%s\n", width_, what.c_str(), measured, floor, r,
                    limit.c_str(), ok ? "ok" : "FAIL", note.c_str());
        std::fflush(stdout);
        failed_ = failed_ || !ok;
        return ok;
    }

    // A check that is no time (bytes, memory, a count): its line is the caller's.
    void record(bool ok) { failed_ = failed_ || !ok; }
    bool failed() const { return failed_; }

private:
    template <typename... Args>
    static std::string format(const char* pattern, Args... args)
    {
        char text[256];
        std::snprintf(text, sizeof text, pattern, args...);
        return text;
    }

    int width_;
    bool failed_ = false;
};

}  // namespace zorvane::bench
