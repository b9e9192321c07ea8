// The native benchmarks in one program, with the figures they are read by.
// A subject's time over its baseline's: throughput at least half the plain
// recv loop's is a time ratio of at most 2.
#include "benchmarks/ratio_reporter.h"

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {
                                    {"Json", "Vantelle", "RapidJSON", 1.0},
                                    {"Json", "Vantelle", "RapidJSON-UTF8", 1.0},
                                    {"Exchange", "Vantelle", "libcurl", 1.0},
                                    {"Large16MiB", "Vantelle", "recv", 2.0},
                                    {"Large16MiB", "Vantelle-fresh", "recv-fresh", 2.0},
                                    {"DatedConversion", "PastDay", "Newest", 5.0},
                                });
}
