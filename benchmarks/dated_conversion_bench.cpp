// A conversion on a past day against one on the day served by default, from
// the whole shipped history: the past day's book is made for the request
// (its rates gathered from the history), the default one is ready. The same
// again with every source held, each with a history as long as a filled
// data directory holds (the ECB's days from 1999, the Central Bank of
// Uzbekistan's every calendar day from 2023-01-01), against the ECB's
// alone, and against the three sources before those of Uzbekistan and
// Macao.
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

// A bank's day of `codes`: the ECB's rates of `published` where it has
// them, else `made` per euro.
rates::DailyRates BankDay(const std::string& day, const rates::PerEuroRates& published,
                          const std::vector<std::string>& codes, double made) {
    rates::DailyRates bank{day, {}};
    for (const std::string& code : codes) {
        const auto rate = published.find(code);
        bank.perEuro.emplace(code, rate != published.end() ? rate->second * 1.001 : made);
    }
    return bank;
}

// A bank's history of the ECB's every day, for `codes`. Only the shape
// counts here.
std::shared_ptr<const rates::RateHistory> BankHistory(const rates::RateHistory& ecb,
                                                      const std::vector<std::string>& codes,
                                                      double made) {
    std::vector<rates::DailyRates> days;
    std::optional<std::string> day = ecb.NewestDate();
    while (day) {
        days.push_back(BankDay(*day, *ecb.RatesOn(*day), codes, made));
        day =
            *day > ecb.OldestDate() ? ecb.DayOnOrBefore(rates::DaysBefore(*day, 1)) : std::nullopt;
    }
    auto history = std::make_shared<rates::RateHistory>();
    history->Add(days);
    return history;
}

// A bank's history of every calendar day from `first` to the ECB's newest,
// for `codes`, each day with the ECB's rates of that day or the one before.
std::shared_ptr<const rates::RateHistory> DailyBankHistory(const rates::RateHistory& ecb,
                                                           const std::string& first,
                                                           const std::vector<std::string>& codes,
                                                           double made) {
    std::vector<rates::DailyRates> days;
    for (std::string day = ecb.NewestDate(); day >= first; day = rates::DaysBefore(day, 1)) {
        const std::optional<std::string> published = ecb.DayOnOrBefore(day);
        days.push_back(BankDay(day, *ecb.RatesOn(*published), codes, made));
    }
    auto history = std::make_shared<rates::RateHistory>();
    history->Add(days);
    return history;
}

// The currencies of the Central Bank of Uzbekistan's recorded reply
// (tests/rates/fixtures/central-bank-of-uzbekistan-2026-04-01.json) and the
// sum, and those of the Monetary Authority of Macao's and the pataca; the
// euro, 1 per euro, left out.
const std::vector<std::string> kUzbekCodes = {
    "UZS", "USD", "RUB", "GBP", "JPY", "AZN", "BDT", "BGN", "BHD", "BND", "BRL", "BYN", "CAD",
    "CHF", "CNY", "CUP", "CZK", "DKK", "DZD", "EGP", "AFN", "ARS", "GEL", "HKD", "HUF", "IDR",
    "ILS", "INR", "IQD", "IRR", "ISK", "JOD", "AUD", "KGS", "KHR", "KRW", "KWD", "KZT", "LAK",
    "LBP", "LYD", "MAD", "MDL", "MMK", "MNT", "MXN", "MYR", "NOK", "NZD", "OMR", "PHP", "PKR",
    "PLN", "QAR", "RON", "RSD", "AMD", "SAR", "SDG", "SEK", "SGD", "SYP", "THB", "TJS", "TMT",
    "TND", "TRY", "UAH", "AED", "UYU", "VES", "VND", "XDR", "YER", "ZAR"};
const std::vector<std::string> kMacaoCodes = {"MOP", "AUD", "CAD", "CHF", "CNY", "DKK",
                                              "GBP", "HKD", "JPY", "KRW", "MYR", "NOK",
                                              "NZD", "SEK", "SGD", "TWD", "USD"};

// The ECB's, Norges Bank's and the Bank of Russia's histories and the
// snapshots, with the Central Bank of Uzbekistan's and the Monetary
// Authority of Macao's when `newer`.
rates::ServedRates SourcesServed(bool newer) {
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
    if (newer) {
        sources[*registry.Named("central-bank-of-uzbekistan")] =
            DailyBankHistory(ecb, "2023-01-01", kUzbekCodes, 14000.0);
        sources[*registry.Named("monetary-authority-of-macao")] =
            BankHistory(ecb, kMacaoCodes, 9.0);
    }
    rates::RateHistory snapshots;
    registry[*registry.Named("snapshots")].ReadFile(VANTELLE_RATES_SNAPSHOTS, snapshots);
    sources[*registry.Named("snapshots")] =
        std::make_shared<const rates::RateHistory>(std::move(snapshots));
    return rates::ServedRates(std::move(sources), std::nullopt,
                              newer ? "every source" : "the older sources");
}

const rates::ServedRates& EverySource() {
    static const rates::ServedRates served = SourcesServed(true);
    return served;
}

const rates::ServedRates& OlderSources() {
    static const rates::ServedRates served = SourcesServed(false);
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

void AnswerFromOlderSources(benchmark::State& state, const std::string& query) {
    AnswerFrom(state, OlderSources(), query);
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
    // Without the Central Bank of Uzbekistan's and the Monetary Authority of
    // Macao's histories: the sources the tree before them held.
    benchmark::RegisterBenchmark("DatedConversion/OlderSources/Newest/CNY-USD",
                                 AnswerFromOlderSources, query);
    benchmark::RegisterBenchmark("DatedConversion/OlderSources/PastDay/CNY-USD",
                                 AnswerFromOlderSources, query + "&date=2015-04-25");
    return true;
}();

}  // namespace

}  // namespace bench
