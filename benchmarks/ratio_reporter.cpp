/*
 * Records the real time of each finished benchmark under its figure, case and subject while the
 * console report prints. After all runs, it divides the subject's time by the baseline's for each
 * declared ratio. RunWithRatios keeps this order: it runs with the reporter, shuts the library
 * down, then prints the ratios.
 */
#include "benchmarks/ratio_reporter.h"

#include <cstdio>
#include <iostream>

namespace bench {

namespace {

// Brings a time in the run's unit to nanoseconds, so 3.5 ms becomes 3,500,000; an unlisted unit
// passes through unchanged.
double Nanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond:
            return value;
        case benchmark::kMicrosecond:
            return value * 1e3;
        case benchmark::kMillisecond:
            return value * 1e6;
        case benchmark::kSecond:
            return value * 1e9;
    }
    return value;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        // Only the median of repetitions, or a run without repetitions, is kept, so means,
        // deviations and single repetitions never overwrite it.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) {
            continue;
        }
        const std::string& name = run.run_name.function_name;
        // Splits at the first two slashes: Json/Vantelle/64KiB gives figure Json, subject Vantelle
        // and case 64KiB; a name with fewer than two slashes is skipped.
        const auto first = name.find('/');
        const auto second = name.find('/', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        times_[name.substr(0, first)][name.substr(second + 1)][name.substr(
            first + 1, second - first - 1)] = Nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
    }
}

void RatioReporter::PrintRatios(std::ostream& out) const {
    out << "\nratios (time of the first subject / time of the second, same run):\n";
    for (const RatioDeclaration& ratio : ratios_) {
        const auto figure = times_.find(ratio.figure);
        if (figure == times_.end()) {
            continue;
        }
        for (const auto& [caseName, subjects] : figure->second) {
            const auto subject = subjects.find(ratio.subject);
            const auto baseline = subjects.find(ratio.baseline);
            if (subject == subjects.end() || baseline == subjects.end()) {
                continue;
            }
            // A ratio below 1 means the subject was faster; snprintf cuts a line longer than 255
            // characters.
            const double value = subject->second / baseline->second;
            char line[256];
            std::snprintf(line, sizeof line,
                          "  %-12s %-10s %s %.0f ns / %s %.0f ns = %.2f (target <= %.2f: %s)\n",
                          ratio.figure.c_str(), caseName.c_str(), ratio.subject.c_str(),
                          subject->second, ratio.baseline.c_str(), baseline->second, value,
                          ratio.target, value <= ratio.target ? "met" : "missed");
            out << line;
        }
    }
}

int RunWithRatios(int argc, char** argv, std::vector<RatioDeclaration> ratios) {
    benchmark::Initialize(&argc, argv);
    // Returns 1 without running anything when arguments remain that the library did not take.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatios(std::cout);
    return 0;
}

}  // namespace bench
