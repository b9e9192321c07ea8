// Side-by-side figures: each benchmark is named "Figure/Subject/Case", and a
// declared ratio divides the time of one subject by that of another for
// every case both ran, measured in the same run. The console report is the
// usual one; the ratios follow it.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

struct RatioDeclaration {
    std::string figure;
    std::string subject;   // the time above the line
    std::string baseline;  // the time below it
    double target;         // the ratio the subject should not exceed
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Plain tables: the report is read in logs and copied into BENCHMARKS.md.
    explicit RatioReporter(std::vector<RatioDeclaration> ratios)
        : ConsoleReporter(OO_Tabular), ratios_(std::move(ratios)) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    // One line per case: both times, the ratio and whether it meets its target.
    void PrintRatios(std::ostream& out) const;

  private:
    std::vector<RatioDeclaration> ratios_;
    // Figure -> case -> subject -> real time in nanoseconds (the median where
    // there are repetitions).
    std::map<std::string, std::map<std::string, std::map<std::string, double>>> times_;
};

// Runs what the command line selects and prints the ratios after the report.
int RunWithRatios(int argc, char** argv, std::vector<RatioDeclaration> ratios);

}  // namespace bench
