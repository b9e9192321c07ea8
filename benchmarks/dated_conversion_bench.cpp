// A conversion on a past day against one on the day served by default, from
// the whole shipped history: the past day's book is made for the request
// (its rates gathered from the history), the default one is ready. The same
// again with every source held, each with a history as long as the ECB's,
// against the ECB's alone.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/sources/rates_file.h"
#include "tools/rates/sources/source_files.h"
#include "tools/rates/sources/source_registry.h"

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

// A bank's history of the ECB's every day, for `codes`: its rates are the
// ECB's where it has them, else `made` per euro. Only the shape counts here.
std::shared_ptr<const rates::RateHistory> BankHistory(const rates::RateHistory& ecb,
                                                      const std::vector<std::string>& codes,
                                                      double made) {
    std::vector<rates::DailyRates> days;
    std::optional<std::string> day = ecb.NewestDate();
    while (day) {
        const rates::PerEuroRates published = *ecb.RatesOn(*day);
        rates::DailyRates bank{*day, {}};
        for (const std::string& code : codes) {
            const auto rate = published.find(code);
            bank.perEuro.emplace(code, rate != published.end() ? rate->second * 1.001 : made);
        }
        days.push_back(std::move(bank));
        day =
            *day > ecb.OldestDate() ? ecb.DayOnOrBefore(rates::DaysBefore(*day, 1)) : std::nullopt;
    }
    auto history = std::make_shared<rates::RateHistory>();
    history->Add(days);
    return history;
}

const rates::ServedRates& EverySource() {
    static const rates::ServedRates served = [] {
        const rates::SourceRegistry& registry = *rates::ServiceRegistry();
        rates::SourceHistories sources = registry.NoHistories();
        sources[*registry.Named("ecb")] = Shipped().SharedHistory();
        const rates::RateHistory& ecb = *Shipped().History();
        sources[*registry.Named("norges-bank")] =
            BankHistory(ecb, {"TWD", "PKR", "VND", "NOK", "USD", "CNY", "JPY", "GBP", "HKD", "KRW",
                              "SEK", "CAD", "AUD", "NZD", "SGD", "INR", "THB", "MYR", "IDR", "PHP"},
                        36.0);
        sources[*registry.Named("bank-of-russia")] =
            BankHistory(ecb, {"RUB", "EGP", "VND", "USD", "CNY", "AED", "INR", "JPY"}, 90.0);
        rates::RateHistory snapshots;
        registry[*registry.Named("snapshots")].ReadFile(VANTELLE_RATES_SNAPSHOTS, snapshots);
        sources[*registry.Named("snapshots")] =
            std::make_shared<const rates::RateHistory>(std::move(snapshots));
        return rates::ServedRates(std::move(sources), std::nullopt, "every source");
    }();
    return served;
}

void AnswerFrom(benchmark::State& state, const rates::ServedRates& served,
                const std::string& query) {
    for (auto _ : state) {
        rates::HttpAnswer answer = rates::AnswerConversion(query, served);
        if (!answer.body.starts_with(R"({"errNum":0,)")) {
            state.SkipWithError("no conversion");
        }
        benchmark::DoNotOptimize(answer);
    }
}

void Answer(benchmark::State& state, const std::string& query) {
    AnswerFrom(state, Shipped(), query);
}

void AnswerFromEverySource(benchmark::State& state, const std::string& query) {
    AnswerFrom(state, EverySource(), query);
}

const bool registered = [] {
    const std::string query = "fromCurrency=CNY&toCurrency=USD&amount=100";
    benchmark::RegisterBenchmark("DatedConversion/Newest/CNY-USD", Answer, query);
    // A Saturday: the Friday before is found.
    benchmark::RegisterBenchmark("DatedConversion/PastDay/CNY-USD", Answer,
                                 query + "&date=2015-04-25");
    benchmark::RegisterBenchmark("DatedConversion/EverySource/Newest/CNY-USD",
                                 AnswerFromEverySource, query);
    benchmark::RegisterBenchmark("DatedConversion/EverySource/PastDay/CNY-USD",
                                 AnswerFromEverySource, query + "&date=2015-04-25");
    const std::string twd = "fromCurrency=CNY&toCurrency=TWD&amount=100";
    benchmark::RegisterBenchmark("DatedConversion/EverySource/Newest/CNY-TWD",
                                 AnswerFromEverySource, twd);
    benchmark::RegisterBenchmark("DatedConversion/EverySource/PastDay/CNY-TWD",
                                 AnswerFromEverySource, twd + "&date=2015-04-25");
    return true;
}();

}  // namespace

}  // namespace bench
