#include "tools/rates/sources/bank_of_russia_source.h"

#include "tools/rates/sources/bank_of_russia_reader.h"
#include "tools/rates/sources/source_files.h"

namespace rates {

namespace {

// The Bank of Russia dates its rates by the day they take effect, set the
// business day before: a Friday's for the Saturday, and before long holidays
// one set for all of them (on 28 December 2024 for 29 December to 9
// January); fourteen days holds the longest such run with room to spare.
constexpr RatesSourceFacts kBankOfRussiaFacts{
    .name = "bank-of-russia",
    .publisher = "Bank of Russia",
    .terms = "free reuse with the Bank of Russia named",
    // The next day's rates, set on business days at about 15:30 Moscow time
    // (UTC+3 all year).
    .publishes = PublicationFacts{std::chrono::hours(3), DaylightSaving::None,
                                  std::chrono::hours(15) + std::chrono::minutes(30),
                                  kMondayToFriday, CarriedDay::LaterDay},
    .quoteCurrency = kBankOfRussiaQuoteCurrency,
    .firstDay = "1999-01-04",
    .defaultAddress = kBankOfRussiaAddress,
    .official = true,
    .daysAheadAtMost = 14,
};

// The daily file and the time series are both small: read whole.
RatesTextReaderMaker ReaderOf(RateHistory& quoted) {
    return WholeTextReader(quoted, ReadBankOfRussiaXml);
}

// "DD/MM/YYYY" of "YYYY-MM-DD".
std::string RussianDate(const std::string& isoDate) {
    return isoDate.substr(8, 2) + "/" + isoDate.substr(5, 2) + "/" + isoDate.substr(0, 4);
}

// XML_dynamic.asp beside the daily file's script.
std::string SeriesAddress(const std::string& address) {
    const std::string path = address.substr(0, address.find('?'));
    const std::size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "XML_dynamic.asp";
}

class BankOfRussiaSource : public OneFormSource {
  public:
    const RatesSourceFacts& Facts() const override { return kBankOfRussiaFacts; }

    std::string_view Form() const override { return ".xml"; }
    RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const override {
        return ReaderOf(quoted);
    }

    std::string DailyAddress(const std::string& address, const std::string& today) const override {
        return WithQuery(address, "date_req=" + RussianDate(today));
    }
    std::vector<std::string> HistorySeries() const override {
        std::vector<std::string> series;
        for (const RussianSeries& each : kRussianSeries) {
            series.emplace_back(each.series);
        }
        return series;
    }
    std::string PieceAddress(const std::string& address, const std::string& series,
                             const std::string& from, const std::string& to) const override {
        std::string_view id;
        for (const RussianSeries& each : kRussianSeries) {
            if (each.series == series) {
                id = each.id;
            }
        }
        return SeriesAddress(address) + "?date_req1=" + RussianDate(from) +
               "&date_req2=" + RussianDate(to) + "&VAL_NM_RQ=" + std::string(id);
    }
};

}  // namespace

std::shared_ptr<const RatesSourceAdapter> MakeBankOfRussiaSource() {
    return std::make_shared<const BankOfRussiaSource>();
}

}  // namespace rates
