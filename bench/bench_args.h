#pragma once
// The command line of a benchmark program: the program's own options are taken out, the rest
// goes to Google Benchmark, with several interleaved repetitions unless a number was given, so
// that a busy machine slows every benchmark of a pair alike.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zorvane::bench {

struct BenchArgs {
    std::vector<char*> argv;  // ends with nullptr, as benchmark::Initialize wants
    int argc = 0;
    std::string filter;  // the regular expression of --benchmark_filter, if given
    bool filterGiven() const { return !filter.empty(); }
};

// `own` answers true for an option the program takes itself; `repetitions` is the number of
// interleaved repetitions unless the command line gives one.
inline BenchArgs benchArgs(int argc, char** argv, const std::function<bool(const char*)>& own, int rounds = 6)
{
    static std::string repetitionsOption;
    repetitionsOption = "--benchmark_repetitions=" + std::to_string(rounds);
    char* repetitions = repetitionsOption.data();
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    BenchArgs out;
    bool repetitionsGiven = false;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && own(argv[i]))
            continue;
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0;
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0)
            out.filter = argv[i] + 19;
        out.argv.push_back(argv[i]);
    }
    if (!repetitionsGiven) {
        out.argv.push_back(repetitions);
        out.argv.push_back(interleave);
    }
    out.argc = static_cast<int>(out.argv.size());
    out.argv.push_back(nullptr);
    return out;
}

}  // namespace zorvane::bench
