// What the client adds to the cost of reading a large list reply, against nlohmann's bare
// parse of the same bytes:
//   BM_BareParse      nlohmann::ordered_json::parse of the body
//   BM_ClientParse    the client's reading of the body up to its JSON value: charset of the
//                     Content-Type, strict decoding, parseJsonOrNull
//   BM_ClientDecode   the client's whole path to a page of rows: charset of the Content-Type,
//                     strict decoding, parseJsonOrNull, and the page as listRaw reads it
//                     (AdminApi::rawPage)
//   BM_ClientToRows   the same, with the rows read into a small struct through asInt, asNum
//                     and asText, as a typed list does
// The reply is a student list of 10,000 rows, about 3.5 MB.
//
// After the run the program prints the median CPU time of this thread for each benchmark
// across its repetitions. The verdict is taken apart from them, in rounds that each parse the
// reply bare and through the client's path one right after the other (in turn which goes first),
// as the median of the rounds' own ratios: a busy machine slows both sides of a round alike,
// where the benchmarks' repetitions, run one benchmark after another, can each meet another
// load. It exits 1 when that ratio exceeds the limit (--max-ratio=, 1.5 by default) or could not
// be measured. Any --benchmark_* option of Google Benchmark may be added.

#include "core/models/json_values.h"
#include "core/endpoints/admin_api.h"
#include "core/http/reply_decoding.h"
#include "core/models/json.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace zorvane;

namespace {

constexpr int kRows = 10000;
const QByteArray kContentType = "application/json; charset=utf-8";

// A deterministic student list, shaped like the server's: "items" then "total".
QByteArray studentList()
{
    static const char* const first[] = {"Ayesha", "Bilal", "Fatima", "Hamza", "Zainab", "Usman", "Maryam",
                                        "Ali", "Hira", "Omar", "Sana", "Ibrahim", "Noor", "Hassan"};
    static const char* const last[] = {"Khan", "Ahmed", "Malik", "Qureshi", "Siddiqui", "Chaudhry", "Sheikh",
                                       "Butt", "Raza", "Hussain"};
    static const char* const areas[] = {"Gulshan-e-Iqbal", "North Nazimabad", "Clifton", "Model Town",
                                        "Johar Town", "Satellite Town", "Saddar"};
    static const char* const sections[] = {"A", "B", "C", "Blue", "Green"};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    auto pick = [&next](const auto& list) { return std::string(list[next(std::size(list))]); };
    auto date = [&next](int fromYear, int years, bool withTime) {
        char buf[32];
        std::snprintf(buf, sizeof buf, withTime ? "%04u-%02u-%02uT00:00:00" : "%04u-%02u-%02u",
                      fromYear + next(years), 1 + next(12), 1 + next(28));
        return std::string(buf);
    };

    Json items = Json::array();
    for (int i = 0; i < kRows; ++i) {
        const std::string father = pick(first) + " " + pick(last);
        char registration[32];
        std::snprintf(registration, sizeof registration, "R-%04u-%05d", 2015 + next(10), i + 1);
        char mobile[16];
        std::snprintf(mobile, sizeof mobile, "03%02u-%07u", next(50), next(10000000));
        const std::string address = "House " + std::to_string(1 + next(400)) + ", Street "
                                    + std::to_string(1 + next(30)) + ", Block " + std::string(1, char('A' + next(12)))
                                    + ", " + pick(areas) + ", Karachi";
        Json row;
        row["id"] = 100000 + i;
        row["registrationNo"] = registration;
        row["name"] = pick(first) + " " + father.substr(father.find(' ') + 1);
        row["fatherName"] = father;
        row["className"] = "Grade " + std::to_string(1 + next(10));
        row["sectionName"] = pick(sections);
        row["gender"] = next(2) ? "Male" : "Female";
        row["dateOfBirth"] = date(2008, 10, true);
        row["admissionDate"] = date(2015, 9, false);
        row["mobile"] = mobile;
        row["address"] = address;
        row["feeAmount"] = 2500.0 + 250.0 * next(12) + (next(4) == 0 ? 0.5 : 0.0);
        row["status"] = next(20) ? "Active" : "Left";
        row["campusId"] = 1 + next(3);
        items.push_back(std::move(row));
    }
    Json answer;
    answer["items"] = std::move(items);
    answer["total"] = kRows;
    return QByteArray::fromStdString(answer.dump());
}

const QByteArray& reply()
{
    static const QByteArray bytes = studentList();
    return bytes;
}

struct StudentRow {
    std::int64_t id = 0;
    QString registrationNo;
    QString name;
    QString fatherName;
    QString className;
    QString sectionName;
    QString mobile;
    double feeAmount = 0;
    QString status;
    std::int64_t campusId = 0;
};

const Json& field(const Json& row, const char* key)
{
    static const Json none;
    const auto it = row.find(key);
    return it == row.end() ? none : *it;
}

StudentRow readStudent(const Json& row)
{
    return StudentRow{asInt(field(row, "id")),           asText(field(row, "registrationNo")),
                      asText(field(row, "name")),         asText(field(row, "fatherName")),
                      asText(field(row, "className")),    asText(field(row, "sectionName")),
                      asText(field(row, "mobile")),       asNum(field(row, "feeAmount")),
                      asText(field(row, "status")),       asInt(field(row, "campusId"))};
}

void setCounters(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * reply().size());
    state.counters["rows"] = kRows;
}

void BM_BareParse(benchmark::State& state)
{
    const QByteArray& body = reply();
    for (auto _ : state) {
        Json value = Json::parse(body.constBegin(), body.constEnd());
        benchmark::DoNotOptimize(value);
    }
    setCounters(state);
}

