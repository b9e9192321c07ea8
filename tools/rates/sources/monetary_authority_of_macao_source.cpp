#include "tools/rates/sources/monetary_authority_of_macao_source.h"

#include "tools/rates/sources/monetary_authority_of_macao_reader.h"
#include "tools/rates/sources/source_files.h"

namespace rates {

namespace {

// The authority dates its rates by the day it fixes them: its replies hold
// Macao business days only, each dated itself (Monday to Friday for a week
// asked on the Sunday after), never a day ahead; one day more leaves room
// for clocks and time zones.
constexpr RatesSourceFacts kMonetaryAuthorityOfMacaoFacts{
    .name = "monetary-authority-of-macao",
    .publisher = "Monetary Authority of Macao",
    .terms = "free to retrieve, no terms published; the authority named as the source",
    // No time of publication is published: the day's rates are taken as
    // there by 17:00 Macao time (UTC+8 all year), late enough after a
    // morning fixing. Its replies, recorded after the days they hold, show
    // each day's rates dated that day itself.
    .publishes =
        PublicationFacts{std::chrono::hours(8), DaylightSaving::None, std::chrono::hours(17),
                         kMondayToFriday, CarriedDay::PublicationDay},
    .quoteCurrency = kMonetaryAuthorityOfMacaoQuoteCurrency,
    .firstDay = "1999-01-04",
    .defaultAddress = kMonetaryAuthorityOfMacaoAddress,
    .official = true,
    .daysAheadAtMost = 1,
};

// JSON is read whole.
RatesTextReaderMaker ReaderOf(RateHistory& quoted) {
    return WholeTextReader(quoted, ReadMonetaryAuthorityOfMacaoJson);
}

// "YYYYMMDD" of "YYYY-MM-DD".
std::string CompactDate(const std::string& isoDate) {
    return isoDate.substr(0, 4) + isoDate.substr(5, 2) + isoDate.substr(8, 2);
}

std::string Query(const std::string& from, const std::string& to) {
    return "Begin=" + CompactDate(from) + "&End=" + CompactDate(to) + "&QueryType=1";
}

class MonetaryAuthorityOfMacaoSource : public OneFormSource {
  public:
    const RatesSourceFacts& Facts() const override { return kMonetaryAuthorityOfMacaoFacts; }

    std::string_view Form() const override { return ".json"; }
    RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const override {
        return ReaderOf(quoted);
    }

    std::string DailyAddress(const std::string& address, const std::string& today) const override {
        return WithQuery(address,
                         Query(DaysBefore(today, kMonetaryAuthorityOfMacaoDailyReach), today));
    }
    // One series of all its currencies.
    std::vector<std::string> HistorySeries() const override { return {""}; }
    int MaxPieceDays() const override { return kMonetaryAuthorityOfMacaoPieceDays; }
    std::string PieceAddress(const std::string& address, const std::string&,
                             const std::string& from, const std::string& to) const override {
        return WithQuery(address, Query(from, to));
    }
};

}  // namespace

std::shared_ptr<const RatesSourceAdapter> MakeMonetaryAuthorityOfMacaoSource() {
    return std::make_shared<const MonetaryAuthorityOfMacaoSource>();
}

}  // namespace rates
