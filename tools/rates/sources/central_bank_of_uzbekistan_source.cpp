#include "tools/rates/sources/central_bank_of_uzbekistan_source.h"

#include "tools/rates/sources/central_bank_of_uzbekistan_reader.h"
#include "tools/rates/sources/source_files.h"

namespace rates {

namespace {

// The bank dates its rates by the day they take effect, set the banking day
// before: a Friday's for the Saturday or the Monday, and before holidays one
// set for all of them. Fourteen days, as for the Bank of Russia, holds the
// longest such run with room to spare.
//
// Its history is asked one day at a time, so the service takes it from
// 2023-01-01 only: a year before the first day of the shipped snapshots,
// enough for the cross-check and for the currencies it confirms, without
// thousands of requests for days the other sources already hold.
constexpr RatesSourceFacts kCentralBankOfUzbekistanFacts{
    .name = "central-bank-of-uzbekistan",
    .publisher = "Central Bank of the Republic of Uzbekistan",
    .terms = "free to retrieve, no terms published; the bank named as the source",
    // The next day's rates, set on banking days at 16:00 Tashkent time
    // (UTC+5 all year).
    .publishes = PublicationFacts{std::chrono::hours(5), DaylightSaving::None,
                                  std::chrono::hours(16), kMondayToFriday, CarriedDay::LaterDay},
    .quoteCurrency = kCentralBankOfUzbekistanQuoteCurrency,
    .firstDay = "2023-01-01",
    .defaultAddress = kCentralBankOfUzbekistanAddress,
    .official = true,
    .daysAheadAtMost = 14,
};

// JSON is read whole.
RatesTextReaderMaker ReaderOf(RateHistory& quoted) {
    return WholeTextReader(quoted, ReadCentralBankOfUzbekistanJson);
}

// The address without its query, ending in a slash.
std::string FolderOf(const std::string& address) {
    std::string path = address.substr(0, address.find('?'));
    if (!path.ends_with('/')) {
        path += '/';
    }
    return path;
}

class CentralBankOfUzbekistanSource : public OneFormSource {
  public:
    const RatesSourceFacts& Facts() const override { return kCentralBankOfUzbekistanFacts; }

    std::string_view Form() const override { return ".json"; }
    RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const override {
        return ReaderOf(quoted);
    }

    // One series of all its currencies, a day per piece.
    std::vector<std::string> HistorySeries() const override { return {""}; }
    int MaxPieceDays() const override { return 1; }
    std::string PieceAddress(const std::string& address, const std::string&,
                             const std::string& from, const std::string&) const override {
        return FolderOf(address) + "all/" + from + "/";
    }
};

}  // namespace

std::shared_ptr<const RatesSourceAdapter> MakeCentralBankOfUzbekistanSource() {
    return std::make_shared<const CentralBankOfUzbekistanSource>();
}

}  // namespace rates
