// The cross-check of two sources' rates of one day, from any rates. The
// verdict is the same whichever of the two is the file (what is left out:
// the whole day, or the same currencies), and a table set beside itself
// multiplied by 10^k (k not 0) is left out throughout. The first byte says
// which currencies each side has, the second k, then two bytes a rate.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/rates/fetching/cross_check.h"

namespace {

constexpr std::array<const char*, 8> kCodes = {"USD", "JPY", "GBP", "CNY",
                                               "TWD", "INR", "THB", "KRW"};
constexpr const char* kDay = "2026-05-28";

// "*" for the whole day, else each currency left out.
std::set<std::string> Verdict(const rates::PerEuroRates& file, const rates::PerEuroRates& other) {
    auto fileHistory = std::make_shared<rates::RateHistory>();
    fileHistory->Add({{kDay, file}});
    auto otherHistory = std::make_shared<rates::RateHistory>();
    otherHistory->Add({{kDay, other}});
    rates::SourceHistories others;
    others[rates::IndexOf(rates::RatesSource::Ecb)] = otherHistory;
    std::set<std::string> verdict;
    for (const rates::LeftOutRate& rate :
         rates::CrossCheck(rates::RatesSource::NorgesBank, *fileHistory, nullptr, {kDay}, others)) {
        fuzzing::Require(rate.source == rates::RatesSource::NorgesBank && rate.day == kDay);
        verdict.insert(rate.wholeDay ? "*" : rate.currency);
    }
    return verdict;
}

// A rate from e^-16 to e^16 units per euro.
double RateOf(const std::uint8_t* bytes) {
    const int raw = bytes[0] | (bytes[1] << 8);
    return std::exp((raw - 32768) / 2048.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t presence = data[0];
    int k = data[1] % 7 - 3;
    if (k == 0) {
        k = 1;
    }
    rates::PerEuroRates a;
    rates::PerEuroRates b;
    rates::PerEuroRates table;
    rates::PerEuroRates scaled;
    std::size_t at = 2;
    for (std::size_t code = 0; code < kCodes.size() && at + 4 <= size; ++code, at += 4) {
        const double first = RateOf(data + at);
        const double second = RateOf(data + at + 2);
        if ((presence >> code) & 1) {
            a.emplace(kCodes[code], first);
        }
        if (!((presence >> code) & 1) || code % 2 == 0) {
            b.emplace(kCodes[code], second);
        }
        table.emplace(kCodes[code], first);
        scaled.emplace(kCodes[code], first * std::pow(10.0, k));
    }
    if (table.empty()) {
        return 0;
    }
    fuzzing::Require(Verdict(a, b) == Verdict(b, a));
    const std::set<std::string> verdict = Verdict(scaled, table);
    std::set<std::string> everyCode;
    for (const auto& [code, rate] : table) {
        everyCode.insert(code);
    }
    fuzzing::Require(verdict == std::set<std::string>{"*"} || verdict == everyCode);
    fuzzing::Require(Verdict(table, scaled) == verdict);
    return 0;
}
