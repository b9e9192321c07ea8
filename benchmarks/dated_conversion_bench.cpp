// A conversion on a past day against one on the day served by default, from
// the whole shipped history: the past day's book is made for the request
// (its rates gathered from the history), the default one is ready.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/sources/rates_file.h"

namespace bench {

namespace {

const rates::ServedRates& Shipped() {
    static const rates::ServedRates served = [] {
        auto history = std::make_shared<rates::RateHistory>();
        rates::LoadRatesFile(VANTELLE_RATES_HISTORY, *history);
        return rates::ServedRates(std::move(history), std::nullopt, "the shipped history");
    }();
    return served;
}

void Answer(benchmark::State& state, const std::string& query) {
    const rates::ServedRates& served = Shipped();
    for (auto _ : state) {
        rates::HttpAnswer answer = rates::AnswerConversion(query, served);
        if (!answer.body.starts_with(R"({"errNum":0,)")) {
            state.SkipWithError("no conversion");
        }
        benchmark::DoNotOptimize(answer);
    }
}

const bool registered = [] {
    const std::string query = "fromCurrency=CNY&toCurrency=USD&amount=100";
    benchmark::RegisterBenchmark("DatedConversion/Newest/CNY-USD", Answer, query);
    // A Saturday: the Friday before is found.
    benchmark::RegisterBenchmark("DatedConversion/PastDay/CNY-USD", Answer,
                                 query + "&date=2015-04-25");
    return true;
}();

}  // namespace

}  // namespace bench
