// The answer to any target: the conversion endpoint with any query (amounts,
// codes, dates, escapes), the update page, the health check and everything
// else, from the rates of two days. The first byte picks the method; a
// target with spaces goes the way the server sends it. Every answer has a
// status and a body of the kind it names; a crash, a sanitizer report or
// an exception is a finding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tools/rates/answers/routes.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/served_rates.h"

namespace {

const rates::ServedRates& Served() {
    static const rates::ServedRates served = [] {
        auto history = std::make_shared<rates::RateHistory>();
        history->Add(std::vector<rates::DailyRates>{
            {"2026-02-19", {{"USD", 1.18}, {"JPY", 182.1}, {"CNY", 8.14}, {"HKD", 9.2}}},
            {"2026-02-20", {{"USD", 1.1767}, {"JPY", 182.63}, {"CNY", 8.1274}}},
        });
        return rates::ServedRates(std::shared_ptr<const rates::RateHistory>(history), std::nullopt,
                                  "origin");
    }();
    return served;
}

constexpr std::array<std::string_view, 4> kMethods = {"GET", "HEAD", "POST", "OPTIONS"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view method = kMethods[data[0] % kMethods.size()];
    const std::string_view target(reinterpret_cast<const char*>(data + 1), size - 1);
    const rates::HttpAnswer answer = method == "GET" && target.find(' ') != std::string_view::npos
                                         ? rates::AnswerSpacedRequest(target, Served())
                                         : rates::AnswerRequest(method, target, Served(), "1.01");
    fuzzing::Require(answer.status >= 200 && answer.status <= 599);
    fuzzing::Require(!answer.contentType.empty());
    if (answer.contentType == rates::kJsonContentType) {
        fuzzing::Require(answer.body.starts_with('{') && answer.body.ends_with('}'));
    }
    return 0;
}
