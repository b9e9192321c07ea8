#include "tools/rates/sources/ecb_source.h"

#include "tools/rates/sources/ecb_text_reader.h"
#include "tools/rates/sources/gunzip.h"

namespace rates {

namespace {

// The ECB dates its rates by the day it fixes them, in the afternoon of
// Central European time, when the date by UTC is the same; one day more
// leaves room for clocks and time zones.
constexpr RatesSourceFacts kEcbFacts{
    .name = "ecb",
    .publisher = "European Central Bank",
    .terms = "free reuse with the source named (ECB statistics reuse policy)",
    // About 16:00 CET/CEST on TARGET days; the holidays are not known here:
    // on one the fast looks run out and the slow ones take over.
    .publishes =
        PublicationFacts{std::chrono::hours(1), DaylightSaving::European, std::chrono::hours(16),
                         kMondayToFriday, CarriedDay::PublicationDay},
    .quoteCurrency = "",
    .firstDay = "1999-01-04",
    .defaultAddress = kEcbDailyAddress,
    .official = true,
    .daysAheadAtMost = 1,
};

bool LooksLikeXml(std::string_view text) {
    std::size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    first = text.find_first_not_of(" \t\r\n", first);
    return first != std::string_view::npos && text[first] == '<';
}

class EcbSource : public TextReaderSource {
  public:
    const RatesSourceFacts& Facts() const override { return kEcbFacts; }

    RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const override {
        return EcbTextReaderOf(quoted);
    }

    // Its files keep the names the ECB gives them.
    std::string SavedPrefix() const override { return "eurofxref-"; }
    // A packed file's form is inside; the reader finds it whatever the name
    // says.
    std::string SavedForm(std::string_view bytes) const override {
        const bool xml = IsGzip(bytes.substr(0, 2)) || LooksLikeXml(bytes);
        return PackedOrNot(bytes, xml ? ".xml" : ".csv");
    }
    // Either form, packed or not.
    bool TakesSavedForm(std::string_view form) const override {
        return IsFormPackedOrNot(form, ".xml") || IsFormPackedOrNot(form, ".csv");
    }
    // By its old name, from the time it was the only source.
    std::string ValidatorsFileName() const override { return "source-validators.txt"; }
};

}  // namespace

std::shared_ptr<const RatesSourceAdapter> MakeEcbSource() {
    return std::make_shared<const EcbSource>();
}

}  // namespace rates
