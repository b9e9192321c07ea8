#include "tools/rates/sources/source_files.h"

#include <memory>
#include <optional>
#include <string>

#include "tools/rates/sources/usable_rate.h"

namespace rates {

namespace {

class WholeTextReaderOf : public RatesTextReader {
  public:
    WholeTextReaderOf(RateHistory& quoted, const WholeTextRead& read)
        : quoted_(quoted), read_(read) {}

    void Take(std::string_view piece) override { text_.append(piece); }
    void Finish() override { quoted_.Add(read_(text_)); }

  private:
    RateHistory& quoted_;
    WholeTextRead read_;
    std::string text_;
};

}  // namespace

RatesTextReaderMaker WholeTextReader(RateHistory& quoted, WholeTextRead read) {
    return [&quoted, read = std::move(read)](std::size_t) {
        return std::make_unique<WholeTextReaderOf>(quoted, read);
    };
}

RateHistory PerEuroOf(const RatesSourceFacts& facts, const RateHistory& quoted) {
    if (facts.quoteCurrency.empty() || quoted.Empty()) {
        return quoted;
    }
    const std::string quoteCurrency(facts.quoteCurrency);
    std::vector<DailyRates> days;
    for (std::optional<std::string> day = quoted.NewestDate(); day;
         day = quoted.DayOnOrBefore(DaysBefore(*day, 1))) {
        const PerEuroRates rates = *quoted.RatesOn(*day);
        const auto euro = rates.find("EUR");
        if (euro == rates.end()) {
            continue;
        }
        DailyRates perEuroDay{*day, {{quoteCurrency, euro->second}}};
        for (const auto& [code, perUnit] : rates) {
            const double perEuro = euro->second / perUnit;
            // Rates of the extreme sizes a file may hold must neither
            // overflow nor underflow to what would read as no rate.
            if (code != "EUR" && code != quoteCurrency && IsUsableRate(perEuro)) {
                perEuroDay.perEuro.emplace(code, perEuro);
            }
        }
        days.push_back(std::move(perEuroDay));
    }
    RateHistory perEuro;
    if (!days.empty()) {
        perEuro.Add(days);
    }
    return perEuro;
}

}  // namespace rates
