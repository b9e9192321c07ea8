#include "tools/rates/sources/source_files.h"

#include <memory>
#include <optional>
#include <vector>

#include "tools/rates/sources/bank_of_russia_reader.h"
#include "tools/rates/sources/norges_bank_reader.h"
#include "tools/rates/sources/rates_file.h"
#include "tools/rates/sources/rates_file_text.h"
#include "tools/rates/sources/usable_rate.h"

namespace rates {

namespace {

class NorgesBankTextReader : public RatesTextReader {
  public:
    explicit NorgesBankTextReader(RateHistory& quoted) : quoted_(quoted) {}

    void Take(std::string_view piece) override { csv_.Take(piece); }
    void Finish() override { quoted_.Add(csv_.Finish()); }

  private:
    RateHistory& quoted_;
    NorgesBankCsvReader csv_;
};

// The daily file and the time series are both small: read whole. The text
// grows as it comes, never by a packed file's claim of its unpacked size.
class BankOfRussiaTextReader : public RatesTextReader {
  public:
    explicit BankOfRussiaTextReader(RateHistory& quoted) : quoted_(quoted) {}

    void Take(std::string_view piece) override { text_.append(piece); }
    void Finish() override { quoted_.Add(ReadBankOfRussiaXml(text_)); }

  private:
    RateHistory& quoted_;
    std::string text_;
};

RatesTextReaderMaker ReaderMakerOf(RatesSource source, RateHistory& quoted) {
    if (source == RatesSource::NorgesBank) {
        return [&quoted](std::size_t) { return std::make_unique<NorgesBankTextReader>(quoted); };
    }
    return [&quoted](std::size_t) { return std::make_unique<BankOfRussiaTextReader>(quoted); };
}

bool InEuroAlready(RatesSource source) {
    return source == RatesSource::Ecb || source == RatesSource::Snapshots;
}

// The currency a source's quoted rates are in: a unit of each costs that many.
std::string_view QuoteCurrencyOf(RatesSource source) {
    return source == RatesSource::NorgesBank ? kNorgesBankQuoteCurrency
                                             : kBankOfRussiaQuoteCurrency;
}

}  // namespace

void LoadSourceFile(RatesSource source, const std::filesystem::path& path, RateHistory& quoted) {
    if (InEuroAlready(source)) {
        LoadRatesFile(path, quoted);
        return;
    }
    ReadRatesFileText(path, ReaderMakerOf(source, quoted));
}

void LoadSourceBytes(RatesSource source, std::string_view bytes, const std::string& name,
                     RateHistory& quoted) {
    if (InEuroAlready(source)) {
        LoadRatesBytes(bytes, name, quoted);
        return;
    }
    ReadRatesBytesText(bytes, name, ReaderMakerOf(source, quoted));
}

RateHistory PerEuroOf(RatesSource source, const RateHistory& quoted) {
    if (InEuroAlready(source) || quoted.Empty()) {
        return quoted;
    }
    const std::string quoteCurrency(QuoteCurrencyOf(source));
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
