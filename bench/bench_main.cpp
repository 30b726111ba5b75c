// The main of every benchmark program: Google Benchmark's own, except that a benchmark that
// stops with an error (state.SkipWithError: a scene that does not load, a window that does not
// open) makes the program exit with 1, so the test that runs each benchmark once fails with it.
//
// SKYWAY_BENCH_MIN_TIME (seconds, set by the build for a program) is the program's default
// --benchmark_min_time; one given on the command line wins.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Passes every report on to the reporter it derives from, and remembers the runs that failed.
template <typename Reporter> class FailureWatch : public Reporter {
public:
    using Reporter::Reporter;
    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
        for (const auto& r : runs)
            if (r.error_occurred) failed.push_back(r.benchmark_name() + ": " + r.error_message);
        Reporter::ReportRuns(runs);
    }
    std::vector<std::string> failed;
};

template <typename Reporter> int run(Reporter& reporter) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& f : reporter.failed)
        std::fprintf(stderr, "benchmark failed: %s\n", f.c_str());
    return reporter.failed.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
#ifdef SKYWAY_BENCH_MIN_TIME
    std::string min_time = "--benchmark_min_time=" SKYWAY_BENCH_MIN_TIME;
    args.insert(args.begin() + 1, min_time.data());
#endif
    std::string format = "console";
    for (char* a : args)
        if (std::strncmp(a, "--benchmark_format=", 19) == 0) format = a + 19;
    args.push_back(nullptr);
    int n = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    if (format == "json") {
        FailureWatch<benchmark::JSONReporter> r;
        return run(r);
    }
    if (format != "console") {
        std::fprintf(stderr, "--benchmark_format: console or json, not '%s'\n", format.c_str());
        return 1;
    }
    FailureWatch<benchmark::ConsoleReporter> r(isatty(STDOUT_FILENO)
                                                   ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    return run(r);
}
