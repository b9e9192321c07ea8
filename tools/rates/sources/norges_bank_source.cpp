#include "tools/rates/sources/norges_bank_source.h"

#include "tools/rates/sources/norges_bank_reader.h"
#include "tools/rates/sources/rates_file_text.h"

namespace rates {

namespace {

// Norges Bank dates its rates by the day it fixes them, at 14:15 Central
// European time; one day more leaves room for clocks and time zones.
constexpr RatesSourceFacts kNorgesBankFacts{
    .name = "norges-bank",
    .publisher = "Norges Bank",
    .terms = "free reuse with Norges Bank named (open data terms)",
    // The fixing is at 14:15 CET, but its data API has the day at about
    // 16:00 Oslo time.
    .publishes =
        PublicationFacts{std::chrono::hours(1), DaylightSaving::European, std::chrono::hours(16),
                         kMondayToFriday, CarriedDay::PublicationDay},
    .quoteCurrency = kNorgesBankQuoteCurrency,
    .firstDay = "1999-01-04",
    .defaultAddress = kNorgesBankAddress,
    .official = true,
    .daysAheadAtMost = 1,
};

class NorgesBankTextReader : public RatesTextReader {
  public:
    explicit NorgesBankTextReader(RateHistory& quoted) : quoted_(quoted) {}

    void Take(std::string_view piece) override { csv_.Take(piece); }
    void Finish() override { quoted_.Add(csv_.Finish()); }

  private:
    RateHistory& quoted_;
    NorgesBankCsvReader csv_;
};

RatesTextReaderMaker ReaderOf(RateHistory& quoted) {
    return [&quoted](std::size_t) { return std::make_unique<NorgesBankTextReader>(quoted); };
}

std::string Query(const std::string& from, const std::string& to) {
    return "format=csvdata&startPeriod=" + from + "&endPeriod=" + to;
}

class NorgesBankSource : public OneFormSource {
  public:
    const RatesSourceFacts& Facts() const override { return kNorgesBankFacts; }

    std::string_view Form() const override { return ".csv"; }
    RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const override {
        return ReaderOf(quoted);
    }

    std::string DailyAddress(const std::string& address, const std::string& today) const override {
        return WithQuery(address, Query(DaysBefore(today, kNorgesBankDailyReach), today));
    }
    // One series of all its currencies.
    std::vector<std::string> HistorySeries() const override { return {""}; }
    std::string PieceAddress(const std::string& address, const std::string&,
                             const std::string& from, const std::string& to) const override {
        return WithQuery(address, Query(from, to));
    }
};

}  // namespace

std::shared_ptr<const RatesSourceAdapter> MakeNorgesBankSource() {
    return std::make_shared<const NorgesBankSource>();
}

}  // namespace rates