void BM_ClientParse(benchmark::State& state)
{
    const QByteArray& body = reply();
    for (auto _ : state) {
        const Charset charset = replyCharset(kContentType, true);
        Json value = parseJsonOrNull(decodeToUtf8(body, charset));
        benchmark::DoNotOptimize(value);
    }
    setCounters(state);
}

// The client's whole path to a page of rows; false when the page does not hold every row.
bool clientDecode(const QByteArray& body)
{
    const Charset charset = replyCharset(kContentType, true);
    PagedResult<Json> page = AdminApi::rawPage(parseJsonOrNull(decodeToUtf8(body, charset)));
    benchmark::DoNotOptimize(page);
    return page.items.size() == kRows && page.total == kRows;
}

void BM_ClientDecode(benchmark::State& state)
{
    const QByteArray& body = reply();
    for (auto _ : state)
        if (!clientDecode(body))
            state.SkipWithError("the page does not hold every row");
    setCounters(state);
}

// CPU time of this thread, in ms.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The median over `rounds` of each round's ratio of the client's path to the bare parse, each
// round timing both one right after the other; -1 when the client's page is wrong.
double medianRoundRatio(int rounds)
{
    const QByteArray& body = reply();
    const auto bare = [&body] {
        Json value = Json::parse(body.constBegin(), body.constEnd());
        benchmark::DoNotOptimize(value);
        return true;
    };
    const auto timed = [](const auto& work, bool& ok) {
        const double start = threadMs();
        ok = work() && ok;
        return threadMs() - start;
    };
    bool ok = true;
    (void)timed(bare, ok);  // warm-up, not kept
    (void)timed([&body] { return clientDecode(body); }, ok);
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double bareMs = 0;
        double clientMs = 0;
        if (round % 2 == 0) {
            bareMs = timed(bare, ok);
            clientMs = timed([&body] { return clientDecode(body); }, ok);
        } else {
            clientMs = timed([&body] { return clientDecode(body); }, ok);
            bareMs = timed(bare, ok);
        }
        if (bareMs > 0)
            ratios.push_back(clientMs / bareMs);
    }
    if (!ok || ratios.empty())
        return -1;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

void BM_ClientToRows(benchmark::State& state)
{
    const QByteArray& body = reply();
    for (auto _ : state) {
        const Charset charset = replyCharset(kContentType, true);
        const Json answer = parseJsonOrNull(decodeToUtf8(body, charset));
        PagedResult<StudentRow> page = PagedResult<StudentRow>::fromJson(answer, readStudent);
        if (page.items.size() != kRows || page.items.back().id != 100000 + kRows - 1)
            state.SkipWithError("the page does not hold every row");
        benchmark::DoNotOptimize(page);
    }
    setCounters(state);
}

// Milliseconds; the aggregates of the repetitions are all that is shown.
void configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_BareParse)->Apply(configure);
BENCHMARK(BM_ClientParse)->Apply(configure);
BENCHMARK(BM_ClientDecode)->Apply(configure);
BENCHMARK(BM_ClientToRows)->Apply(configure);

// Shows the runs as usual and keeps the median CPU time per benchmark, in milliseconds: from
// the single run, or the "median" aggregate of repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(single || median))
                continue;
            const double ms = run.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times[run.run_name.function_name] = ms;
        }
    }

    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    double maxRatio = 1.5;
    auto args = bench::benchArgs(argc, argv, [&](const char* arg) {
        if (std::strncmp(arg, "--max-ratio=", 12) != 0)
            return false;
        maxRatio = std::atof(arg + 12);
        return true;
    });
    const bool filterGiven = args.filterGiven();
    benchmark::Initialize(&args.argc, args.argv.data());
    if (benchmark::ReportUnrecognizedArguments(args.argc, args.argv.data()))
        return 2;

    (void)reply();  // built before any timing
    MedianReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&](const char* name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? -1.0 : it->second;
    };
    const double bare = time("BM_BareParse");
    const double client = time("BM_ClientDecode");
    std::printf("\nmedian CPU time per reply (%d rows, %.2f MB)\n", kRows, reply().size() / 1e6);
    const std::pair<const char*, const char*> lines[] = {{"BM_BareParse", "(a) bare nlohmann parse"},
                                                         {"BM_ClientParse", "    client, up to the JSON value"},
                                                         {"BM_ClientDecode", "(b) client, to a page of rows"},
                                                         {"BM_ClientToRows", "(c) client, to typed rows"}};
    for (const auto& [name, label] : lines)
        if (time(name) >= 0)
            std::printf("  %-34s %8.2f ms\n", label, time(name));
    if (bare <= 0 || client < 0) {
        // Left out by a filter, or failed.
        std::printf("the bare parse and the client's path were not both measured: no ratio\n");
        return filterGiven ? 0 : 1;
    }
    std::printf("ratio of the medians (b)/(a): %.3f\n", client / bare);
    if (time("BM_ClientToRows") >= 0)
        std::printf("ratio of the medians (c)/(a): %.3f\n", time("BM_ClientToRows") / bare);
    constexpr int kRounds = 15;
    const double ratio = medianRoundRatio(kRounds);
    if (ratio < 0) {
        std::printf("FAIL: the client's page in the rounds does not hold every row\n");
        return 1;
    }
    std::printf("ratio (b)/(a), median of %d rounds' own ratios: %.3f (limit %.2f)\n", kRounds, ratio, maxRatio);
    if (ratio > maxRatio) {
        std::printf("FAIL: the client's decode path costs more than %.2f times the bare parse\n", maxRatio);
        return 1;
    }
    return 0;
}
